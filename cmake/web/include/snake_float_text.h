// Exact float-to-decimal for the web build's <charconv> and number text. emscripten's C
// library formats and reads numbers through 128-bit long double, which wasm emulates in
// software: a shortest text found by printf and strtof round trips costs tens of
// microseconds, and the game writes several each frame. Here a float's exact value is a
// 128-bit integer over a power of ten, so the same digits come from integer arithmetic.
// Outside the range that fits (tiny, huge, zero, inf, nan) the callers keep the C library.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace snake_float_text {

using u128 = unsigned __int128;

// Base^0 .. Base^(Count-1), every one that fits in 128 bits.
template <unsigned Base, std::size_t Count>
inline constexpr std::array<u128, Count> kPowers = [] {
  std::array<u128, Count> t{};
  u128 p = 1;
  for (u128& x : t) {
    x = p;
    p *= Base;
  }
  return t;
}();

inline u128 Pow10(int n) { return kPowers<10, 39>[static_cast<std::size_t>(n)]; }
inline u128 Pow5(int n) { return kPowers<5, 41>[static_cast<std::size_t>(n)]; }

// n rounded to a multiple of 10^drop, half to even (as printf rounds), divided by 10^drop.
inline u128 RoundDrop(u128 n, int drop) {
  if (drop <= 0) return n * Pow10(-drop);
  const u128 unit = Pow10(drop);
  u128 r = n / unit;
  const u128 rem = n % unit, half = unit / 2;
  if (rem > half || (rem == half && (r & 1) != 0)) ++r;
  return r;
}

// Writes n's decimal digits, at least minDigits of them (zeros in front); returns the end.
template <class Unsigned>
char* WriteDigits(char* out, Unsigned n, int minDigits) {
  char tmp[48];
  int len = 0;
  do {
    tmp[len++] = static_cast<char>('0' + static_cast<int>(n % 10));
    n /= 10;
  } while (n != 0);
  while (len < minDigits) tmp[len++] = '0';
  while (len > 0) *out++ = tmp[--len];
  return out;
}

// The shortest digits (1 to 9 of them, as printf's rounding gives) that strtof reads back as
// the float, and the decimal exponent of the first.
struct Shortest {
  bool negative = false;
  u128 exact = 0;  // |value| = exact / 10^scale
  int scale = 0;
  std::uint64_t digits = 0;
  int count = 0;
  int exponent = 0;
};

inline bool FindShortest(float value, Shortest& s) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  const std::uint32_t fraction = bits & 0x7fffff;
  if (biased == 0 || biased == 255) return false;  // zero, subnormal, inf, nan
  const std::uint32_t mantissa = fraction | 0x800000;
  const int e = biased - 150;           // |value| = mantissa * 2^e
  if (e < -40 || e > 60) return false;  // 4 * mantissa * 5^40 still fits 128 bits
  u128 ulp = 0;
  if (e >= 0) {
    s.exact = static_cast<u128>(mantissa) << e;
    ulp = static_cast<u128>(1) << e;
    s.scale = 0;
  } else {
    ulp = Pow5(-e);
    s.exact = mantissa * ulp;
    s.scale = -e;
  }
  s.negative = (bits >> 31) != 0;
  // In quarters: the half gaps to the neighbours (the one below is half as far at a power
  // of two); strtof rounds a tie to the even mantissa.
  const u128 value4 = s.exact * 4, above4 = ulp * 2, below4 = (fraction == 0 && biased > 1) ? ulp : ulp * 2;
  const bool tiesIn = (mantissa & 1) == 0;
  // The exact value's digits once (64-bit halves: wasm has no 128-bit division), so each
  // rounding below only looks at them.
  char exact[48];
  const std::uint64_t high = static_cast<std::uint64_t>(s.exact / Pow10(19));
  const std::uint64_t low = static_cast<std::uint64_t>(s.exact % Pow10(19));
  int total = 0;
  if (high != 0) total = static_cast<int>(WriteDigits(exact, high, 1) - exact);
  total = static_cast<int>(WriteDigits(exact + total, low, high != 0 ? 19 : 1) - exact);
  for (int p = 1; p <= 9; ++p) {
    int exponent = total - 1 - s.scale;
    if (p >= total) {  // every digit kept: the value itself
      std::uint64_t r = 0;
      for (int i = 0; i < total; ++i) r = r * 10 + static_cast<std::uint64_t>(exact[i] - '0');
      s.digits = r * static_cast<std::uint64_t>(Pow10(p - total));
      s.count = p;
      s.exponent = exponent;
      return true;
    }
    // Half to even, as printf rounds.
    std::uint64_t r = 0;
    for (int i = 0; i < p; ++i) r = r * 10 + static_cast<std::uint64_t>(exact[i] - '0');
    const int next = exact[p] - '0';
    bool rest = false;
    for (int i = p + 1; i < total && !rest; ++i) rest = exact[i] != '0';
    if (next > 5 || (next == 5 && (rest || (r & 1) != 0))) ++r;
    const u128 candidate4 = static_cast<u128>(r) * Pow10(total - p) * 4;
    if (r == static_cast<std::uint64_t>(Pow10(p))) {  // rounded up to the next power of ten
      r /= 10;
      ++exponent;
    }
    const bool back = candidate4 >= value4
                          ? (candidate4 - value4 < above4 || (candidate4 - value4 == above4 && tiesIn))
                          : (value4 - candidate4 < below4 || (value4 - candidate4 == below4 && tiesIn));
    if (back || p == 9) {
      s.digits = r;
      s.count = p;
      s.exponent = exponent;
      return true;
    }
  }
  return false;
}

inline char* WriteExponent(char* out, int exponent) {
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  return WriteDigits(out, static_cast<unsigned>(exponent < 0 ? -exponent : exponent), 2);
}

// As printf's "%.*e" with count - 1 decimals. out has room for 24 characters.
inline char* WriteScientific(char* out, const Shortest& s) {
  char d[16];
  char* end = WriteDigits(d, s.digits, s.count);
  if (s.negative) *out++ = '-';
  *out++ = d[0];
  if (end - d > 1) {
    *out++ = '.';
    for (const char* c = d + 1; c != end; ++c) *out++ = *c;
  }
  return WriteExponent(out, s.exponent);
}

// As printf's "%.*f" of the exact value. out has room for 64 characters.
inline char* WritePlain(char* out, const Shortest& s, int decimals) {
  const u128 r = RoundDrop(s.exact, s.scale - decimals);
  char d[48];
  char* end = WriteDigits(d, r, decimals + 1);
  if (s.negative) *out++ = '-';
  const char* point = end - decimals;
  for (const char* c = d; c != point; ++c) *out++ = *c;
  if (decimals > 0) {
    *out++ = '.';
    for (const char* c = point; c != end; ++c) *out++ = *c;
  }
  return out;
}

}  // namespace snake_float_text
