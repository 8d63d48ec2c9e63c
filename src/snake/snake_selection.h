#pragma once
// The skin of one segment: the chosen skin's head and body pictures on its looks.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/io/assets.h"
#include "platform/render/sprite_renderer.h"

namespace sc {

class SnakeSelection final : public ComponentOf<SnakeSelection> {
 public:
  Ref<SpriteRenderer> headRef, bodyRef;               // taken from the segment's head and body looks when it is created
  std::vector<const Sprite*> headVerity, bodyVerity;  // by skin number

  void Awake() override;
  // Gives the looks the stored skin ("snakeID"); a number outside the arrays changes nothing.
  void LoadSnakeSkin();
  // Shows the head look alone.
  void OnlyHead();
};

}  // namespace sc
