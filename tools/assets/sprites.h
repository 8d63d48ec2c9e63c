#pragma once
// Every sprite the game ships, drawn from distance functions (assets/sprites/<name>.png).
#include <functional>
#include <string_view>
#include <vector>

#include "canvas.h"

namespace sc::art {

struct SpriteRecipe {
  std::string_view name;      // file name without ".png"
  std::string_view waitsFor;  // a feature of waiting.h, or empty when the game loads it today
  std::function<Canvas()> draw;
};

std::vector<SpriteRecipe> sprite_recipes();

}  // namespace sc::art
