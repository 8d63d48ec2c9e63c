#include "platform/render/camera.h"

#include <algorithm>

#include "platform/core/world.h"

namespace sc {

float Camera::UnitsPerPixel() const {
  const int h = world().playArea().height;
  return h > 0 ? 2 * orthographicSize / static_cast<float>(h) : 0.0f;
}

Vec3 Camera::ScreenToWorldPoint(Vec2 s) const {
  const PlayArea area = world().playArea();
  const float upp = UnitsPerPixel();
  const Vec3 c = gameObject().position();
  return {c.x + (s.x - area.centreX()) * upp, c.y - (s.y - area.centreY()) * upp, 0};
}

Vec2 Camera::WorldToScreenPoint(Vec3 w) const {
  const float upp = UnitsPerPixel();
  if (upp == 0) return {};
  const PlayArea area = world().playArea();
  const Vec3 c = gameObject().position();
  return {(w.x - c.x) / upp + area.centreX(), -(w.y - c.y) / upp + area.centreY()};
}

Vec2 Camera::DrawnScreenPoint(Vec3 w) const {
  return WorldToScreenPoint({w.x - drawOffset.x, w.y - drawOffset.y, w.z});
}

Vec2 Camera::ViewSize() const {
  const PlayArea area = world().playArea();
  if (area.height <= 0) return {};
  const float sw = static_cast<float>(world().screenWidth()), sh = static_cast<float>(world().screenHeight());
  // The play area's centre may sit half a pixel off the screen's: reach the farther edge.
  const float halfW = std::max(area.centreX(), sw - area.centreX());
  const float halfH = std::max(area.centreY(), sh - area.centreY());
  // Height over the play area's height, times the view's: exact where the two are equal.
  const float h = 2 * orthographicSize, ph = static_cast<float>(area.height);
  return {h * (2 * halfW) / ph, h * (2 * halfH) / ph};
}

}  // namespace sc
