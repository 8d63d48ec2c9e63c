// The class-wide fields: the full reset gives a fresh process, and each grouped reset of
// the game's flow touches only its own fields (game over keeps the score for the rematch,
// the restart keeps the other three generate flags, ...).
#include "flow/class_wide_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "field/blocks_manager.h"
#include "field/food_manager.h"
#include "flow/game_controller.h"
#include "game_fixture.h"
#include "menus/ad_service_manager.h"
#include "menus/ui_manager.h"
#include "menus/watch_video.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;

// The class-wide values (the references are checked apart).
struct Values {
  State gameState;
  std::int64_t SCORE, BESTSCORE;
  std::array<bool, 4> pending;  // isSpawnMegnet1, isSpawnShield, isxSpeed, isxScore
  float DspawnTimer;
  std::array<bool, 5> generated;  // generate, generateMagnet, generateShield, generateSpeedPower, generateScorePower
  std::int32_t PickUpCount, AdsAtPickUpCount;
  std::array<bool, 4> menu;  // isGameoverAd, isDpwer, isSpower, isMpower
  friend bool operator==(const Values&, const Values&) = default;
};

Values Read() {
  using F = FoodManager;
  using U = UIManager;
  return {GameController::gameState,
          GameController::SCORE,
          GameController::BESTSCORE,
          {F::isSpawnMegnet1, F::isSpawnShield, F::isxSpeed, F::isxScore},
          F::DspawnTimer,
          {F::generate, F::generateMagnet, F::generateShield, F::generateSpeedPower, F::generateScorePower},
          F::PickUpCount,
          F::AdsAtPickUpCount,
          {U::isGameoverAd, U::isDpwer, U::isSpower, U::isMpower}};
}

// Every value away from its process-start value.
constexpr Values kDirty{
    State::GAMEOVER,         37, 99, {true, true, true, true}, 12.5f, {true, true, true, true, true}, 7, 3,
    {true, true, true, true}};
// A fresh process.
constexpr Values kFresh{State::MENU, 0, 0, {}, 0, {}, 1, 10, {}};

void Write(const Values& v) {
  using F = FoodManager;
  using U = UIManager;
  GameController::gameState = v.gameState;
  GameController::SCORE = v.SCORE;
  GameController::BESTSCORE = v.BESTSCORE;
  F::isSpawnMegnet1 = v.pending[0];
  F::isSpawnShield = v.pending[1];
  F::isxSpeed = v.pending[2];
  F::isxScore = v.pending[3];
  F::DspawnTimer = v.DspawnTimer;
  F::generate = v.generated[0];
  F::generateMagnet = v.generated[1];
  F::generateShield = v.generated[2];
  F::generateSpeedPower = v.generated[3];
  F::generateScorePower = v.generated[4];
  F::PickUpCount = v.PickUpCount;
  F::AdsAtPickUpCount = v.AdsAtPickUpCount;
  U::isGameoverAd = v.menu[0];
  U::isDpwer = v.menu[1];
  U::isSpower = v.menu[2];
  U::isMpower = v.menu[3];
}

class ClassWideState : public GameFixture {};

TEST_F(ClassWideState, TheFullResetIsAFreshProcess) {
  Start();
  WatchVideo::_instance = &world().CreateObject("Offer").AddComponent<WatchVideo>();
  ASSERT_TRUE(GameController::_instance);
  ASSERT_TRUE(GameController::_gc);
  ASSERT_TRUE(UIManager::_instace);
  ASSERT_TRUE(BlocksManager::_instance);
  ASSERT_NE(AdServiceManager::Instance(), nullptr);
  Write(kDirty);

  ResetClassWideState();
  EXPECT_EQ(Read(), kFresh);
  EXPECT_FALSE(GameController::_instance);
  EXPECT_FALSE(GameController::_gc);
  EXPECT_FALSE(UIManager::_instace);
  EXPECT_FALSE(BlocksManager::_instance);
  EXPECT_FALSE(WatchVideo::_instance);
  EXPECT_FALSE(AdServiceManager::_Instance);
  // Nothing left to find the old scene by, as in a process that has built no scene yet.
  EXPECT_EQ(AdServiceManager::Instance(), nullptr);
}

TEST_F(ClassWideState, EachGroupedResetTouchesOnlyItsOwnFields) {
  const struct {
    const char* name;
    void (*reset)();
    std::function<void(Values&)> expect;  // what the reset changes in kDirty
  } cases[] = {
      {"new game", ResetClassWideForNewGame,
       [](Values& v) {
         v.SCORE = 0;
         v.menu[0] = false;
       }},
      {"restart", ResetClassWideForRestart,
       [](Values& v) {
         v.SCORE = 0;
         v.pending = {};
         v.generated[0] = v.generated[1] = false;
         v.menu[0] = false;
       }},
      {"game over", ResetClassWideForGameOver,
       [](Values& v) {
         v.PickUpCount = 1;
         v.menu[1] = v.menu[2] = v.menu[3] = false;
       }},
      {"home", ResetClassWideForHome, [](Values& v) { v.menu[1] = v.menu[2] = v.menu[3] = false; }},
      {"food spawner start", ClearPendingPickupFlags, [](Values& v) { v.pending = {}; }},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(kDirty);
    c.reset();
    Values expected = kDirty;
    c.expect(expected);
    EXPECT_EQ(Read(), expected);
    EXPECT_TRUE(GameController::_instance) << "the scene's references stay";
  }
}

}  // namespace
}  // namespace sc::testing
