/*
 * Swells the score text when the class-wide score grows: Update restarts and counts down left_,
 * and ScaleAt turns what remains into a scale.
 */
#include "presentation/score_pop.h"

#include <algorithm>
#include <cmath>

#include "flow/game_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace sc {

float ScorePop::ScaleAt(float left, float length, float swell) {
  if (left <= 0 || length <= 0) return 1;
  const float t = std::clamp(left / length, 0.0f, 1.0f);
  // With swell 0.3 and half the time left, 0.3 * 0.5 * 20 = 3 steps, a scale of 1.15.
  return 1 + std::round(swell * t * 20) / 20;
}

void ScorePop::Start() { lastScore_ = GameController::SCORE; }

void ScorePop::Update() {
  const std::int64_t score = GameController::SCORE;
  if (score > lastScore_) left_ = length;
  lastScore_ = score;
  if (left_ <= 0) return;
  // Stopping at exactly 0 makes the last frame of a pop write a scale of 1 before the early return
  // takes over.
  left_ = std::max(0.0f, left_ - world().time().deltaTime);
  const float s = ScaleAt(left_, length, swell);
  gameObject().localScale = {s, s, 1};
}

}  // namespace sc
