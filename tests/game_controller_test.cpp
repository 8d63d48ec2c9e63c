// The controller's start-up, states, back key, pause, home, quit and speed-up.
#include <cmath>
#include <limits>

#include "flow/conversions.h"
#include "flow/pref_keys.h"
#include "game_fixture.h"
#include "menus/ad_service_manager.h"
#include "menus/ui_manager.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;

class ControllerTest : public GameFixture {};

TEST_F(ControllerTest, FirstLaunchShowsTheMenuWithBestScoreZero) {
  Start();
  EXPECT_EQ(GameController::gameState, State::MENU);
  EXPECT_EQ(gc().MenuScoreText->text, "0");
  EXPECT_EQ(gc().BestScoreText->text, "0");
  EXPECT_FALSE(gc().PuaseText->activeSelf());
  EXPECT_FALSE(gc().quitPanel->activeSelf());
  EXPECT_FALSE(gc().pauseInGameBttn->activeSelf());
  EXPECT_FALSE(gc().gameoverCanvas->activeSelf());
  EXPECT_EQ(gc().MENU_CG->alpha, 1);
  EXPECT_EQ(gc().GAME_CG->alpha, 0);
  EXPECT_FALSE(gc().GAME_CG->blocksRaycasts);
  EXPECT_EQ(GameController::_gc, GameController::_instance);
}

TEST_F(ControllerTest, StartUpDeletesThePowerCountsOnly) {
  for (auto key : keys::PowerCounts) prefs().SetInt(key, 3);
  prefs().SetInt(keys::Dpower, 1);
  Start();
  for (auto key : keys::PowerCounts) EXPECT_FALSE(prefs().HasKey(key)) << key.name;
  EXPECT_EQ(Get(prefs(), keys::Dpower), 1);
  EXPECT_EQ(gc().Dpower->text, "0");
}

TEST_F(ControllerTest, StoredBestScoreIsTruncatedTowardZero) {
  const struct {
    float stored;
    const char* shown;
  } cases[] = {
      {0.0f, "0"},
      {1234.9f, "1234"},
      {-7.5f, "0"},  // truncates to -7, which the first frame's score display lifts to the score 0
      {16777216.0f, "16777216"},
      {16777217.0f, "16777216"},  // nearest float
      {3.0e38f, "9223372036854775807"},
  };
  for (const auto& c : cases) {
    world_.reset();
    prefs_ = std::make_unique<MemoryPrefsStore>();
    prefs().SetFloat(keys::BestScore, c.stored);
    Start();
    EXPECT_EQ(gc().MenuScoreText->text, c.shown) << c.stored;
    EXPECT_EQ(gc().BestScoreText->text, c.shown) << c.stored;
    EXPECT_EQ(std::to_string(GameController::BESTSCORE), c.shown);
  }
}

TEST(Conversions, NonFiniteAndHugeFloatsNeverReachAnUndefinedCast) {
  const struct {
    float in;
    std::int64_t out64;
    std::int32_t out32;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 0, 0},
      {std::numeric_limits<float>::infinity(), 0, 0},
      {-std::numeric_limits<float>::infinity(), 0, 0},
      {1e30f, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int32_t>::max()},
      {-1e30f, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int32_t>::min()},
      {-2.9f, -2, -2},
      {2147483648.0f, 2147483648LL, std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TruncateToInt64(c.in), c.out64) << c.in;
    EXPECT_EQ(TruncateToInt32(c.in), c.out32) << c.in;
  }
}

TEST_F(ControllerTest, StartControlEntersTheGame) {
  Start();
  GameController::SCORE = 42;
  UIManager::isGameoverAd = true;
  prefs().SetInt(keys::MagnetPowerCount, 2);
  gc().setMagnetTimer = 1;
  ClickNamed("Start");
  EXPECT_EQ(GameController::gameState, State::GAME);
  EXPECT_EQ(GameController::SCORE, 0);
  EXPECT_FALSE(UIManager::isGameoverAd);
  EXPECT_FALSE(prefs().HasKey(keys::MagnetPowerCount));
  EXPECT_EQ(gc().setMagnetTimer, gc().orignalTimer);
  EXPECT_TRUE(gc().pauseInGameBttn->activeSelf());
  EXPECT_TRUE(gc().scoreBG->activeSelf());
  EXPECT_EQ(gc().GAME_CG->alpha, 1);
  EXPECT_EQ(gc().MENU_CG->alpha, 0);
  // The menu no longer takes touches.
  EXPECT_FALSE(gc().MENU_CG->interactable);
}

