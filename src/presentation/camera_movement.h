#pragma once
// Keeps the camera on the snake's head: the start position raised by the head's height less
// half the orthographic size (a quarter of the view), approached a tenth of the way a frame.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace sc {

class Camera;

class CameraMovement final : public ComponentOf<CameraMovement> {
 public:
  Ref<GameObject> SnakeContainer;  // its child 0 is the head
  Vec3 initialCameraPos;

  void Start() override;
  void Update() override;

  // Spherical interpolation of two positions seen as vectors from the origin.
  static Vec3 Slerp(Vec3 from, Vec3 to, float t);

 private:
  // The camera beside this component, found once (again in a copy, whose owner differs).
  const Camera* OwnCamera();
  const GameObject* owner_ = nullptr;
  const Camera* camera_ = nullptr;
};

}  // namespace sc
