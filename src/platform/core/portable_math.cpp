#include "platform/core/portable_math.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Only exact operations from <cmath> here: sqrt (correctly rounded), floor, ldexp, fabs and
// the classification functions. The constants are hexadecimal, so no compiler's reading of a
// decimal literal comes into it.
namespace sc::portable {

namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kThreeQuarterPi = 0x1.2d97c7f3321d2p+1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts: the first two short enough that n times them is exact for n < 2^20.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
// ln 2 in two parts, the first exact times any k the float range needs.
constexpr double kLn2Hi = 0x1.62e42fefa2p-1;
constexpr double kLn2Lo = 0x1.9ef35793c7673p-41;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;

// sin r for |r| <= pi/4 (a hair more after the reduction): the Taylor series to r^15, whose
// next term is below 2^-53 of the result there.
double SinKernel(double r) {
  const double r2 = r * r;
  double p = -0x1.ae7f3e733b81fp-41;    // -1/15!
  p = 0x1.6124613a86d09p-33 + r2 * p;   // 1/13!
  p = -0x1.ae64567f544e4p-26 + r2 * p;  // -1/11!
  p = 0x1.71de3a556c734p-19 + r2 * p;   // 1/9!
  p = -0x1.a01a01a01a01ap-13 + r2 * p;  // -1/7!
  p = 0x1.1111111111111p-7 + r2 * p;    // 1/5!
  p = -0x1.5555555555555p-3 + r2 * p;   // -1/3!
  return r + (r * r2) * p;
}

// cos r for |r| <= pi/4: the Taylor series to r^16.
double CosKernel(double r) {
  const double r2 = r * r;
  double p = 0x1.ae7f3e733b81fp-45;     // 1/16!
  p = -0x1.93974a8c07c9dp-37 + r2 * p;  // -1/14!
  p = 0x1.1eed8eff8d898p-29 + r2 * p;   // 1/12!
  p = -0x1.27e4fb7789f5cp-22 + r2 * p;  // -1/10!
  p = 0x1.a01a01a01a01ap-16 + r2 * p;   // 1/8!
  p = -0x1.6c16c16c16c17p-10 + r2 * p;  // -1/6!
  p = 0x1.5555555555555p-5 + r2 * p;    // 1/4!
  p = -0.5 + r2 * p;
  return 1.0 + r2 * p;
}

// x = n pi/2 + r with |r| <= ~pi/4; returns r and n mod 4. For |x| < 2^20 the first two
// products are exact and x minus the first is exact (the two are within a factor of two).
double Reduce(float x, int& quadrant) {
  const double n = std::floor(static_cast<double>(x) * kTwoOverPi + 0.5);
  quadrant = static_cast<int>(static_cast<std::int64_t>(n) & 3);
  return ((static_cast<double>(x) - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
}

// atan t for 0 <= t <= 1: three halvings of the angle, atan t = 2 atan(t / (1 + sqrt(1 + t^2))),
// bring t under 0.1, where the series to t^17 is good to 2^-60.
double AtanUnit(double t) {
  for (int i = 0; i < 3; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
  const double t2 = t * t;
  double p = 0x1.e1e1e1e1e1e1ep-5;     // 1/17
  p = -0x1.1111111111111p-4 + t2 * p;  // -1/15
  p = 0x1.3b13b13b13b14p-4 + t2 * p;   // 1/13
  p = -0x1.745d1745d1746p-4 + t2 * p;  // -1/11
  p = 0x1.c71c71c71c71cp-4 + t2 * p;   // 1/9
  p = -0x1.2492492492492p-3 + t2 * p;  // -1/7
  p = 0x1.999999999999ap-3 + t2 * p;   // 1/5
  p = -0x1.5555555555555p-2 + t2 * p;  // -1/3
  return 8.0 * (t + (t * t2) * p);
}

}  // namespace

float Sin(float x) {
  if (!std::isfinite(x)) return x - x;  // NaN for inf and NaN
  if (x == 0) return x;                 // keeps the sign of a zero
  int q = 0;
  const double r = Reduce(x, q);
  const double v = (q & 1) ? CosKernel(r) : SinKernel(r);
  return static_cast<float>(q & 2 ? -v : v);
}

float Cos(float x) {
  if (!std::isfinite(x)) return x - x;
  int q = 0;
  const double r = Reduce(x, q);
  const double v = (q & 1) ? SinKernel(r) : CosKernel(r);
  return static_cast<float>((q + 1) & 2 ? -v : v);
}

float Atan2(float y, float x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
  const bool left = std::signbit(x);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double a;
  if (ay == 0) {
    a = left ? kPi : 0.0;  // the sign of a zero x counts, as in C
  } else if (ax == kInf) {
    a = ay == kInf ? (left ? kThreeQuarterPi : kQuarterPi) : (left ? kPi : 0.0);
  } else if (ay == kInf || ax == 0) {
    a = kHalfPi;
  } else {
    // Floats divide in double without overflow or underflow.
    a = ay <= ax ? AtanUnit(ay / ax) : kHalfPi - AtanUnit(ax / ay);
    if (left) a = kPi - a;
  }
  return static_cast<float>(std::signbit(y) ? -a : a);
}

float Exp(float x) {
  if (std::isnan(x)) return x;
  if (x > 89.0f) return std::numeric_limits<float>::infinity();
  if (x < -104.0f) return 0.0f;  // below half the smallest subnormal
  const double k = std::floor(static_cast<double>(x) * kInvLn2 + 0.5);
  const double r = (static_cast<double>(x) - k * kLn2Hi) - k * kLn2Lo;  // |r| <= ~ln2/2
  // The Taylor series to r^13, next term under 2^-56.
  double p = 0x1.6124613a86d09p-33;  // 1/13!
  p = 0x1.1eed8eff8d898p-29 + r * p;
  p = 0x1.ae64567f544e4p-26 + r * p;
  p = 0x1.27e4fb7789f5cp-22 + r * p;
  p = 0x1.71de3a556c734p-19 + r * p;
  p = 0x1.a01a01a01a01ap-16 + r * p;
  p = 0x1.a01a01a01a01ap-13 + r * p;
  p = 0x1.6c16c16c16c17p-10 + r * p;
  p = 0x1.1111111111111p-7 + r * p;
  p = 0x1.5555555555555p-5 + r * p;
  p = 0x1.5555555555555p-3 + r * p;
  p = 0.5 + r * p;
  p = 1.0 + r * p;
  p = 1.0 + r * p;
  return static_cast<float>(std::ldexp(p, static_cast<int>(k)));  // exact: k is -150..129
}

float Hypot(float x, float y) {
  if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<float>::infinity();
  const double dx = x, dy = y;  // squares of floats are exact in double
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace sc::portable
