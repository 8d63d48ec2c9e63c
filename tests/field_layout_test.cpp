// The field on screens of other shapes: rows keep their five blocks, each in its lane.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "field/auto_destroy.h"
#include "field/blocks_manager.h"
#include "flow/game_controller.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/render/sprite_renderer.h"
#include "scenes/game_scene.h"
#include "scenes/settings.h"
#include "services/local_ad_service.h"
#include "snake/snake_movement.h"
#include "world_fixture.h"

namespace sc::testing {
namespace {

class FieldLayout : public WorldFixture {};

TEST_F(FieldLayout, RowsFillTheirLanesOnNarrowAndWideScreens) {
  const struct { int width, height; } screens[] = {{340, 960}, {400, 960}, {540, 960}, {960, 960}};
  const Settings settings = LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json");
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    world_.reset();
    ResetClassWideState();  // each screen is a fresh start of the game
    WorldServices services;
    services.assets = GameAssets();
    services.ads = std::make_unique<LocalAdService>();
    services.screenWidth = screen.width;
    services.screenHeight = screen.height;
    World& world = MakeWorld(std::move(services));
    RegisterScenes(world, settings);
    world.LoadScene(kGameScene);
    Frame(12);
    GameController& gc = *GameController::_instance;
    gc.SetGame();
    BlocksManager& blocks = *gc.BM;
    blocks.minSpawnTime = blocks.maxSpawnTime = blocks.randomTime = 1e9f;  // rows only
    // Climb until a row stands, then let it settle.
    for (int i = 0; i < 60 * 6 && blocks.BodyParts.size() < 5; ++i) Frame();
    ASSERT_GE(blocks.BodyParts.size(), 5u);
    gc.SM->speed = 0;
    Frame(30);
    std::size_t standing = 0;
    const PlayArea area = world.playArea();  // the lanes are the play area's, whatever the window
    const float u = BlocksManager::ColumnUnit(5, area.width, area.height);
    for (const auto& b : blocks.BodyParts) {
      if (!b) continue;
      ++standing;
      const float width = b->GetComponent<SpriteRenderer>()->worldSize().x;
      EXPECT_LE(width, 2 * u) << "a block stays inside its lane";
      EXPECT_GE(width, 1.5f * u) << "and fills most of it";
    }
    EXPECT_EQ(standing, 5u) << "no block of the row destroyed its neighbour";
  }
}

}  // namespace
}  // namespace sc::testing
