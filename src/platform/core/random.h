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
  // The generator's whole state, to carry a run's draws on elsewhere (a replay).
  struct State {
    std::uint64_t a = 0, b = 0;
  };
  State state() const { return {state_[0], state_[1]}; }
  void SetState(State s) {
    state_[0] = s.a;
    state_[1] = s.b;
  }

 private:
  std::uint64_t state_[2]{};
};

}  // namespace sc
