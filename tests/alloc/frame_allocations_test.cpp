// Heap allocations of warm frames, counted by the replaced global allocator of this binary
// (the main tests must not pay for it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bot/bot.h"
#include "counting_allocator.h"
#include "flow/class_wide_state.h"
#include "flow/game_controller.h"
#include "flow/power_kinds.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/virtual_finger.h"
#include "scenes/game_scene.h"
#include "scenes/settings.h"
#include "services/local_ad_service.h"
#include "snake/snake_movement.h"

namespace sc {
namespace {

constexpr float kDt = 1.0f / 60;

// A headless bot game, as `--headless --bot` plays it.
class BotGame {
 public:
  BotGame() {
    ResetClassWideState();
    WorldServices services;
    services.prefs = std::make_unique<MemoryPrefsStore>();
    services.assets = std::make_shared<Assets>(SNAKE_SOURCE_DIR "/assets");
    services.ads = std::make_unique<LocalAdService>();
    world_ = std::make_unique<World>(std::move(services));
    RegisterScenes(*world_, LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json"));
    world_->LoadScene(kGameScene);
  }
  ~BotGame() {
    world_.reset();
    ResetClassWideState();
  }
  BotGame(const BotGame&) = delete;
  BotGame& operator=(const BotGame&) = delete;

  void Frame() {
    bot_.Step(*world_, world_->input());
    finger_.Step(*world_, world_->input(), kDt);
    world_->Frame(kDt);
  }
  World& world() { return *world_; }

 private:
  std::unique_ptr<World> world_;
  Bot bot_;
  VirtualFinger finger_;
};

// Once its textures are in, drawing a game in play allocates nothing but the texts it
// shows for the first time (a new score): the item list and the sort keep their memory
// from frame to frame, and a text found in the cache is not copied (a label longer than
// a short string's inline room rides with the camera to show it).
TEST(FrameAllocations, TheRendererDrawsAWarmGameWithoutAllocating) {
  BotGame game;
  SdlRenderer renderer(game.world().screenWidth(), game.world().screenHeight(), game.world().assets());
  ASSERT_NE(game.world().mainCamera(), nullptr);
  GameObject& label = game.world().CreateObject("Long Label", &game.world().mainCamera()->gameObject());
  label.AddComponent<TextMesh>().text = "a label longer than any short string";
  for (int i = 0; i < 600; ++i) {  // into the game, rows and pellets on screen
    game.Frame();
    if (i % 20 == 0 || i >= 540) renderer.Draw(game.world());
  }
  ASSERT_EQ(GameController::gameState, GameController::GameState::GAME);
  std::size_t inDraw = 0;
  int plainDraws = 0;
  for (int i = 0; i < 120; ++i) {
    game.Frame();
    const std::size_t texts = renderer.textRenderCount();
    const std::size_t before = sc::testing::AllocationCount();
    renderer.Draw(game.world());
    if (renderer.textRenderCount() != texts) continue;  // a new string: its texture and cache entry
    inDraw += sc::testing::AllocationCount() - before;
    ++plainDraws;
  }
  EXPECT_GT(plainDraws, 60);
  EXPECT_EQ(inDraw, 0u);
}

// A power's count is deleted when the power runs out and set again at the next pickup:
// the entry comes back without an allocation.
TEST(FrameAllocations, AKeySetAgainAfterItsDeletionAllocatesNothing) {
  MemoryPrefsStore prefs;
  for (const char* key : {"DestroyerPowerCount", "SpeedPowerCount"}) {
    prefs.SetInt(key, 1);
    prefs.DeleteKey(key);
  }
  const std::size_t before = sc::testing::AllocationCount();
  for (int i = 0; i < 100; ++i)
    for (const char* key : {"SpeedPowerCount", "DestroyerPowerCount"}) {
      prefs.SetInt(key, 1);
      prefs.DeleteKey(key);
    }
  EXPECT_EQ(sc::testing::AllocationCount() - before, 0u);
}

// More copies of a recycled part than it had spares (made fresh, in their frame) all come
// back to its spares without an allocation when they are flushed together later, and the
// next copies take them.
TEST(FrameAllocations, RecycledCopiesBeyondTheSparesComeBackWithoutAllocating) {
  WorldServices services;
  services.prefs = std::make_unique<MemoryPrefsStore>();
  World world(std::move(services));
  GameObject& pellet = world.CreateTemplate("Pellet");
  pellet.tag = "Food";
  world.CreateObject("Glow", &pellet);
  world.RecycleCopiesOf(pellet, 1);
  std::vector<GameObject*> copies;
  for (int i = 0; i < 6; ++i) copies.push_back(&world.Instantiate(pellet, {static_cast<float>(i), 0, 0}, 0));
  world.Frame(kDt);
  for (GameObject* copy : copies) world.Destroy(*copy);
  const std::size_t before = sc::testing::AllocationCount();
  world.Frame(kDt);
  EXPECT_EQ(sc::testing::AllocationCount() - before, 0u) << "flushing the copies";
  const std::size_t remade = sc::testing::AllocationCount();
  for (int i = 0; i < 6; ++i) world.Instantiate(pellet, {static_cast<float>(i), 1, 0}, 0);
  EXPECT_EQ(sc::testing::AllocationCount() - remade, 0u) << "copies from the spares";
  std::vector<GameObject*> found;
  found.reserve(8);
  world.FindAllWithTag("Food", found);
  EXPECT_EQ(found.size(), 6u);
}

// A key the game first sets well into play (a heavy hit's carry) has its room kept at the
// start: its first set allocates nothing, even after other new keys took the spare entries.
TEST(FrameAllocations, AKeyKeptRoomForIsSetTheFirstTimeWithoutAllocating) {
  MemoryPrefsStore prefs;
  prefs.KeepRoomFor("currentValue");
  prefs.SetInt("SpeedPowerCount", 1);
  prefs.DeleteKey("SpeedPowerCount");
  prefs.SetInt("MagnetPower", 1);  // a new key that fits the deleted entry's room
  const std::size_t before = sc::testing::AllocationCount();
  prefs.SetFloat("currentValue", 12);
  EXPECT_EQ(sc::testing::AllocationCount() - before, 0u);
  EXPECT_EQ(prefs.GetFloat("currentValue"), 12.0f);
}

// A whole headless bot game allocates nothing per frame once warm: segments, rows, pellets
// and pickups are recycled, routine frames pooled, the lists keep their capacity. Three
// kinds of frame are named exceptions, counted and reported but not asserted: a frame whose
// scene holds more objects, or whose pool of bookkeeping blocks holds more blocks, than any
// frame before it (a stale reference keeps a gone object's block out of the pool; the pools
// and lists grow to the game's high-water mark once), the game-over frame (its ad routine
// waits for an ad headless runs never get, so each game over starts another) and a frame
// where a power is picked up (its count goes back into the preference table in the node
// of a deleted entry; only a key longer than every deleted one needs a new one).
TEST(FrameAllocations, AWarmBotGameAllocatesNothingPerFrame) {
  using State = GameController::GameState;
  BotGame game;
  // Warm: through three game overs (the lists at the size play gives them) and into the
  // next game.
  int overs = 0;
  for (int i = 0; i < 60000 && overs < 3; ++i) {
    const State state = GameController::gameState;
    game.Frame();
    if (state != GameController::gameState && GameController::gameState == State::GAMEOVER) ++overs;
  }
  ASSERT_EQ(overs, 3);
  std::vector<GameObject*> found;
  const auto pickupsInField = [&] {
    std::size_t n = 0;
    for (const PowerKind& kind : kPowerKinds) {
      game.world().FindAllWithTag(kind.tag, found);
      n += found.size();
    }
    return n;
  };
  for (int i = 0; i < 1200; ++i) game.Frame();

  std::size_t other = 0, inRecordFrames = 0, inGameOvers = 0, inPickups = 0;
  int recordFrames = 0, gameOvers = 0, pickups = 0, games = 0;
  std::size_t peakObjects = game.world().objectCount();
  std::size_t peakBlocks = game.world().routineFrames().blocksMade();
  std::vector<int> allocatingFrames;
  for (int i = 0; i < 20000; ++i) {
    const State state = GameController::gameState;
    const std::size_t pickupsBefore = pickupsInField();
    const std::size_t start = sc::testing::AllocationCount();
    game.Frame();
    const std::size_t made = sc::testing::AllocationCount() - start;
    const bool over = state != GameController::gameState && GameController::gameState == State::GAMEOVER;
    if (state != GameController::gameState && GameController::gameState == State::GAME) ++games;
    const std::size_t objects = game.world().objectCount(), blocks = game.world().routineFrames().blocksMade();
    const bool record = objects > peakObjects || blocks > peakBlocks;
    peakObjects = std::max(peakObjects, objects);
    peakBlocks = std::max(peakBlocks, blocks);
    if (record) {
      inRecordFrames += made;
      ++recordFrames;
    } else if (over) {
      inGameOvers += made;
      ++gameOvers;
    } else if (pickupsInField() < pickupsBefore) {
      inPickups += made;
      ++pickups;
    } else {
      other += made;
      if (made > 0 && allocatingFrames.size() < 20) allocatingFrames.push_back(i);
    }
  }
  std::printf(
      "named exceptions: %d frames with more objects or pooled blocks than ever, %zu allocations; %d game overs, %zu; "
      "%d power "
      "pickups, %zu\n",
      recordFrames, inRecordFrames, gameOvers, inGameOvers, pickups, inPickups);
  EXPECT_EQ(other, 0u) << "frames that allocated: " << ::testing::PrintToString(allocatingFrames);
  EXPECT_GT(games, 0) << "the bot played games through";
}

}  // namespace
}  // namespace sc
