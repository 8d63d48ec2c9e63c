#pragma once
// Two background tiles that leapfrog up the field as the snake climbs: each time the
// head's height plus half the view passes another tile height, the pair is placed on the
// next two tile rows.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace sc {

class SnakeMovement;
class SpriteRenderer;

class bgMovement final : public ComponentOf<bgMovement> {
 public:
  Ref<GameObject> SnakeContainer;   // first tile; its sprite's height is the tile height
  Ref<GameObject> SnakeContainer2;  // second tile
  Ref<SnakeMovement> SM;
  std::int64_t i = 0;  // tile steps taken

  void Start() override;
  void Update() override;
  void OnActiveChanged(bool activeInHierarchy) override;

 private:
  void OnEnable();
  // The first tile's sprite, found once while the tile stays the same object.
  const GameObject* spriteOwner_ = nullptr;
  Ref<SpriteRenderer> sprite_;
};

}  // namespace sc
