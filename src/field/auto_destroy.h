#pragma once
// Blocks and bars: a block's life, label, look, bars, overlap rules and removal; the bars
// it leaves standing; and three small template helpers.
#include <cstdint>
#include <vector>

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace sc {

class SnakeMovement;
class TextMesh;
class SpriteRenderer;

class AutoDestroy : public ComponentOf<AutoDestroy> {
 public:
  Ref<SnakeMovement> SM;
  std::int64_t life = 0;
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

 private:
  bool spentSounded_ = false;
};

class AutoDestroyBar : public ComponentOf<AutoDestroyBar> {
 public:
  Ref<SnakeMovement> SM;
  void Start() override;
  void Update() override;
};

// Keeps a second label showing the snake's length.
class tryToDestroy : public ComponentOf<tryToDestroy> {
 public:
  Ref<SnakeMovement> SM;
  void Update() override;
};

// Destroys its object when Z, X or C goes down.
class DestroyEffect : public ComponentOf<DestroyEffect> {
 public:
  void Update() override;
};

// A marker with no behaviour, meant for effect objects of the templates. Nothing carries it
// yet; it stays for the effects still to come, which will.
class selfDestroyer : public ComponentOf<selfDestroyer> {};

}  // namespace sc
