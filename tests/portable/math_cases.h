#pragma once
// The bits the portable maths must give on every platform: a few single values, and a hash
// over a sweep of inputs for each function. The game's tests check them in every native
// build; tests/portable/math_check.cpp prints and checks the same in a wasm build.
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/core/portable_math.h"

namespace sc::portable_cases {

enum class Fn { Sin, Cos, Atan2, Exp, Hypot };

inline float Apply(Fn fn, float a, float b) {
  switch (fn) {
    case Fn::Sin:
      return portable::Sin(a);
    case Fn::Cos:
      return portable::Cos(a);
    case Fn::Atan2:
      return portable::Atan2(a, b);
    case Fn::Exp:
      return portable::Exp(a);
    case Fn::Hypot:
      return portable::Hypot(a, b);
  }
  return 0;
}

inline const char* Name(Fn fn) {
  constexpr const char* kNames[] = {"sin", "cos", "atan2", "exp", "hypot"};
  return kNames[static_cast<int>(fn)];
}

inline std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
inline float FromBits(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

struct Golden {
  Fn fn;
  std::uint32_t a, b;  // the arguments' bits (b only for the two-argument functions)
  std::uint32_t expected;
};

// Inputs of the kinds the game passes (angles in radians, the camera's small angles, a
// limiter's decay), each with the bits of its result.
inline constexpr Golden kGoldens[] = {
    {Fn::Sin, 0x3f000000, 0x00000000, 0x3ef57744},    // sin(0.5) = 0.47942555
    {Fn::Sin, 0xc0060a92, 0x00000000, 0xbf5db3d7},    // sin(-2.09439516) = -0.866025388
    {Fn::Sin, 0x40c90fdb, 0x00000000, 0x343bbd2e},    // sin(6.28318548) = 1.74845553e-07
    {Fn::Sin, 0x3a83126f, 0x00000000, 0x3a83126e},    // sin(0.00100000005) = 0.000999999931
    {Fn::Sin, 0x461c3e00, 0x00000000, 0x3e40cdfa},    // sin(9999.5) = 0.188285738
    {Fn::Sin, 0x3f490fdb, 0x00000000, 0x3f3504f3},    // sin(0.785398185) = 0.707106769
    {Fn::Cos, 0x3f000000, 0x00000000, 0x3f60a940},    // cos(0.5) = 0.87758255
    {Fn::Cos, 0x3fc90fdb, 0x00000000, 0xb33bbd2e},    // cos(1.57079637) = -4.37113883e-08
    {Fn::Cos, 0xc0400000, 0x00000000, 0xbf7d7026},    // cos(-3) = -0.989992499
    {Fn::Cos, 0x3c8efa35, 0x00000000, 0x3f7ff605},    // cos(0.0174532924) = 0.99984771
    {Fn::Cos, 0x42f6e979, 0x00000000, 0xbf183f1b},    // cos(123.456001) = -0.594712913
    {Fn::Cos, 0x4116cbe4, 0x00000000, 0xbf800000},    // cos(9.42477798) = -1
    {Fn::Atan2, 0x38d1b717, 0x3f800000, 0x38d1b717},  // atan2(9.99999975e-05, 1) = 9.99999975e-05
    {Fn::Atan2, 0x3f800000, 0x3f800000, 0x3f490fdb},  // atan2(1, 1) = 0.785398185
    {Fn::Atan2, 0xbe99999a, 0xbf333333, 0xc02f261b},  // atan2(-0.300000012, -0.699999988) = -2.73670077
    {Fn::Atan2, 0x40000000, 0xba83126f, 0x3fc9203d},  // atan2(2, -0.00100000005) = 1.57129633
    {Fn::Atan2, 0x3a9d4952, 0x3f7fff58, 0x3a9d49b4},  // atan2(0.00120000006, 0.999989986) = 0.00120001147
    {Fn::Atan2, 0xc0a00000, 0x40400000, 0xbf83e363},  // atan2(-5, 3) = -1.03037679
    {Fn::Exp, 0xb9edc5b8, 0x00000000, 0x3f7fe249},    // exp(-0.000453514745) = 0.999546587
    {Fn::Exp, 0x3f800000, 0x00000000, 0x402df854},    // exp(1) = 2.71828175
    {Fn::Exp, 0xc1280000, 0x00000000, 0x37e6fe13},    // exp(-10.5) = 2.75364491e-05
    {Fn::Exp, 0x42b00000, 0x00000000, 0x7ef882b7},    // exp(88) = 1.65163627e+38
    {Fn::Exp, 0xc2c80000, 0x00000000, 0x0000001b},    // exp(-100) = 3.78350585e-44
    {Fn::Exp, 0x3e99999a, 0x00000000, 0x3facc82d},    // exp(0.300000012) = 1.34985888
    {Fn::Hypot, 0x40400000, 0x40800000, 0x40a00000},  // hypot(3, 4) = 5
    {Fn::Hypot, 0x3dcccccd, 0x3e4ccccd, 0x3e64f92e},  // hypot(0.100000001, 0.200000003) = 0.223606795
    {Fn::Hypot, 0xc2160000, 0x41440000, 0x421dccee},  // hypot(-37.5, 12.25) = 39.4501266
    {Fn::Hypot, 0x1e3ce508, 0x1d62ac70, 0x1e453639},  // hypot(9.99999968e-21, 2.9999999e-21) = 1.04403061e-20
    {Fn::Sin, 0x3c5c8bdc, 0x00000000, 0x3c5c8a27},    // sin(0.0134610794) = 0.0134606725 (glibc: 1 ULP away)
    {Fn::Cos, 0x3d92a318, 0x00000000, 0x3f7f5815},    // cos(0.0716001391) = 0.997437775 (glibc: 1 ULP away)
    {Fn::Exp, 0xc247ee11, 0x00000000, 0x1b6d4a87},    // exp(-49.9824867) = 1.96282616e-22 (glibc: 1 ULP away)
    {Fn::Atan2, 0x3c23ec04, 0x3fa66666,
     0x3bfc2ec0},  // atan2(0.010005001, 1.29999995) = 0.00769600272 (glibc: 1 ULP away)
};

// The sweep's inputs: a fixed xorshift stream mapped into each function's range of use.
struct Stream {
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  std::uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<std::uint32_t>(s >> 32);
  }
  float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
};

inline constexpr int kSweepCount = 200000;

// FNV-1a over the results' bits for kSweepCount inputs: angles up to 1e4 radians and small
// ones near zero, exponents over the whole float range, atan2 and hypot over mixed signs
// and scales.
inline std::uint64_t SweepHash(Fn fn) {
  Stream in;
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (int i = 0; i < kSweepCount; ++i) {
    const float u = in.Unit() * 2 - 1, v = in.Unit() * 2 - 1;
    const float scale = static_cast<float>(1u << (in.Next() % 24)) / 4096.0f;  // 2^-12 .. 2^11
    float a = 0, b = 0;
    switch (fn) {
      case Fn::Sin:
      case Fn::Cos:
        a = i % 2 ? u * 10000 : u * scale;
        break;
      case Fn::Exp:
        a = -104 + in.Unit() * 193;  // -104 .. 89
        break;
      case Fn::Atan2:
      case Fn::Hypot:
        a = u * scale;
        b = v * static_cast<float>(1u << (in.Next() % 24)) / 4096.0f;
        break;
    }
    const std::uint32_t r = Bits(Apply(fn, a, b));
    for (int k = 0; k < 4; ++k) {
      h ^= (r >> (8 * k)) & 0xff;
      h *= 0x100000001b3ull;
    }
  }
  return h;
}

struct SweepExpected {
  Fn fn;
  std::uint64_t hash;
};
inline constexpr SweepExpected kSweeps[] = {
    {Fn::Sin, 0xf39d082775f117e1ull}, {Fn::Cos, 0x1b4558f8f2d7d0bcull},   {Fn::Atan2, 0x4fea6b164fa91f0aull},
    {Fn::Exp, 0x92cb6fb12bfc2bf7ull}, {Fn::Hypot, 0x077a02ca9ccd07d3ull},
};

}  // namespace sc::portable_cases
