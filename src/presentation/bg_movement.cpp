/*
 * Activation puts both tiles at their starting places and clears the step count; Update compares
 * the climb with that count and moves the pair. At most one step is taken a frame, so a long jump
 * is caught up over several frames.
 */
#include "presentation/bg_movement.h"

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "snake/snake_movement.h"

namespace sc {

void bgMovement::Start() { OnEnable(); }

void bgMovement::OnActiveChanged(bool activeInHierarchy) {
  if (activeInHierarchy && started()) OnEnable();
}

void bgMovement::OnEnable() {
  if (SnakeContainer) SnakeContainer->SetPosition({0, 10, 5});
  if (SnakeContainer2) SnakeContainer2->SetPosition({0, 23, 5});
  i = 0;
}

void bgMovement::Update() {
  if (!SM) return;
  const GameObject* head = SM->head();
  if (!head || !SnakeContainer || !SnakeContainer2) return;
  if (SnakeContainer.get() != spriteOwner_ || !sprite_) {
    spriteOwner_ = SnakeContainer.get();
    sprite_ = Ref<SpriteRenderer>(SnakeContainer->GetComponent<SpriteRenderer>());
  }
  const SpriteRenderer* sprite = sprite_.get();
  const Camera* camera = world().mainCamera();
  if (!sprite || !camera) return;
  const float h = sprite->worldSize().y;
  // With h 10 and size 5, passing y -2.5 only raises i to 1, leaving the starting places alone.
  // Passing 7.5 puts the tiles at 20 and 10, and passing 17.5 at 30 and 20.
  if (head->position().y + camera->orthographicSize * 0.5f > h * static_cast<float>(i)) {
    if (i >= 1) {
      SnakeContainer->SetPosition({0, static_cast<float>(i + 1) * h, 10});
      SnakeContainer2->SetPosition({0, static_cast<float>(i) * h, 10});
    }
    ++i;
  }
}

}  // namespace sc
