#include "presentation/camera_movement.h"

#include <cmath>

#include "flow/pref_keys.h"
#include "platform/core/portable_math.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"

namespace sc {

void CameraMovement::Start() { initialCameraPos = gameObject().position(); }

void CameraMovement::Update() {
  Camera* camera = OwnCamera();
  if (camera) Nudge(*camera);
  if (!SnakeContainer || SnakeContainer->childCount() == 0) return;
  const float size = camera ? camera->orthographicSize : 5;
  const float headY = SnakeContainer->child(0)->position().y;
  const Vec3 target = initialCameraPos + Vec3{0, headY + size * -0.5f, 0};
  gameObject().SetPosition(Slerp(gameObject().position(), target, 0.1f));
}

bool CameraMovement::HitBegan() {
  const ParticleBurst* burst = hitBurst.get();
  const float age = burst && burst->alive() > 0 ? burst->particles()[0].age : -1;
  // A play restarts the burst's age: it is younger than a frame ago, or it was still.
  const bool began = age >= 0 && (lastBurstAge_ < 0 || age < lastBurstAge_);
  lastBurstAge_ = age;
  return began;
}

void CameraMovement::Nudge(Camera& camera) {
  const bool began = HitBegan();
  if (nudgeSize <= 0 || nudgeTime <= 0 || Get(world().prefs(), keys::ReduceMotion) == 1) {
    nudgeAge_ = -1;
    camera.drawOffset = {};
    return;
  }
  if (began) {
    nudgeAge_ = 0;
  } else if (nudgeAge_ >= 0) {
    nudgeAge_ += world().time().deltaTime;
  }
  camera.drawOffset = nudgeAge_ >= 0 ? NudgeAt(nudgeAge_, nudgeSize, nudgeTime) : Vec2{};
  if (nudgeAge_ >= nudgeTime) nudgeAge_ = -1;
}

Vec2 CameraMovement::NudgeAt(float elapsed, float size, float length) {
  if (size <= 0 || length <= 0 || elapsed < 0 || elapsed >= length) return {};
  const float u = elapsed / length;
  // Starts toward the hit (up the field), swings once past rest and settles.
  return {0, size * (1 - u) * portable::Cos(3 * 3.14159265f * u)};
}

Camera* CameraMovement::OwnCamera() {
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
  const float angle = portable::Atan2(sine, cosine) * t;
  const float length = la + (lb - la) * t;
  // The direction turned by `angle` from a toward b, in the plane of the two.
  Vec3 ortho = b - a * cosine;
  const float lo = std::sqrt(SqrMagnitude(ortho));
  if (lo < 1e-12f) return a * length;
  ortho = ortho * (1 / lo);
  return (a * portable::Cos(angle) + ortho * portable::Sin(angle)) * length;
}

}  // namespace sc
