#pragma once
// The first game's hint: "drag, or ← → to steer" with a finger swinging from side to side, shown
// while a game runs until the player's first drag. That drag is stored, so the hint never
// comes back, not even in a later run.
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace sc {

// The hint's words, in one place for every screen that shows them.
inline constexpr std::string_view kSteerHintText = "drag, or ← → to steer";

class SteerHint final : public ComponentOf<SteerHint> {
 public:
  Ref<GameObject> hint;    // shown and hidden as a whole
  Ref<GameObject> finger;  // swings about its place at the start
  float swing = 90;        // canvas units either side
  float period = 1.6f;     // seconds of one swing there and back
  float dragPixels = 12;   // pointer travel while held that counts as a drag

  void Start() override;
  void Update() override;

 private:
  void Show(bool on);
  bool done_ = false;
  bool shown_ = false;
  float phase_ = 0;
  Vec2 pressAt_;
  Vec3 fingerRest_;
};

}  // namespace sc
