/*
 * Maps between screen pixels and world units, with the camera object's position at the screen's
 * centre and one scale for both axes.
 */
#include "platform/camera.h"

#include "platform/world.h"

namespace sc {

float Camera::UnitsPerPixel() const {
  const int h = world().screenHeight();
  return h > 0 ? 2 * orthographicSize / static_cast<float>(h) : 0.0f;
}

Vec3 Camera::ScreenToWorldPoint(Vec2 s) const {
  const float upp = UnitsPerPixel();
  const Vec3 c = gameObject().position();
  return {c.x + (s.x - world().screenWidth() * 0.5f) * upp, c.y - (s.y - world().screenHeight() * 0.5f) * upp, 0};
}

Vec2 Camera::WorldToScreenPoint(Vec3 w) const {
  const float upp = UnitsPerPixel();
  // A zero screen height or orthographicSize gives no scale to divide by.
  if (upp == 0) return {};
  const Vec3 c = gameObject().position();
  return {(w.x - c.x) / upp + world().screenWidth() * 0.5f, -(w.y - c.y) / upp + world().screenHeight() * 0.5f};
}

}  // namespace sc
