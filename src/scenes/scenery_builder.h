#pragma once
// Builds the scenery of the game scene: the colour-cycling backdrop on the camera, two
// strips of drifting motes, the pair of climbing tiles and the light that fades after
// the scene opens.
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "scenes/settings.h"

namespace sc {

class SnakeMovement;

void BuildScenery(World& world, const Settings& settings, GameObject& camera, SnakeMovement& snake);

}  // namespace sc
