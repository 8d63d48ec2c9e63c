#pragma once
// The first game's hint: "drag, or ← → to steer" with a finger swinging from side to side, shown
// while a game runs until the player's first drag. That drag is stored, so the hint never
// comes back, not even in a later run. It lies over the field, so it fades out as a block
// comes near it and is gone before one reaches it: it never hides a block's number.
#include <span>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "snake/climb_guard.h"

namespace sc {

class CanvasGroup;

// The hint's words, in one place for every screen that shows them.
inline constexpr std::string_view kSteerHintText = "drag, or ← → to steer";

class SteerHint final : public ComponentOf<SteerHint> {
 public:
  Ref<GameObject> hint;     // shown and hidden as a whole
  Ref<GameObject> finger;   // swings about its place at the start
  Ref<GameObject> back;     // the words' backing: with the finger's sweep, what the hint covers
  Ref<CanvasGroup> fade;    // on `hint`: its opacity
  float swing = 90;         // canvas units either side
  float period = 1.6f;      // seconds of one swing there and back
  float dragPixels = 12;    // pointer travel while held that counts as a drag
  float fadeReach = 2.5f;   // world units above the hint where a coming block starts to fade it
  float fadeInTime = 0.5f;  // seconds to come back in full once no block is near

  void Start() override;
  void Update() override;

  // The opacity the hint may have over the world box `cover` with the live blocks
  // `blocks`: none once a block reaches it, full with none within `reach` above it. Blocks
  // beside it or gone below it do not count.
  static float CoverAlpha(const Box2& cover, std::span<const Box2> blocks, float reach);
  // The world box the hint covers now (false without a camera or a screen).
  bool CoverBox(Box2& out) const;
  float alpha() const { return alpha_; }

 private:
  void Show(bool on);
  void Fade();
  bool done_ = false;
  bool shown_ = false;
  float phase_ = 0;
  float alpha_ = 0;
  Vec2 pressAt_;
  Vec3 fingerRest_;
  BlockBoxes blocks_;
};

}  // namespace sc
