/*
 * Finds Student's t by a search, raising t until its probability reaches the wanted level.
 * StudentGetT asks StudentBetai for the probability at each trial; that function takes its leading
 * factor from StudentGammln and the rest from StudentBetacf. StudentCalculateTable repeats the
 * search for each cell and also sets two of the shared text formats.
 */
#include "analysis/student.h"

#include <cmath>
#include <string>

#include "common/checked.h"
#include "common/error.h"
#include "common/misc_format.h"

namespace orvane {

namespace {

constexpr int kBetacfTerms = 100;
// A 32-bit float resolves relative changes of about 1.2e-7, so a much smaller tolerance might not
// be reached.
constexpr float kBetacfTolerance = 3.0e-7f;

constexpr float kMaxDegreesOfFreedom = 1000.0f;
constexpr int kMaxSearchSteps = 500000;
constexpr float kFirstStep = 10.0f;
constexpr float kFinestStep = 0.0001f;

// The confidence levels of the printed table and its rows of degrees of
// freedom.
constexpr float kTableLevels[] = {0.60f, 0.80f, 0.90f, 0.95f, 0.99f};
// The headings are written out apart from kTableLevels, so a change to the levels must be made
// here too, in the same order.
constexpr const char* kTableHeadings[] = {"# pts", "d.f.", "0.60", "0.80", "0.90", "0.95", "0.99"};
constexpr int kTableRows = 49;

float LogF(float x) { return ToSingle(Log(x)); }

}  // namespace

float StudentGammln(float x) {
  return Trap("StudentGammln", [&] {
    // Lanczos (1964), gamma = 5, six terms:
    // ln Gamma(y + 1) = (y + 0.5) ln(y + 5.5) - (y + 5.5) + ln(sqrt(2 pi) s),
    // s = 1 + sum of c_j / (y + j).
    static const float kCoefficients[6] = {76.18009173f,  -86.50532033f,  24.01409822f,
                                           -1.231739516f, 0.00120858003f, -5.36382e-6f};
    const float y = x - 1.0f;
    const float shifted = y + 5.5f;
    float series = 1.0f;
    for (int j = 1; j <= 6; ++j) series += DivF(kCoefficients[j - 1], y + static_cast<float>(j));
    // Staying in logarithms keeps the result in range: at 1000 degrees of freedom the gamma
    // function itself would overflow a float.
    return ToSingle((y + 0.5f) * LogF(shifted) - shifted + LogF(2.50662827465f * series));
  });
}

float StudentBetacf(float a, float b, float x) {
  return Trap("StudentBetacf", [&] {
    const float qab = a + b, qap = a + 1.0f, qam = a - 1.0f;
    // These hold the last two numerators (am, az) and denominators (bm, bz) of the fraction. Each
    // pass ends by dividing by the newest denominator, which is why bz becomes 1 and az is the
    // current value.
    float am = 1.0f, bm = 1.0f, az = 1.0f;
    float bz = 1.0f - DivF(qab * x, qap);
    for (int m = 1; m <= kBetacfTerms; ++m) {
      const float em = static_cast<float>(m), tem = em + em;
      // The even step of the recurrence, then the odd one.
      float d = DivF(em * (b - em) * x, (qam + tem) * (a + tem));
      const float ap = az + d * am;
      const float bp = bz + d * bm;
      d = DivF(-(a + em) * (qab + em) * x, (qap + tem) * (a + tem));
      const float app = ap + d * az;
      const float bpp = bp + d * bz;
      const float previous = az;
      // Renormalised to keep the terms in range.
      am = DivF(ap, bpp);
      bm = DivF(bp, bpp);
      az = DivF(app, bpp);
      bz = 1.0f;
      if (std::fabs(az - previous) < kBetacfTolerance * std::fabs(az)) return az;
    }
    Warn("StudentBetacf", "Either 'a' or 'b' large, or 'itmax' small");
  });
}

float StudentBetai(float a, float b, float x) {
  return Trap("StudentBetai", [&] {
    if (x < 0.0f || x > 1.0f) Warn("StudentBetai", "Parameter x is out of range");
    float front = 0.0f;
    // The ends are left out because a logarithm of 0 would be taken. With front at 0 the returns
    // below give 0 for x = 0 and 1 for x = 1.
    if (x != 0.0f && x != 1.0f) {
      front = ToSingle(Exp(StudentGammln(a + b) - StudentGammln(a) - StudentGammln(b) +
                           a * LogF(x) + b * LogF(1.0f - x)));
    }
    // The continued fraction converges fast below (a + 1) / (a + b + 2);
    // above it, I_x(a, b) = 1 - I_(1-x)(b, a).
    if (x < DivF(a + 1.0f, a + b + 2.0f)) return DivF(front * StudentBetacf(a, b, x), a);
    return 1.0f - DivF(front * StudentBetacf(b, a, 1.0f - x), b);
  });
}

void StudentGetT(float df, float alpha, float& t) {
  Trap("StudentGetT", [&] {
    if (!(df > 0.0f && df <= kMaxDegreesOfFreedom)) {
      Warn("StudentGetT", "Parameter 'df' is out of rangle");
    }
    if (!(alpha > 0.0f && alpha < 1.0f)) {
      Warn("StudentGetT", "Parameter 'alpha' is out of rangle");
    }
    // previousT and previousP describe the last trial below alpha. The first trial, t = 0, has
    // probability 0 and so is below any valid alpha.
    float at = 0.0f, step = kFirstStep, previousT = 0.0f, previousP = 0.0f;
    for (int i = 1; i <= kMaxSearchSteps; ++i) {
      // P(|T| < at) = 1 - I_x(df / 2, 1 / 2), x = df / (df + at^2)
      float p = 1.0f - StudentBetai(df / 2.0f, 0.5f, DivF(df, df + at * at));
      if (p >= alpha) {
        if (step <= kFinestStep) {
          // Equal probabilities would divide by zero; at is then kept as it is.
          if (p != previousP)
            at = previousT + (at - previousT) * DivF(alpha - previousP, p - previousP);
          t = at;
          return;
        }
        // Back to the last point below alpha, with a finer step.
        at = previousT;
        // p must go back together with at, or previousP would take the overshoot's probability and
        // spoil the interpolation.
        p = previousP;
        // For df = 1 and alpha = 0.60 the trials run 0, 10, 1, 2, 1.1 to 1.4, 1.31 and on towards
        // 1.3764.
        step /= 10.0f;
      }
      previousT = at;
      previousP = p;
      at += step;
    }
    Warn("StudentGetT", "Insufficient iterations to converge");
  });
}

void StudentCalculateTable(std::string& text) {
  Trap("StudentCalculateTable", [&] {
    FormatConstants& f = Formats();
    // The patterns are assigned through a reference, so they stay set after the return.
    f.Fmt8d4 = "###.0000";
    f.FmtText8 = "@@@@@@@@";
    text.clear();
    for (const char* heading : kTableHeadings) text += FormatText(heading, f.FmtText8);
    text += "\n";
    for (int df = 1; df <= kTableRows; ++df) {
      text += FormatText(std::to_string(df + 1), f.FmtText8);
      text += FormatText(std::to_string(df), f.FmtText8);
      for (float level : kTableLevels) {
        float t = 0.0f;
        StudentGetT(static_cast<float>(df), level, t);
        text += FormatText(FormatNumber(t, f.Fmt8d4), f.FmtText8);
      }
      text += "\n";
    }
  });
}

}  // namespace orvane
