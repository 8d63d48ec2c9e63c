/*
 * Expands one seed into two state words, then steps them once per draw; both ranges scale a single
 * draw, so call order decides every result.
 */
#include "platform/core/random.h"

namespace sc {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
  // SplitMix advances seed by reference, so the two words differ and can't both be zero, a state
  // Next would never leave.
  state_[0] = SplitMix(seed);
  state_[1] = SplitMix(seed);
}

// xorshift128+: small, fast and identical everywhere.
std::uint32_t Random::Next() {
  std::uint64_t s1 = state_[0];
  const std::uint64_t s0 = state_[1];
  state_[0] = s0;
  s1 ^= s1 << 23;
  state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return static_cast<std::uint32_t>((state_[1] + s0) >> 32);
}

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range consumes no draw.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first, since maxExclusive - minInclusive can overflow int. Range(-2, 3) has span 5; a
  // draw of 7 gives -2 + 2 = 0.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(Next() % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
  // 24 bits fit a float exactly, so the largest draw gives exactly 1.
  const float unit = static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1);  // [0, 1]
  return minInclusive + (maxInclusive - minInclusive) * unit;
}

}  // namespace sc