// The back key, by state.
TEST_F(ControllerTest, BackKeyTable) {
  enum class Setup { MenuQuitClosed, MenuQuitOpen, Game, GamePaused, GameReviveOffer, Revive };
  const struct {
    Setup setup;
    State state;
    bool quitOpen, paused;
    int interstitials;
  } cases[] = {
      {Setup::MenuQuitClosed, State::MENU, true, false, 1},
      {Setup::MenuQuitOpen, State::MENU, false, false, 0},
      {Setup::Game, State::GAME, false, true, 1},
      {Setup::GamePaused, State::GAME, false, true, 0},
      {Setup::GameReviveOffer, State::GAMEOVER, false, false, 1},  // game over asks for one
      {Setup::Revive, State::REVIVE, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.setup));
    prefs_ = std::make_unique<MemoryPrefsStore>();
    Start();
    switch (c.setup) {
      case Setup::MenuQuitClosed:
        break;
      case Setup::MenuQuitOpen:
        gc().quitPanel->SetActive(true);
        break;
      case Setup::Game:
        gc().SetGame();
        break;
      case Setup::GamePaused:
        gc().SetGame();
        gc().gamePause();
        break;
      case Setup::GameReviveOffer:
        gc().SetGame();
        gc().ReviveCanvas->SetActive(true);
        break;
      case Setup::Revive:
        gc().SetGame();
        GameController::gameState = State::REVIVE;
        break;
    }
    // The fixture's ad service is not configured: nothing is ever ready, so each request
    // asks the interstitial placement once at once and then waits (0.1 s between asks).
    auto& ads = dynamic_cast<LocalAdService&>(world().ads());
    const int before = ads.readyChecks(gc().AdManager->placementId_Video);
    BackKey();
    EXPECT_EQ(GameController::gameState, c.state);
    EXPECT_EQ(gc().quitPanel->activeSelf(), c.quitOpen);
    EXPECT_EQ(gc().paused(), c.paused);
    EXPECT_EQ(ads.readyChecks(gc().AdManager->placementId_Video) - before, c.interstitials);
  }
}

TEST_F(ControllerTest, BackKeyOnGameOverReloadsTheScene) {
  Start();
  gc().SetGame();
  gc().SetGameover();
  const Ref<GameObject> old(&gc().gameObject());
  BackKey();
  Frame();            // the new scene starts
  EXPECT_FALSE(old);  // the old scene's controller is gone (a new one may reuse its address)
  EXPECT_TRUE(GameController::_instance);
  EXPECT_EQ(GameController::gameState, State::MENU);
}

TEST_F(ControllerTest, PauseAndResumeRestoreTheSpeed) {
  Start();
  gc().SetGame();
  snake().speed = 6.15f;  // speed-ups and a double-speed bonus included
  auto& ads = dynamic_cast<LocalAdService&>(world().ads());
  const int hides = ads.bannerHides();
  ClickNamed("Pause");
  EXPECT_TRUE(gc().paused());
  EXPECT_EQ(snake().speed, 0);
  EXPECT_EQ(ads.bannerHides() - hides, 1);
  EXPECT_FALSE(ads.bannerShown());
  // Pressing pause again while paused (the button stays under the indicator) keeps the
  // saved speed: the resumed snake must move again.
  gc().gamePause();
  const int bannerAsks = ads.readyChecks(gc().AdManager->placementId_Banner);
  ClickNamed("Resume");
  EXPECT_FALSE(gc().paused());
  EXPECT_EQ(snake().speed, 6.15f);
  EXPECT_EQ(ads.readyChecks(gc().AdManager->placementId_Banner) - bannerAsks, 1);  // the banner is asked for
}

TEST_F(ControllerTest, PauseFreezesTheControllersFrameStep) {
  Start();
  gc().SetGame();
  gc().gamePause();
  GameController::SCORE = 99;
  const float timer = gc().timer;
  FramesFor(1);
  EXPECT_EQ(gc().ScoreText->text, "0");
  EXPECT_EQ(gc().timer, timer);
  EXPECT_GT(gc().AvgTimeStep(), 0);  // the frame-time mean runs while paused
}

