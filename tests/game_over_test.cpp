// Game over, revive, rematch and restart on the real game scene.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "field/food_manager.h"
#include "flow/pref_keys.h"
#include "game_fixture.h"
#include "menus/ui_manager.h"
#include "menus/watch_video.h"
#include "platform/render/sprite_renderer.h"
#include "scenes/control_names.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;

// Drives the controller through game over, rematch, restart and revive on the headless scene, one
// clock frame at a time. Each test enters play through StartGame, calls the controller's own
// methods or clicks its controls, then runs frames so that delayed steps can land. The waits
// matter: a new snake comes a moment after a game over, and a rematch 0.5 s after its press, so
// checks made before and after a wait tell an immediate effect from a delayed one. segments()
// reads the snake's own list, while Tagged counts objects in the world.
class GameOverTest : public GameFixture {
 protected:
  void StartGame() {
    Start();
    FramesFor(0.2f);
    ClickNamed("Start");
    ASSERT_EQ(GameController::gameState, State::GAME);
  }
  std::size_t Tagged(std::string_view tag) {
    std::vector<GameObject*> found;
    world().FindAllWithTag(tag, found);
    return found.size();
  }
  std::size_t segments() { return snake().BodyParts.size(); }
};

TEST_F(GameOverTest, GameOverStoresClearsAndRebuilds) {
  StartGame();
  FramesFor(6);  // blocks and food in the field
  ASSERT_GT(Tagged("SimpleBox") + Tagged("Food"), 0u);
  GameController::SCORE = 37;
  prefs().SetInt(keys::Counter, 4);
  prefs().SetInt(keys::MagnetPower, 1);
  // These flags are static and belong to no world, so only an explicit reset in the game over can
  // clear them.
  UIManager::isSpower = UIManager::isMpower = true;
  gc().SetGameover();
  EXPECT_FALSE(UIManager::isSpower) << "no destroyer runs on into the next game";
  EXPECT_FALSE(UIManager::isMpower);
  EXPECT_EQ(GameController::gameState, State::GAMEOVER);
  EXPECT_EQ(Get(prefs(), keys::Counter), 5);
  EXPECT_EQ(gc().CurrentScore->text, "37");
  EXPECT_EQ(prefs().GetInt(keys::MagnetPower, -1), 0);
  EXPECT_EQ(prefs().GetInt(keys::NotLoad), 1);
  EXPECT_TRUE(gc().gameoverCanvas->activeSelf());
  EXPECT_EQ(gc().GAME_CG->alpha, 0);
  EXPECT_TRUE(snake().BodyParts.empty());
  // Destroyed objects leave at the frame's end, so the tags are counted one frame later. That is
  // still too early for the next snake, hence no "Snake" either; its 4 segments show up within the
  // next 0.15 s.
  Frame();
  for (const char* tag : {"Snake", "SimpleBox", "Bar", "Food", "Score", "Dpower", "Spower", "Speed", "Mpower"})
    EXPECT_EQ(Tagged(tag), 0u) << tag;
  EXPECT_EQ(snake().speed, 4);
  FramesFor(0.15f);
  EXPECT_EQ(segments(), 4u);  // the next snake waits behind the screen
  EXPECT_TRUE(snake().PartsAmountTextMesh) << "the length label outlives the old head";
  EXPECT_EQ(GameController::SCORE, 37);  // kept for a rematch
}

TEST_F(GameOverTest, NewBestIsStoredAsFloat) {
  StartGame();
  GameController::SCORE = 120;
  Frame();  // the score display raises the best
  gc().SetGameover();
  EXPECT_EQ(Get(prefs(), keys::BestScore), 120.0f);
  EXPECT_EQ(gc().HighScore->text, "120");
}

TEST_F(GameOverTest, AGameBelowTheStoredBestLeavesItAlone) {
  // Set before the start because start-up reads the stored best. Until the world exists, prefs()
  // is the fixture's own store, which Start() then hands over.
  prefs().SetFloat(keys::BestScore, 500.0f);
  StartGame();
  GameController::SCORE = 120;
  Frame();
  gc().SetGameover();
  EXPECT_EQ(Get(prefs(), keys::BestScore), 500.0f);
  EXPECT_EQ(GameController::BESTSCORE, 500);
  EXPECT_EQ(gc().HighScore->text, "500");
}

