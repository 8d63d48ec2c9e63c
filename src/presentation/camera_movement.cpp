#include "presentation/camera_movement.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/world.h"

namespace sc {

void CameraMovement::Start() { initialCameraPos = gameObject().position(); }

void CameraMovement::Update() {
  if (!SnakeContainer || SnakeContainer->childCount() == 0) return;
  const Camera* camera = gameObject().GetComponent<Camera>();
  const float size = camera ? camera->orthographicSize : 5;
  const float headY = SnakeContainer->child(0)->position().y;
  const Vec3 target = initialCameraPos + Vec3{0, headY + size * -0.5f, 0};
  gameObject().SetPosition(Slerp(gameObject().position(), target, 0.1f));
}

Vec3 CameraMovement::Slerp(Vec3 from, Vec3 to, float t) {
  const float la = std::sqrt(SqrMagnitude(from)), lb = std::sqrt(SqrMagnitude(to));
  if (la < 1e-6f || lb < 1e-6f) return from + (to - from) * t;
  const Vec3 a = from * (1 / la), b = to * (1 / lb);
  const float dot = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f);
  const float angle = std::acos(dot) * t;
  const float length = la + (lb - la) * t;
  // The direction turned by `angle` from a toward b, in the plane of the two.
  Vec3 ortho = b - a * dot;
  const float lo = std::sqrt(SqrMagnitude(ortho));
  if (lo < 1e-6f) return a * length;
  ortho = ortho * (1 / lo);
  return (a * std::cos(angle) + ortho * std::sin(angle)) * length;
}

}  // namespace sc
