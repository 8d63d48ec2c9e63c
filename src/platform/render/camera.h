#pragma once
// An orthographic camera. The main camera is the first active Camera whose object is
// tagged "MainCamera". World y points up; screen y points down from the top.
//
// The camera sees the world through the world's play area (World::playArea()): its
// orthographic size is half the play area's height, and its position lies at the play
// area's centre. Whatever of the world falls in the bands beside the play area is seen
// too, at the same scale, so a backdrop can fill the whole screen.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sc {

class Camera final : public ComponentOf<Camera> {
 public:
  float orthographicSize = 5;  // half the play area's height in world units
  Color backgroundColor = Color::FromBytes(20, 24, 36);
  // Laid over the bands left and right of the play area on a wider screen, so the field's
  // sides show; transparent (nothing drawn) by default.
  Color bandShade = Color{0, 0, 0, 0};
  // Shifts only the picture (a hit's nudge): the view is drawn as if the camera stood this
  // far off, while every conversion the game's rules make keeps to the camera's position.
  Vec2 drawOffset;

  // Screen pixels <-> world units for a screen of the world's current size.
  Vec3 ScreenToWorldPoint(Vec2 screen) const;
  Vec2 WorldToScreenPoint(Vec3 world) const;
  // Where `world` is drawn: WorldToScreenPoint with drawOffset added to the camera.
  Vec2 DrawnScreenPoint(Vec3 world) const;
  // World units per screen pixel (0 when the screen has no height).
  float UnitsPerPixel() const;
  // Width and height in world units of the smallest rectangle centred on the camera that
  // covers the whole screen, bands included (0 x 0 without a screen).
  Vec2 ViewSize() const;
};

}  // namespace sc
