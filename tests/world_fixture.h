#pragma once
// The base of every test that builds a world: the class-wide state of a fresh process
// before and after each test, one world, and its frame loop on the fixed clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "flow/class_wide_state.h"
#include "platform/core/world.h"
#include "platform/io/assets.h"
#include "platform/io/prefs_store.h"
#include "platform/render/camera.h"

namespace sc::testing {

// The scene's main camera, tagged as the renderer and the game look it up.
inline Camera& AddMainCamera(World& world, Vec3 position = {0, 0, -10}, float orthographicSize = 5) {
  GameObject& eye = world.CreateObject("Main Camera");
  eye.tag = "MainCamera";
  eye.localPosition = position;
  auto& camera = eye.AddComponent<Camera>();
  camera.orthographicSize = orthographicSize;
  return camera;
}

class WorldFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  WorldFixture() { ResetClassWideState(); }
  ~WorldFixture() override {
    world_.reset();
    ResetClassWideState();
  }

  // The game's own assets folder.
  static std::shared_ptr<Assets> GameAssets() { return std::make_shared<Assets>(SNAKE_SOURCE_DIR "/assets"); }

  // A new world in place of the old one; a memory store when `services` brings none.
  World& MakeWorld(WorldServices services = {}) {
    world_.reset();
    if (!services.prefs) services.prefs = std::make_unique<MemoryPrefsStore>();
    world_ = std::make_unique<World>(std::move(services));
    return *world_;
  }

  // Frames of `dt` seconds; each clears its input edges at its end.
  void Frame(int count = 1, float dt = kDt) {
    for (int i = 0; i < count; ++i) world_->Frame(dt);
  }
  void FramesFor(double seconds) { Frame(static_cast<int>(std::lround(seconds / kDt))); }
  double Now() const { return world_->time().time; }
  World& world() { return *world_; }

  std::unique_ptr<World> world_;
};

}  // namespace sc::testing
