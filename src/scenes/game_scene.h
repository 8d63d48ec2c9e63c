#pragma once
// Builds the game scene (kGameScene): camera, managers and every screen, wired together
// and filled with the designer values of the settings.
#include "game/layers.h"
#include "platform/core/world.h"
#include "scenes/settings.h"

namespace sc {

void BuildGameScene(World& world, const Settings& settings);
// The scene's collision matrix (which layers meet), also for fields built by hand.
void SetCollisionLayers(Physics2D& physics);

// Registers the game's scenes with the world.
void RegisterScenes(World& world, const Settings& settings);

}  // namespace sc
