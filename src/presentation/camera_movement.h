#pragma once
// Keeps the camera on the snake's head: the start position raised by the head's height less
// half the orthographic size (a quarter of the view), approached a tenth of the way a frame.
// A block hit also nudges the drawn view for a moment (Camera::drawOffset): the camera's
// own position, which steering and spawning read, never takes the nudge.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace sc {

class Camera;
class ParticleBurst;

class CameraMovement final : public ComponentOf<CameraMovement> {
 public:
  Ref<GameObject> SnakeContainer;  // its child 0 is the head
  Vec3 initialCameraPos;
  // The burst every block hit plays: a fresh play starts the nudge.
  Ref<ParticleBurst> hitBurst;
  float nudgeSize = 0;  // world units at most; 0 turns the nudge off
  float nudgeTime = 0;  // seconds; 0 turns the nudge off

  void Start() override;
  void Update() override;

  // Spherical interpolation of two positions seen as vectors from the origin.
  static Vec3 Slerp(Vec3 from, Vec3 to, float t);
  // The drawn view's offset `elapsed` seconds into a nudge: a kick that swings back and
  // dies away, exactly zero from `length` on (and for a zero size or length).
  static Vec2 NudgeAt(float elapsed, float size, float length);

 private:
  // The camera beside this component, found once (again in a copy, whose owner differs).
  Camera* OwnCamera();
  // Whether the hit burst began a new play since the last frame.
  bool HitBegan();
  void Nudge(Camera& camera);
  const GameObject* owner_ = nullptr;
  Camera* camera_ = nullptr;
  float lastBurstAge_ = -1;  // the burst's age last frame, -1 while it was still
  float nudgeAge_ = -1;      // seconds into the running nudge, -1 when none runs
};

}  // namespace sc
