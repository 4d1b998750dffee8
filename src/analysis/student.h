// Student's t distribution: the t value for a number of degrees of freedom
// and a two-sided confidence level, and a printable table of t values.
//
// Built on the incomplete beta function in the form of Press, Flannery,
// Teukolsky and Vetterling, Numerical Recipes (1st edition, 1986), section
// 6.3, in 32-bit floating point: the two-sided probability that |T| < t for
// df degrees of freedom is 1 - I_x(df / 2, 1 / 2) with x = df / (df + t^2).
#pragma once

#include <string>

namespace orvane {

// ln Gamma(x) for x > 0 by Lanczos' series with six terms.
float StudentGammln(float x);

// The continued fraction of the incomplete beta function (at most 100
// terms, converged at a relative change below 3e-7).
float StudentBetacf(float a, float b, float x);

// The regularised incomplete beta function I_x(a, b), x in 0 to 1.
float StudentBetai(float a, float b, float x);

// Student's t for df degrees of freedom (0 < df <= 1000) at the two-sided
// confidence level alpha (0 < alpha < 1): the t below which |T| falls with
// probability alpha. Found by stepping t up from 0 in steps of 10, going
// back one step and dividing the step by 10 each time the probability
// passes alpha, and interpolating linearly once the step is 0.0001.
void StudentGetT(float df, float alpha, float& t);

// A table of t for 1 to 49 degrees of freedom at the confidence levels 0.60,
// 0.80, 0.90, 0.95 and 0.99: a heading line, then one line per row, "# pts"
// (df + 1) and "d.f." followed by the five t values, each in 8 characters.
void StudentCalculateTable(std::string& text);

}  // namespace orvane
