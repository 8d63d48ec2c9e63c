#pragma once
// The block spawner: rows of numbered blocks and single blocks ahead of the snake.
#include "platform/component.h"

namespace sc {

class BlocksManager : public ComponentOf<BlocksManager> {
 public:
};

}  // namespace sc
