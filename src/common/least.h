// Least-squares fitting: polynomials of order 0 to 8 through the normal
// equations, solved by Gaussian elimination with full pivoting; the two-point
// exponential background model; the mean relative deviation of a fit.
//
// Points and coefficients are 32-bit floats; every sum and the solution of
// the normal equations are formed in 64-bit floats. Coefficient 1 is the
// constant term, 2 the linear one, 3 the quadratic one and so on.
//
// Every routine throws OrvaneError titled with its own name when it fails:
// the validation refusals as warnings, a singular system as the warning
// "Singular matrix" titled "LeastGauss", and the run-time errors of checked
// arithmetic ("Overflow", "Subscript out of range") as failures.
#pragma once

#include <cstdint>

#include "common/one_based.h"
#include "common/one_based_view.h"

namespace orvane {

// The largest system LeastGauss solves: a polynomial of order 8 has 9 terms.
inline constexpr int kMaxFitTerms = 9;

using GaussVector = Array1<double, kMaxFitTerms>;
using GaussMatrix = Matrix1<double, kMaxFitTerms, kMaxFitTerms>;

// Fits y = c1 + c2*x + c3*x^2 + ... of the given order to points 1..n.
// c(1) to c(3) are zeroed on entry, so coefficients above the order fitted
// are 0 and a failed fit leaves no stale coefficients. order is lowered to
// n - 1 when there are too few points, and 9 is fitted (and returned) as 8.
// c must hold order + 1 coefficients (at least 3 are expected).
void LeastSquares(int16_t& order, int16_t n, View1<const float> x, View1<const float> y,
                  View1<float> c);

// The polynomial fit with `terms` coefficients (order + 1), at most 9 and at
// most n. The first `terms` elements of c are zeroed, further ones are left
// as they are. Fewer distinct x values than terms is a singular system.
void LeastMathFit(int16_t terms, int16_t n, View1<const float> x, View1<const float> y,
                  View1<float> c);
// The same with 64-bit points.
void LeastMathFit2(int16_t terms, int16_t n, View1<const double> x, View1<const double> y,
                   View1<float> c);

// Solves A * solution = b for the n-by-n system in the leading corner of A
// by Gaussian elimination with full pivoting. A and b are destroyed; the
// solution is written only when the system is solved (elements above n are
// set to 0).
void LeastGauss(int16_t n, GaussVector& solution, GaussVector& b, GaussMatrix& A);

// The background model y = c1 * x^(-c3) * exp(-c2 * x) through the points
// (x(1), y(1)) and (x(2), y(2)) with the exponent c3 = e given (-6 to 6).
// c(1) to c(3) are 0 when the model cannot be formed (a coordinate 0 or
// less, equal x).
void LeastExponential(View1<const float> x, View1<const float> y, float e, View1<float> c);

// Mean absolute relative deviation, in percent, of points 1..n from the
// quadratic c; a point with y = 0 adds nothing, and fewer than 2 points
// give 0.
void LeastDeviation(float& dev, int16_t n, View1<const float> x, View1<const float> y,
                    View1<const float> c);

}  // namespace orvane