// The countdown runs on the menu too, where it never fires; the first game frame at or
// below 0 fires it and starts a whole new interval, the overshoot dropped.
TEST_F(ControllerTest, SpeedUpFiresAtZeroOrBelowOnlyInGameAndDropsTheOvershoot) {
  Settings s = DefaultSettings();
  s.controller.timer = 0.5f;
  Start(s);
  const float start = snake().speed;
  FramesFor(12);  // 12 s on the menu with a 0.5 s interval
  const float leftByTheMenu = gc().timer;
  EXPECT_LT(leftByTheMenu, 0);
  EXPECT_EQ(snake().speed, start);
  gc().SetGame();
  const struct {
    const char* name;
    float timer;  // before the game frame
    bool fires;
  } cases[] = {
      {"run out on the menu", leftByTheMenu, true},
      {"exactly zero", GameFixture::kDt, true},  // a sum of 1/60 steps is not exact: set by hand
      {"one frame short", 2 * GameFixture::kDt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gc().timer = c.timer;
    const float speed = snake().speed;
    Frame();
    if (c.fires) {
      EXPECT_FLOAT_EQ(snake().speed, speed + 0.05f);
      EXPECT_EQ(gc().timer, 0.5f);
      EXPECT_EQ(gc().timer, gc().oriTimer);
    } else {
      EXPECT_EQ(snake().speed, speed);
      EXPECT_EQ(gc().timer, c.timer - GameFixture::kDt);
    }
  }
}

TEST_F(ControllerTest, ScoreAboveBestUpdatesBothBestTextsInTheSameFrame) {
  prefs().SetFloat(keys::BestScore, 10);
  Start();
  gc().SetGame();
  GameController::SCORE = 11;
  Frame();
  EXPECT_EQ(gc().ScoreText->text, "11");
  EXPECT_EQ(gc().MenuScoreText->text, "11");
  EXPECT_EQ(gc().BestScoreText->text, "11");
  EXPECT_EQ(GameController::BESTSCORE, 11);
}

TEST_F(ControllerTest, HomeFromPauseReloadsWithTheStoredBest) {
  prefs().SetFloat(keys::BestScore, 10);
  Start();
  gc().SetGame();
  prefs().SetInt(keys::MagnetPower, 1);
  prefs().SetInt(keys::SpeedPowerCount, 1);
  GameController::SCORE = 50;
  Frame();
  ClickNamed("Pause");
  ClickNamed("Home");
  Frame();  // the reloaded scene starts
  EXPECT_EQ(GameController::gameState, State::MENU);
  EXPECT_EQ(gc().MenuScoreText->text, "10");  // the abandoned game's best is lost
  EXPECT_FALSE(gc().PuaseText->activeSelf());
  for (auto key : {keys::Dpower, keys::DestroyerPower, keys::MagnetPower})
    EXPECT_EQ(prefs().GetInt(key, -1), 0) << key.name;
  EXPECT_FALSE(prefs().HasKey(keys::SpeedPowerCount));  // written 0, then deleted by the new start-up
}

TEST_F(ControllerTest, QuitPanelYesQuitsAndNoCloses) {
  Start();
  BackKey();
  ASSERT_TRUE(gc().quitPanel->activeSelf());
  ClickNamed("Quit No");
  EXPECT_FALSE(gc().quitPanel->activeSelf());
  EXPECT_FALSE(world().quitRequested());
  BackKey();
  ClickNamed("Start");  // hidden behind the panel: must not start a game
  EXPECT_EQ(GameController::gameState, State::MENU);
  ClickNamed("Quit Yes");
  EXPECT_EQ(prefs().GetInt(keys::HomePressed, -1), 1);
  EXPECT_TRUE(world().quitRequested());
}

TEST_F(ControllerTest, FocusAndQuitAreStored) {
  Start();
  prefs().SetInt(keys::Counter, 5);
  world().NotifyFocus(false);
  EXPECT_EQ(prefs().GetInt(keys::HomePressed, -1), 1);
  world().NotifyFocus(true);
  EXPECT_EQ(prefs().GetInt(keys::HomePressed, -1), 0);
  world().NotifyQuit();
  EXPECT_EQ(prefs().GetInt(keys::Counter, -1), 0);
}

// Sent to the background (a hidden tab, a minimised window): a game in play pauses as the
// pause button does and stays paused on return; the menu and a revive offer are left as
// they are.
TEST_F(ControllerTest, GoingToTheBackgroundPausesOnlyAGameInPlay) {
  Start();
  world().NotifyPause(true);
  EXPECT_FALSE(gc().paused());
  EXPECT_EQ(GameController::gameState, State::MENU);
  gc().SetGame();
  snake().speed = 5.5f;
  world().NotifyPause(true);
  EXPECT_TRUE(gc().paused());
  EXPECT_EQ(snake().speed, 0);
  world().NotifyPause(true);  // hidden twice: the speed to resume with is kept
  world().NotifyPause(false);
  EXPECT_TRUE(gc().paused());
  ClickNamed("Resume");
  EXPECT_EQ(snake().speed, 5.5f);
  gc().ReviveCanvas->SetActive(true);
  world().NotifyPause(true);
  EXPECT_FALSE(gc().paused());
}

TEST_F(ControllerTest, EmptyInventoryFillsEveryDisplayAndLocksItsButton) {
  Start();
  gc().SetGame();
  prefs().SetInt(keys::MagnetPowerCount, 1);
  Frame();
  auto button = [](const Ref<GameObject>& display) { return display->child(0)->GetComponent<UiButton>(); };
  EXPECT_TRUE(button(gc().MagnetPowerSliderImge)->interactable);
  EXPECT_EQ(gc().MPower->text, "1");
  for (const auto* d : {&gc().ShieldPowerSliderImge, &gc().ScorePowerSliderImge, &gc().SpeedPowerSliderImage,
                        &gc().DistroyerPowerSliderImge}) {
    EXPECT_FALSE(button(*d)->interactable);
    EXPECT_EQ((*d)->GetComponent<UiImage>()->fillAmount, 1);
  }
}

}  // namespace
}  // namespace sc::testing
