#pragma once
// The transcendental functions the game and the engine use, computed the same to the bit on
// every platform. The C libraries' sinf, atan2f, expf, hypotf... differ in their last bits
// between glibc and the web build's musl, and one such bit in a camera step or a turned
// position changes a run. These are written with + - * / and sqrt only (IEEE correctly
// rounded on every target), floor for the range reduction, in double with a fixed order of
// operations, and rounded to float once at the end. Build with -ffp-contract=off (the
// project does) so no compiler fuses a multiply and an add.
//
// Accuracy: the double result is good to a few units in 1e-16, so the float is the correctly
// rounded one unless the exact value lies that close to a midpoint; at most 1 ULP off in any
// case. Measured against glibc's double functions rounded to float: the same bits for every
// 7th float of [0, 2^20) (sin, cos), every 3rd of [-104, 89] (exp) and 1.3e9 atan2 pairs,
// where glibc's own float functions are 1 ULP off for 0.2% (sin, cos) to 15% (atan2) of them.
//   Sin, Cos    |x| < 2^20 radians (beyond that the reduction by pi/2 is no longer exact:
//               still the same bits everywhere, but less accurate); NaN for inf and NaN
//   Atan2       all finite and infinite arguments, with the C library's signs and special cases
//   Exp         all floats (overflow gives +inf, underflow 0 or a subnormal)
//   Hypot       all floats (an infinity wins over a NaN, as in C)
// Not a hot path: a few dozen double operations each.
//
// Box2D turns bodies with the C library's sinf and cosf (b2Rot); the game's bodies never
// turn (every dynamic one has a fixed rotation), so it only ever sees the angle 0, exact
// everywhere. tests/portable_math_test.cpp holds both that and the bits of these functions.

namespace sc::portable {

float Sin(float x);
float Cos(float x);
float Atan2(float y, float x);
float Exp(float x);
float Hypot(float x, float y);

}  // namespace sc::portable
