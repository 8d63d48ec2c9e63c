/*
 * Start and each later activation run the same setup, which takes the camera, the sprite height
 * and the body's velocity anew; Update then only watches the distance to the camera.
 */
#include "presentation/auto_scroll_bg.h"

#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"

namespace sc {

void AutoScrollBG::Start() { OnEnable(); }

void AutoScrollBG::OnActiveChanged(bool activeInHierarchy) {
  if (activeInHierarchy && started()) OnEnable();
}

void AutoScrollBG::OnEnable() {
  if (Camera* camera = world().mainCamera()) cameraTransform = &camera->gameObject();
  if (auto* sprite = gameObject().GetComponent<SpriteRenderer>()) spriteHeight = sprite->spriteSize().y;
  if (auto* body = gameObject().GetComponent<RigidBody2D>()) body->SetVelocity(velocity);
}

void AutoScrollBG::Update() {
  if (!cameraTransform) return;
  const Vec3 p = gameObject().position();
  // At height 10 and y 0, a camera at y 10.5 sends the sprite to y 20.
  if (cameraTransform->position().y > p.y + spriteHeight) gameObject().SetPosition({p.x, p.y + 2 * spriteHeight, p.z});
}

}  // namespace sc
