#pragma once
// The score's pop: when the score rises, its text swells and settles back within a moment.
// Nothing runs while the score stands still.
#include <cstdint>

#include "platform/core/component.h"

namespace sc {

class ScorePop final : public ComponentOf<ScorePop> {
 public:
  float length = 0.18f;  // seconds from the swell back to rest
  float swell = 0.3f;    // the extra scale at the rise

  void Start() override;
  void Update() override;
  // The scale `left` seconds before the pop ends, in steps of 1/20, so the text renders
  // at a handful of sizes.
  static float ScaleAt(float left, float length, float swell);

 private:
  std::int64_t lastScore_ = 0;
  float left_ = 0;
};

}  // namespace sc
