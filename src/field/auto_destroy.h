#pragma once
// Blocks and bars: a block's life, label, look, bars, overlap rules and removal; the bars
// it leaves standing; and three small template helpers.
#include <cstdint>
#include <vector>

#include "platform/io/assets.h"
#include "platform/media/audio.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace sc {

class SnakeMovement;
class TextMesh;
class SpriteRenderer;
class AutoDestroy;

// A block's life: a whole number that tells its block when it changes, so the block (and
// its flash) run their frame routines only then instead of watching it every frame.
class BlockLife {
 public:
  BlockLife() = default;
  BlockLife(std::int64_t value) : value_(value) {}
  BlockLife(const BlockLife& other) : value_(other.value_) {}  // the block sets the owner
  BlockLife& operator=(const BlockLife& other) { return *this = other.value_; }
  BlockLife& operator=(std::int64_t value);
  BlockLife& operator-=(std::int64_t by) { return *this = value_ - by; }
  BlockLife& operator+=(std::int64_t by) { return *this = value_ + by; }
  operator std::int64_t() const { return value_; }

 private:
  friend class AutoDestroy;
  std::int64_t value_ = 0;
  AutoDestroy* owner_ = nullptr;
};

class AutoDestroy final : public ComponentOf<AutoDestroy> {
 public:
  Ref<SnakeMovement> SM;
  BlockLife life = 0;
  Ref<TextMesh> thisTextMesh;
  std::vector<Ref<GameObject>> ToDestroy, ToUnparent;
  std::int64_t blockLife = 0, blockLife1 = 0, boxLife = 0;
  std::vector<const Sprite*> blockSprt;
  Ref<SpriteRenderer> mySpr;
  bool dontMove = false;
  Vec3 initialPos;
  // The block's own source (found at creation), which sounds its clip once when the block
  // is spent, while "Sound" is 1.
  Ref<AudioSource> spentSound;

  static constexpr float kSpentDelay = 0.7f;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(const Collision2D& other) override;
  void OnCollisionExit2D(const Collision2D& other) override;
  void OnCollisionStay2D(const Collision2D& other) override;

  void SetBoxColor();
  void UpdateText();
  Routine EnableSomeBars();

  // The life-draw bounds for a score and a snake length (outside a rematch).
  struct Bounds {
    float lo, hi;
  };
  static Bounds LifeBounds(std::int64_t score, std::int64_t segments);
  // The drawn float taken to the nearest whole number, halves to even.
  static std::int64_t RoundLife(float drawn);

  // The life changed: the block and its flash look at it in this frame's routines.
  void LifeChanged();

 private:
  friend class FieldCull;
  bool spentSounded_ = false;
  bool watched_ = false;  // on its spawner's queue: sleeps while ahead and alive
  bool near_ = false;     // the head is near: checks every frame whether it was left behind
};

// A bar: goes once the head has left it behind (asleep until the head comes near).
class AutoDestroyBar final : public ComponentOf<AutoDestroyBar> {
 public:
  Ref<SnakeMovement> SM;
  void Start() override;
  void Update() override;

 private:
  friend class FieldCull;
  bool watched_ = false, near_ = false;
};

// Keeps a second label showing the snake's length.
class tryToDestroy final : public ComponentOf<tryToDestroy> {
 public:
  Ref<SnakeMovement> SM;
  void Update() override;
};

// Destroys its object when Z, X or C goes down.
class DestroyEffect final : public ComponentOf<DestroyEffect> {
 public:
  void Update() override;
};

// A marker with no behaviour, meant for effect objects of the templates. Nothing carries it
// yet; it stays for the effects still to come, which will.
class selfDestroyer final : public ComponentOf<selfDestroyer> {};

}  // namespace sc
