#pragma once
// Builds the splash scene (kSplashScene), the one the app opens with: a black camera, the
// video's raw image under a black background, the video player and the loader that plays
// it and then loads the game scene.
#include <memory>

#include "game/layers.h"
#include "platform/core/world.h"
#include "platform/io/assets.h"
#include "scenes/settings.h"

namespace sc {

void BuildSplashScene(World& world, const Settings& settings);

// Builds the game scene once in a scratch world of its own, so a missing sprite or sound
// stops the start (AssetError) before the splash plays, as it would with no splash.
void CheckGameSceneAssets(const std::shared_ptr<Assets>& assets, const Settings& settings);

}  // namespace sc
