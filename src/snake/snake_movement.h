#pragma once
// The snake: its segments (the children of the snake manager, head first in BodyParts),
// its climb and its steering.
#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/handle.h"

namespace sc {

class SnakeMovement : public ComponentOf<SnakeMovement> {
 public:
  float speed = 4;        // climb, units per second
  int initialAmount = 4;  // segments of a new snake
  std::vector<Ref<GameObject>> BodyParts;  // head first

  // Shows the first initialAmount segments for a new game.
  void setGame();
};

}  // namespace sc
