#pragma once
// Fades a light out once in the object's life: after `Delay` seconds its intensity falls
// by `Down` a second until it reaches exactly 0.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/light.h"

namespace sc {

class csLightControl final : public ComponentOf<csLightControl> {
 public:
  Ref<Light> _lihgt;
  float _time = 0;  // since the component was created; never reset
  float Delay = 0.5f;
  float Down = 1.0f;

  void Update() override;
};

}  // namespace sc
