#pragma once
// An orthographic camera. The main camera is the first active Camera whose object is
// tagged "MainCamera". World y points up; screen y points down from the top.
#include "platform/component.h"
#include "platform/math.h"

namespace sc {

class Camera : public ComponentOf<Camera> {
 public:
  float orthographicSize = 5;  // half the visible height in world units
  Color backgroundColor = Color::FromBytes(20, 24, 36);

  // Screen pixels <-> world units for a screen of the world's current size.
  Vec3 ScreenToWorldPoint(Vec2 screen) const;
  Vec2 WorldToScreenPoint(Vec3 world) const;
  // World units per screen pixel (0 when the screen has no height).
  float UnitsPerPixel() const;
};

}  // namespace sc