TEST_F(GameOverTest, CounterAtItsLargestStaysThere) {
  StartGame();
  // Adding 1 here would overflow a signed int, so the count has to stop at its maximum.
  prefs().SetInt(keys::Counter, INT_MAX);
  gc().SetGameover();
  EXPECT_EQ(Get(prefs(), keys::Counter), INT_MAX);
}

TEST_F(GameOverTest, RematchKeepsTheScoreAndPaysTheBoughtLength) {
  const struct {
    int stored;  // INT_MIN: not stored
    // The bought length is held between 4 and 10: 2 and -50 give 4, 9 stays 9, INT_MAX gives 10,
    // and a missing key gives 4.
    std::size_t segments;
  } cases[] = {{INT_MIN, 4}, {2, 4}, {9, 9}, {-50, 4}, {INT_MAX, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // The old world goes first, as prefs() prefers a live world's store. The fixture's own pointer
    // was moved into that world, so each case also needs a new store.
    world_.reset();
    prefs_ = std::make_unique<MemoryPrefsStore>();
    if (c.stored != INT_MIN) prefs().SetInt(keys::SnakeLength, c.stored);
    StartGame();
    GameController::SCORE = 25;
    gc().SetGameover();
    FramesFor(0.2f);
    gc().startGame();
    gc().startGame();  // a second press pays nothing more
    // 0.4 s after the press the rematch is still pending; 0.2 s more takes it past its 0.5 s
    // delay.
    FramesFor(0.4f);
    EXPECT_EQ(GameController::gameState, State::GAMEOVER);
    FramesFor(0.2f);
    EXPECT_EQ(GameController::gameState, State::GAME);
    EXPECT_EQ(GameController::SCORE, 25);
    EXPECT_EQ(segments(), c.segments);
    EXPECT_TRUE(gc().isReMatch);
    for (const auto& s : snake().BodyParts) EXPECT_TRUE(s->activeInHierarchy());
  }
}

// A second CONTINUE one frame after the first starts no second rematch: had it started its
// own delayed step, that step would come a frame after the rematch and, the game being over
// again by then, rematch that game with no press of its own.
TEST_F(GameOverTest, ASecondContinueAFrameLaterStartsNoSecondRematch) {
  prefs().SetInt(keys::SnakeLength, 9);
  StartGame();
  GameController::SCORE = 25;
  gc().SetGameover();
  FramesFor(0.2f);
  ClickNamed(control::kContinue);
  Frame();
  gc().startGame();  // CONTINUE again, a frame after the first
  int frames = 0;
  // Stops on the very first game frame, so the next game over comes before a stray second step
  // could fire. The cap of 60 frames, about 1 s, makes a rematch that never comes fail the check
  // below instead of looping forever.
  while (GameController::gameState != State::GAME && frames < 60) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(GameController::gameState, State::GAME) << "the rematch, 0.5 s after the first press";
  EXPECT_EQ(segments(), 9u) << "the length paid once";
  gc().SetGameover();  // over again in the rematch's first frame
  FramesFor(1);
  EXPECT_EQ(GameController::gameState, State::GAMEOVER) << "no rematch without a press";
  EXPECT_TRUE(gc().gameoverCanvas->activeSelf());
}

TEST_F(GameOverTest, RematchWindowClosesAfterFifteenUnpausedSeconds) {
  StartGame();
  gc().SetGameover();
  FramesFor(0.2f);
  gc().startGame();
  FramesFor(0.6f);
  ASSERT_TRUE(gc().isReMatch);
  snake().speed = 0;
  // About 10.1 s of the window are used after this. Counting the paused 10 s would pass 15 and
  // close it; the 5.2 s after resuming bring it to about 15.3.
  FramesFor(10);
  ClickNamed("Pause");
  FramesFor(10);  // paused time does not count
  EXPECT_TRUE(gc().isReMatch);
  ClickNamed("Resume");
  FramesFor(5.2f);
  EXPECT_FALSE(gc().isReMatch);
  EXPECT_EQ(gc().reMatchTime, 15);
}

TEST_F(GameOverTest, RestartInsideTheRematchDelayWins) {
  prefs().SetInt(keys::SnakeLength, 9);
  StartGame();
  GameController::SCORE = 40;
  gc().SetGameover();
  FramesFor(0.2f);
  gc().startGame();
  gc().SetGame1();
  // Outlasts the 0.5 s delay. Had the pending rematch still run, the score would be 40 and the
  // snake 9 long.
  FramesFor(0.6f);
  EXPECT_EQ(GameController::gameState, State::GAME);
  EXPECT_EQ(GameController::SCORE, 0);
  EXPECT_FALSE(gc().isReMatch);
  EXPECT_EQ(segments(), 4u);
}

TEST_F(GameOverTest, RestartStartsFromZero) {
  StartGame();
  GameController::SCORE = 40;
  FoodManager::isSpawnMegnet1 = true;
  gc().SetGameover();
  FramesFor(0.2f);
  ASSERT_TRUE(WatchVideo::_instance);
  // Any text other than "10" will do, so that the reset can be seen.
  WatchVideo::_instance->remainingTime->text = "7";
  gc().SetGame1();
  EXPECT_EQ(GameController::gameState, State::GAME);
  EXPECT_EQ(GameController::SCORE, 0);
  EXPECT_EQ(snake().speed, 4);
  EXPECT_FALSE(FoodManager::isSpawnMegnet1);
  EXPECT_EQ(WatchVideo::_instance->remainingTime->text, "10");
  EXPECT_FALSE(gc().gameoverCanvas->activeSelf());
  EXPECT_EQ(gc().GAME_CG->alpha, 1);
}

TEST_F(GameOverTest, NotNowGoesHomeOnlyAfterTheHomeControl) {
  StartGame();
  gc().SetGameover();
  // The home control was not used before this, so the same call restarts the game instead of going
  // to the menu.
  gc().notNowClickRating();
  EXPECT_EQ(GameController::gameState, State::GAME);  // a restart
}

TEST_F(GameOverTest, ReviveBringsANewSnakeAndKeepsTheField) {
  StartGame();
  GameController::SCORE = 12;
  for (const auto& s : snake().BodyParts) world().Destroy(*s);
  // Destroy leaves the entries in the list, so it is emptied by hand as for a dead snake. The 4
  // segments counted later are then all new, and a second revive would show as more.
  snake().BodyParts.clear();
  gc().OpenRevieveScreen();
  EXPECT_EQ(GameController::gameState, State::REVIVE);
  EXPECT_EQ(gc().reviveText->text, "Do You Want To Revive?");
  gc().CheckForRevive();
  gc().CheckForRevive();  // a second finished ad asks for nothing more
  Frame();
  EXPECT_EQ(GameController::gameState, State::REVIVE);
  FramesFor(0.15f);
  EXPECT_EQ(GameController::gameState, State::GAME);
  EXPECT_FALSE(gc().ReviveCanvas->activeSelf());
  EXPECT_EQ(segments(), 4u);
  EXPECT_EQ(GameController::SCORE, 12);
}

TEST_F(GameOverTest, FinishedAdsOutsideTheReviveOfferChangeNothing) {
  StartGame();
  const std::size_t before = segments();
  gc().CheckForRevive();  // e.g. an interstitial from a pause
  FramesFor(0.2f);
  EXPECT_EQ(segments(), before);
  EXPECT_EQ(GameController::gameState, State::GAME);

  gc().SetGameover();
  // Lets the next snake arrive first, so that a wrongly granted revive would add to its 4
  // segments.
  FramesFor(0.2f);
  gc().CheckForRevive();  // the interstitial of the game over
  FramesFor(0.2f);
  EXPECT_EQ(GameController::gameState, State::GAMEOVER);
  EXPECT_EQ(segments(), 4u);
}

TEST_F(GameOverTest, ReviveDeclinedInsideItsDelayStaysOver) {
  StartGame();
  for (const auto& s : snake().BodyParts) world().Destroy(*s);
  snake().BodyParts.clear();
  gc().OpenRevieveScreen();
  gc().CheckForRevive();
  // Both the revive and the game over have a new snake to bring after a delay; the game over must
  // cancel the revive's, or the state would return to GAME.
  gc().SetGameover();
  FramesFor(0.2f);
  EXPECT_EQ(GameController::gameState, State::GAMEOVER);
  EXPECT_TRUE(gc().gameoverCanvas->activeSelf());
  EXPECT_EQ(segments(), 4u);  // one new snake, not two
}

}  // namespace
}  // namespace sc::testing
