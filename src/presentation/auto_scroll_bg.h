#pragma once
// A background sprite that drifts down on its own rigid body and, once the camera is more
// than one sprite height above it, jumps up by two heights: two of them stacked one height
// apart make an endless strip.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace sc {

class AutoScrollBG final : public ComponentOf<AutoScrollBG> {
 public:
  Vec2 velocity{0, -2};
  float spriteHeight = 10;          // the own sprite's height once enabled
  Ref<GameObject> cameraTransform;  // the main camera's object once enabled

  void Start() override;
  void Update() override;
  void OnActiveChanged(bool activeInHierarchy) override;

 private:
  void OnEnable();
};

}  // namespace sc
