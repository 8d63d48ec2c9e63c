#pragma once
// The world every benchmark starts from: the class-wide state of a fresh process, a memory
// preference store, the game's assets and the local ad stand-in, with the scenes registered.
#include <memory>
#include <utility>

#include "flow/class_wide_state.h"
#include "platform/core/world.h"
#include "platform/io/assets.h"
#include "platform/io/prefs_store.h"
#include "scenes/game_scene.h"
#include "scenes/settings.h"
#include "services/local_ad_service.h"

namespace sc::bench {

inline std::unique_ptr<World> MakeWorld(const Settings& settings) {
  ResetClassWideState();
  WorldServices services;
  services.prefs = std::make_unique<MemoryPrefsStore>();
  services.assets = std::make_shared<Assets>(SNAKE_SOURCE_DIR "/assets");
  services.ads = std::make_unique<LocalAdService>();
  auto world = std::make_unique<World>(std::move(services));
  RegisterScenes(*world, settings);
  return world;
}

}  // namespace sc::bench
