#include "snake/snake_movement.h"

namespace sc {

void SnakeMovement::setGame() {
  const auto& segments = gameObject().children();
  for (std::size_t i = 0; i < segments.size() && i < static_cast<std::size_t>(std::max(0, initialAmount)); ++i)
    segments[i]->SetActive(true);
}

}  // namespace sc
