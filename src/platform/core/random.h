#pragma once
// Seeded random draws with the same results on every machine: integer ranges exclude the
// upper bound, float ranges include both ends.
#include <cstdint>

namespace sc {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint32_t Next();
  // [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::uint64_t state_[2]{};
};

}  // namespace sc
