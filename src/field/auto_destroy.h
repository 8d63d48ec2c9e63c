#pragma once
// Blocks and bars: a block's life, label, look, bars, overlap rules and removal; the bars
// it leaves standing; and three small template helpers.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/io/assets.h"
#include "platform/media/audio.h"

namespace sc {

class SnakeMovement;
class TextMesh;
class SpriteRenderer;
class AutoDestroy;

// A block's life: a whole number that tells its block when it changes, so the block (and
// its flash) run their frame routines only then instead of watching it every frame.
class BlockLife {
 public:
  BlockLife() = default;                                       // 0, telling no one
  BlockLife(std::int64_t value) : value_(value) {}             // tells no one until a block takes it at Awake
  BlockLife(const BlockLife& other) : value_(other.value_) {}  // the value only; the block sets the owner
  // Copies the value only; the owner stays this life's own block.
  BlockLife& operator=(const BlockLife& other) { return *this = other.value_; }
  // Sets the value; a change (never the same value) tells the owning block at once.
  BlockLife& operator=(std::int64_t value);
  BlockLife& operator-=(std::int64_t by) { return *this = value_ - by; }  // as a set; no overflow check
  BlockLife& operator+=(std::int64_t by) { return *this = value_ + by; }  // as a set; no overflow check
  operator std::int64_t() const { return value_; }                        // the value; reading tells no one

 private:
  friend class AutoDestroy;
  std::int64_t value_ = 0;
  AutoDestroy* owner_ = nullptr;
};

class AutoDestroy final : public ComponentOf<AutoDestroy> {
 public:
  Ref<SnakeMovement> SM;       // the scene's snake manager, found at Start; null without one
  BlockLife life = 0;          // drawn at Start; the snake's hits lower it; spent at 0 or below
  Ref<TextMesh> thisTextMesh;  // the life's label: the first text in the block's active tree, found at Start
  // One slot per child, filled by EnableSomeBars: the bars to take away and those left
  // standing in the field.
  std::vector<Ref<GameObject>> ToDestroy, ToUnparent;
  // The life the hit rule is chosen by (drawn, then kept by some single hits), the drawn
  // life, and the count of the snake's ordinary hits (0 again once spent).
  std::int64_t blockLife = 0, blockLife1 = 0, boxLife = 0;
  std::vector<const Sprite*> blockSprt;  // the looks SetBoxColor draws from; set by the template
  Ref<SpriteRenderer> mySpr;             // the block's own look, found at Awake
  bool dontMove = false;                 // held at initialPos every frame while set
  Vec3 initialPos;                       // where the block stood at Start
  // The block's own source (found at creation), which sounds its clip once when the block
  // is spent, while "Sound" is 1.
  Ref<AudioSource> spentSound;

  static constexpr float kSpentDelay = 0.7f;  // seconds a spent block stays before it goes

  // Makes its life tell this block; finds its look and its source.
  void Awake() override;
  // Draws the life (1 to 14 in a rematch, else from LifeBounds), labels it, starts
  // EnableSomeBars, picks a look and goes on its spawner's queue.
  void Start() override;
  // Goes once left behind; while alive, sleeps until its life changes or the head comes
  // near; once spent, hides, lets everything through, plays its burst and sound (the sound
  // once, with "Sound" 1) and goes kSpentDelay seconds after it was first found spent.
  void Update() override;
  // Destroys an object tagged "SimpleBox" that enters its trigger.
  void OnTriggerEnter2D(const Collision2D& other) override;
  // A single block ("Box") goes when a row block at its very place stops touching it.
  void OnCollisionExit2D(const Collision2D& other) override;
  // Of two single blocks at one place the smaller life goes; equal lives both go.
  void OnCollisionStay2D(const Collision2D& other) override;

  // A random look from blockSprt (one draw of the world's numbers); nothing without looks or
  // a renderer.
  void SetBoxColor();
  // The label shows the life; nothing without a label.
  void UpdateText();
  // Keeps each "Bar" child with a chance of one in six, a hundredth of a second apart, then
  // unparents the kept ones and destroys the rest together.
  Routine EnableSomeBars();

  // The life-draw bounds for a score and a snake length (outside a rematch).
  struct Bounds {
    float lo, hi;
  };
  static Bounds LifeBounds(std::int64_t score, std::int64_t segments);
  // The drawn float taken to the nearest whole number, halves to even.
  static std::int64_t RoundLife(float drawn);

  // The life changed: the block and its flash look at it in this frame's routines. Called by
  // the life itself; changes nothing else.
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
  Ref<SnakeMovement> SM;   // the scene's snake manager, found at Start
  void Start() override;   // finds the snake and goes on its spawner's queue
  void Update() override;  // goes once left behind; sleeps again while the head is far

 private:
  friend class FieldCull;
  bool watched_ = false, near_ = false;
};

// Keeps a second label showing the snake's length.
class tryToDestroy final : public ComponentOf<tryToDestroy> {
 public:
  Ref<SnakeMovement> SM;   // set by its owner; without it (or the snake's label) nothing changes
  void Update() override;  // copies the snake's length label into this object's text
};

// Destroys its object when Z, X or C goes down.
class DestroyEffect final : public ComponentOf<DestroyEffect> {
 public:
  void Update() override;  // looks at the three keys each frame; the object goes at the frame's end
};

// A marker with no behaviour, meant for effect objects of the templates. Nothing carries it
// yet; it stays for the effects still to come, which will.
class selfDestroyer final : public ComponentOf<selfDestroyer> {};

}  // namespace sc
