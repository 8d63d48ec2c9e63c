#pragma once
// Builds the game scene (scene number 1): camera, managers and every screen, wired together
// and filled with the designer values of the settings.
#include "platform/world.h"
#include "scenes/settings.h"

namespace sc {

inline constexpr int kGameScene = 1;

void BuildGameScene(World& world, const Settings& settings);
// The scene's collision matrix (which layers meet), also for fields built by hand.
void SetCollisionLayers(Physics2D& physics);

// Registers the game's scenes with the world.
void RegisterScenes(World& world, const Settings& settings);

}  // namespace sc
