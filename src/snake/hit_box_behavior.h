#pragma once
// The rules of the game, on every segment: what a block costs and gives, what food and
// pickups do, and the per-frame duties that follow the head.
#include <cstdint>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/handle.h"

namespace sc {

class SnakeMovement;
class AutoDestroy;
class UiText;

class HitBoxBehavior : public ComponentOf<HitBoxBehavior> {
 public:
  Ref<SnakeMovement> SM;
  const AudioClip* food = nullptr;
  const AudioClip* block = nullptr;
  const AudioClip* pickup = nullptr;  // a power-up pickup's sound; the food sound when unset
  std::int64_t life = 0;
  std::int64_t setValue = 0;

  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnTriggerEnter2D(const Collision2D& collision) override;

  // The largest "currentValue" the game takes from the store: no block ever has more life.
  static constexpr float kMaxCarry = 1.0e9f;
  // "currentValue" as a whole number, 0 when the stored value is not finite; clamped.
  static std::int64_t CarryToInt(float stored);
  static constexpr int kMaxFoodAmount = 100;  // a pellet gives 1 to 9; more is a broken template

 private:
  bool IsHead() const;
  void PlaySnakeSound(const AudioClip* clip);
  void RemoveHead();
  void RemoveTail();
  void DetachLabel();
  void PowerHit(AutoDestroy& box, bool doubleSpeed, bool doubleScore);
  void NormalHit(AutoDestroy& box);
  void SingleHit(AutoDestroy& box, const char* logLine, bool keepLife);
  void HeavyHit(AutoDestroy& box, std::int64_t size);
  Ref<UiText> countdown_;  // the text of the snake's countdown display
};

}  // namespace sc
