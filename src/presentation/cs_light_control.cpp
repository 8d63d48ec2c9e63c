/*
 * Update adds up the frame time and, once past Delay, lowers the intensity, setting an overshoot
 * below zero to 0.
 */
#include "presentation/cs_light_control.h"

#include "platform/core/world.h"

namespace sc {

void csLightControl::Update() {
  const float dt = world().time().deltaTime;
  _time += dt;
  if (_time <= Delay || !_lihgt) return;
  Light& light = *_lihgt;
  if (light.intensity > 0) light.intensity -= dt * Down;
  if (light.intensity <= 0) light.intensity = 0;
}

}  // namespace sc
