#pragma once
// The three skins: each a head, a body, a menu preview, a carousel card and a background
// tile, with its own colours and its own pattern so the skins tell apart at a glance.
#include <vector>

#include "sprites.h"

namespace sc::art {

std::vector<SpriteRecipe> skin_recipes();

}  // namespace sc::art
