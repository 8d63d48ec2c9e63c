#pragma once
// The rules of the game, on every segment: what a block costs and gives, what food and
// pickups do. The segments' per-frame duties are the snake's (SnakeMovement::LateUpdate);
// a segment only tells the snake while it is live.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/io/assets.h"

namespace sc {

class SnakeMovement;
class AutoDestroy;

class HitBoxBehavior final : public ComponentOf<HitBoxBehavior> {
 public:
  Ref<SnakeMovement> SM;
  const AudioClip* food = nullptr;
  const AudioClip* block = nullptr;
  const AudioClip* pickup = nullptr;  // a power-up pickup's sound; the food sound when unset
  std::int64_t life = 0;
  std::int64_t setValue = 0;

  void Start() override;
  void OnActiveChanged(bool active) override;
  void OnDestroy() override;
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
  // Whether this segment is counted among the snake's live segments; a copy starts uncounted.
  struct LiveMark {
    bool on = false;
    LiveMark() = default;
    LiveMark(const LiveMark&) {}
    LiveMark& operator=(const LiveMark&) { return *this; }
  };
  void SetLive(bool live);
  LiveMark live_;
};

}  // namespace sc
