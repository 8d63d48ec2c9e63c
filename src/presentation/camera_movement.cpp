#include "presentation/camera_movement.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/render/camera.h"

namespace sc {

void CameraMovement::Start() { initialCameraPos = gameObject().position(); }

void CameraMovement::Update() {
  if (!SnakeContainer || SnakeContainer->childCount() == 0) return;
  const Camera* camera = OwnCamera();
  const float size = camera ? camera->orthographicSize : 5;
  const float headY = SnakeContainer->child(0)->position().y;
  const Vec3 target = initialCameraPos + Vec3{0, headY + size * -0.5f, 0};
  gameObject().SetPosition(Slerp(gameObject().position(), target, 0.1f));
}

const Camera* CameraMovement::OwnCamera() {
  if (owner_ != &gameObject()) {
    owner_ = &gameObject();
    camera_ = gameObject().GetComponent<Camera>();
  }
  return camera_;
}

Vec3 CameraMovement::Slerp(Vec3 from, Vec3 to, float t) {
  const float la = std::sqrt(SqrMagnitude(from)), lb = std::sqrt(SqrMagnitude(to));
  if (la < 1e-6f || lb < 1e-6f) return from + (to - from) * t;
  const Vec3 a = from * (1 / la), b = to * (1 / lb);
  // The angle from the sine and cosine together: acos of a dot product near 1 loses most
  // of its digits in float, and the camera's steps are tiny angles seen from the origin.
  const Vec3 cross{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const float sine = std::sqrt(SqrMagnitude(cross));
  const float cosine = a.x * b.x + a.y * b.y + a.z * b.z;
  const float angle = std::atan2(sine, cosine) * t;
  const float length = la + (lb - la) * t;
  // The direction turned by `angle` from a toward b, in the plane of the two.
  Vec3 ortho = b - a * cosine;
  const float lo = std::sqrt(SqrMagnitude(ortho));
  if (lo < 1e-12f) return a * length;
  ortho = ortho * (1 / lo);
  return (a * std::cos(angle) + ortho * std::sin(angle)) * length;
}

}  // namespace sc
