#include "common/least.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/checked.h"
#include "common/error.h"

namespace orvane {

namespace {

// A pivot smaller than this is taken as zero: the system is singular.
constexpr double kSingularPivot = 1e-100;

// Number of distinct values among x(1..n), counted only up to `enough`.
// A polynomial with k terms needs k distinct abscissae; with fewer the
// normal equations are singular in exact arithmetic, although rounding may
// leave a tiny non-zero pivot that would give a meaningless fit.
template <class P>
int DistinctAbscissae(int n, View1<const P> x, int enough) {
  int distinct = 0;
  for (int i = 1; i <= n && distinct < enough; ++i) {
    bool seen = false;
    for (int j = 1; j < i && !seen; ++j) seen = (x[j] == x[i]);
    if (!seen) ++distinct;
  }
  return distinct;
}

// The polynomial fit through the normal equations, for 32-bit or 64-bit
// points; `name` titles its refusal.
template <class P>
void MathFit(const char* name, int terms, int n, View1<const P> x, View1<const P> y,
             View1<float> c) {
  // Zero the coefficients that this fit owns; the caller's array must hold
  // them all before anything is written.
  const int owned = std::min(terms, kMaxFitTerms);
  if (owned > c.Count()) RunTimeError(kSubscriptOutOfRange);
  for (int i = 1; i <= owned; ++i) c[i] = 0.0f;

  terms = std::min(owned, n);
  if (n <= 0) Warn(name, "No points to fit");
  if (n == 1) {
    c[1] = ToSingle(static_cast<double>(y[1]));
    return;
  }
  if (terms <= 0) return;

  if (DistinctAbscissae(n, x, terms) < terms) Warn("LeastGauss", "Singular matrix");

  // S(p) = sum of x^p for p = 0 .. 2*terms - 2; T(r) = sum of y * x^(r-1).
  Array1<double, 2 * kMaxFitTerms - 1> S;
  GaussVector T;
  const int powers = 2 * terms - 1;
  for (int i = 1; i <= n; ++i) {
    const double xi = static_cast<double>(x[i]);
    const double yi = static_cast<double>(y[i]);
    double xp = 1.0;
    for (int p = 0; p < powers; ++p) {
      S[p + 1] += xp;
      if (p < terms) T[p + 1] += yi * xp;
      xp *= xi;
    }
  }
  for (int p = 1; p <= powers; ++p) Finite(S[p]);
  for (int r = 1; r <= terms; ++r) Finite(T[r]);

  // Normal equations: A(r, s) = sum of x^(r+s-2), so A(1, 1) is the number
  // of points.
  GaussMatrix A;
  for (int r = 1; r <= terms; ++r)
    for (int s = 1; s <= terms; ++s) A(r, s) = S[r + s - 1];

  GaussVector solution;
  LeastGauss(static_cast<int16_t>(terms), solution, T, A);

  Array1<float, kMaxFitTerms> fitted;
  for (int i = 1; i <= terms; ++i) fitted[i] = ToSingle(solution[i]);
  for (int i = 1; i <= terms; ++i) c[i] = fitted[i];
}

}  // namespace

void LeastSquares(int16_t& order, int16_t n, View1<const float> x, View1<const float> y,
                  View1<float> c) {
  Trap("LeastSquares", [&] {
    for (int i = 1; i <= std::min(3, c.Count()); ++i) c[i] = 0.0f;

    if (n <= 0) Warn("LeastSquares", "No data points to fit");
    if (order > 9 || order < 0) Warn("LeastSquares", "Polynomial fit order is out of range");

    // Nine coefficients is the largest system solved.
    if (order > kMaxFitTerms - 1) order = kMaxFitTerms - 1;
    if (n - 1 < order) order = static_cast<int16_t>(n - 1);
    if (order + 1 > c.Count()) RunTimeError(kSubscriptOutOfRange);

    if (n > 1) {
      LeastMathFit(static_cast<int16_t>(order + 1), n, x, y, c);
    } else {
      c[1] = y[1];
    }
  });
}

void LeastMathFit(int16_t terms, int16_t n, View1<const float> x, View1<const float> y,
                  View1<float> c) {
  Trap("LeastMathFit", [&] { MathFit<float>("LeastMathFit", terms, n, x, y, c); });
}

void LeastMathFit2(int16_t terms, int16_t n, View1<const double> x, View1<const double> y,
                   View1<float> c) {
  Trap("LeastMathFit2", [&] { MathFit<double>("LeastMathFit2", terms, n, x, y, c); });
}

void LeastGauss(int16_t n, GaussVector& solution, GaussVector& b, GaussMatrix& A) {
  Trap("LeastGauss", [&] {
    if (n > kMaxFitTerms) RunTimeError(kSubscriptOutOfRange);
    for (int r = 1; r <= n; ++r) {
      Finite(b[r]);
      for (int s = 1; s <= n; ++s) Finite(A(r, s));
    }

    // order(k): the unknown that column k holds after the column swaps.
    Array1<int, kMaxFitTerms> order;
    for (int k = 1; k <= kMaxFitTerms; ++k) order[k] = k;

    for (int k = 1; k <= n; ++k) {
      // Full pivoting: the largest magnitude in rows and columns k..n,
      // scanned row by row; only a strictly larger one replaces the choice.
      int pivotRow = k;
      int pivotCol = k;
      double largest = std::fabs(A(k, k));
      for (int r = k; r <= n; ++r)
        for (int s = k; s <= n; ++s)
          if (std::fabs(A(r, s)) > largest) {
            largest = std::fabs(A(r, s));
            pivotRow = r;
            pivotCol = s;
          }

      if (pivotRow != k) {
        for (int s = 1; s <= n; ++s) std::swap(A(k, s), A(pivotRow, s));
        std::swap(b[k], b[pivotRow]);
      }
      if (pivotCol != k) {
        for (int r = 1; r <= n; ++r) std::swap(A(r, k), A(r, pivotCol));
        std::swap(order[k], order[pivotCol]);
      }

      const double pivot = Finite(A(k, k));
      if (!(std::fabs(pivot) >= kSingularPivot)) Warn("LeastGauss", "Singular matrix");

      for (int j = k + 1; j <= n; ++j) {
        const double factor = A(j, k) / pivot;
        for (int m = k + 1; m <= n; ++m) A(j, m) -= factor * A(k, m);
        b[j] -= factor * b[k];
        A(j, k) = 0.0;
      }
      for (int m = k + 1; m <= n; ++m) A(k, m) /= pivot;
      b[k] /= pivot;
      A(k, k) = 1.0;
    }

    // Back-substitution through the unit upper triangle.
    GaussVector unknowns;
    for (int i = n; i >= 1; --i) {
      double sum = b[i];
      for (int j = i + 1; j <= n; ++j) sum -= A(i, j) * unknowns[j];
      unknowns[i] = Finite(sum);
    }

    solution.Fill(0.0);
    for (int k = 1; k <= n; ++k) solution[order[k]] = unknowns[k];
  });
}

void LeastExponential(View1<const float> x, View1<const float> y, float e, View1<float> c) {
  Trap("LeastExponential", [&] {
    if (c.Count() < 3) RunTimeError(kSubscriptOutOfRange);
    c[1] = c[2] = c[3] = 0.0f;

    const double x1 = x[1], x2 = x[2], y1 = y[1], y2 = y[2];
    if (!(x1 > 0.0) || !(x2 > 0.0) || !(y1 > 0.0) || !(y2 > 0.0)) return;
    if (!(e >= -6.0f && e <= 6.0f))
      Warn("LeastExponential", "Exponent must be greater than -6 and less than 6");
    if (x1 == x2) return;

    // ln y = ln a - e ln x - b x written at both points and solved for ln a
    // and b.
    const double ex = e;
    const double lnA =
        (x1 * Log(y2) - x2 * Log(y1) + ex * x1 * Log(x2) - ex * x2 * Log(x1)) / (x1 - x2);
    const float a = ToSingle(Exp(lnA));
    if (x1 + x2 == 0.0) return;
    const float slope =
        ToSingle(-(Log(y1) + Log(y2) + ex * (Log(x1) + Log(x2)) - 2.0 * lnA) / (x1 + x2));

    c[1] = a;
    c[2] = slope;
    c[3] = e;
  });
}

void LeastDeviation(float& dev, int16_t n, View1<const float> x, View1<const float> y,
                    View1<const float> c) {
  Trap("LeastDeviation", [&] {
    if (n <= 1) {
      dev = 0.0f;
      return;
    }
    const double c1 = c[1], c2 = c[2], c3 = c[3];
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
      const double xi = x[i];
      const double yi = y[i];
      if (yi == 0.0) continue;
      sum += std::fabs((yi - (c1 + c2 * xi + c3 * xi * xi)) / yi);
    }
    dev = ToSingle(100.0 / n * Finite(sum));
  });
}

}  // namespace orvane
