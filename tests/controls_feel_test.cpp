// What a player touches: pressed looks, primary and secondary choices, the dim behind
// every modal panel, the video offer's label and its confirmed reward, ad cards without
// ids, the first game's steering hint, the new best and sharing the score; screenshots of
// a few of these moments are kept as test outputs (build/*/test-output/).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flow/conversions.h"
#include "flow/pref_keys.h"
#include "game_fixture.h"
#include "menus/watch_video.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/ui/ui.h"
#include "presentation/press_look.h"
#include "presentation/steer_hint.h"
#include "scenes/control_names.h"
#include "services/ad_controls.h"
#include "services/clipboard_share_sheet.h"

namespace sc::testing {
namespace {

namespace fs = std::filesystem;
using State = GameController::GameState;

class ControlsFeelTest : public GameFixture {
 protected:
  void Configure(WorldServices& services) override {
    const Settings s = DefaultSettings();
    LocalAdService::Config c;
    c.ids = s.ads.ids();
    c.readyDelay = 0.5f;
    c.bannerDelay = 0.5f;
    c.cardLength = 2;
    c.skipAfter = 1;
    c.fillChance = 1;
    c.mode = adMode;
    services.ads = std::make_unique<LocalAdService>(std::move(c));
    auto sheet = std::make_unique<ClipboardShareSheet>();
    sheet_ = sheet.get();
    services.external.Set(std::unique_ptr<ShareSheet>(std::move(sheet)));
  }

  void StartGame() {
    Start();
    FramesFor(0.2f);
    ClickNamed(control::kStart);
    ASSERT_EQ(GameController::gameState, State::GAME);
  }

  // The object named `name` under the root named `root`, active or not.
  GameObject* Part(std::string_view root, std::string_view name) {
    for (const auto& o : world().objects()) {
      if (o->name != name || o->isTemplate()) continue;
      const GameObject* top = o.get();
      while (top->parent()) top = top->parent();
      if (top->name == root) return o.get();
    }
    return nullptr;
  }

  // Every text a player can read under `root`.
  static void Texts(const GameObject& root, std::vector<std::string>& out) {
    if (auto* t = root.GetComponent<UiText>()) out.push_back(t->text);
    for (const GameObject* c : root.children()) Texts(*c, out);
  }

  void Screenshot(const std::string& name) {
    SdlRenderer renderer(world().screenWidth(), world().screenHeight(), world().assets());
    renderer.Draw(world());
    const fs::path dir = fs::path(SNAKE_BUILD_DIR) / "test-output";
    fs::create_directories(dir);
    EXPECT_TRUE(renderer.SaveScreenshot(dir / (name + ".png"))) << name;
  }

  // A game over with a score, so the end screen shows.
  void GameOverWith(std::int64_t score) {
    GameController::SCORE = score;
    Frame();
    gc().SetGameover();
    Frame();
  }

  AdMode adMode = AdMode::Fill;
  ClipboardShareSheet* sheet_ = nullptr;
};

// Each choice wears the style of its weight: the way on is primary, the way out secondary;
// and every control has a pressed look.
TEST_F(ControlsFeelTest, EveryChoiceIsPrimaryOrSecondary) {
  Start();
  const Settings s = DefaultSettings();
  const struct {
    const char* root;
    std::string_view name;
    bool primary;
  } cases[] = {
      {"Menu", control::kStart, true},
      {"Menu", "Quit No", true},
      {"Menu", "Quit Yes", false},
      {"Game Screen", control::kResume, true},
      {"Game Screen", "Home", false},
      {"Revive Canvas", control::kReviveButton, true},
      {"Revive Canvas", control::kNoThanks, false},
      {"Game Over Canvas", control::kContinue, true},
      {"Game Over Canvas", control::kRestart, false},
      {"Game Over Canvas", "Home", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " / " + std::string(c.name));
    GameObject* o = Part(c.root, c.name);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetComponent<UiImage>()->color, c.primary ? s.ui.button : s.ui.secondaryButton);
    const GameObject* label = o->FindChild(std::string(c.name) + " Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<UiText>()->color, c.primary ? s.ui.buttonText : s.ui.secondaryButtonText);
    EXPECT_NE(o->GetComponent<PressLook>(), nullptr);
  }
  EXPECT_NE(s.ui.button, s.ui.secondaryButton);
}

// Held down, a button shrinks and darkens; slid off it, or released, it is back at rest
// exactly, and a press that leaves the button clicks nothing.
TEST_F(ControlsFeelTest, AButtonShowsItsPressWhileHeldOverIt) {
  Start();
  FramesFor(0.2f);
  GameObject& start = *world().Find(control::kStart);
  auto& image = *start.GetComponent<UiImage>();
  const Color rest = image.color;
  float x, y, w, h;
  ASSERT_TRUE(UiSystem::ScreenRect(world(), start, start.GetComponent<UiButton>()->size, x, y, w, h));
  world().input().Press({x + w / 2, y + h / 2});
  Frame();
  EXPECT_TRUE(start.GetComponent<PressLook>()->shownPressed());
  EXPECT_LT(start.localScale.x, 1);
  EXPECT_LT(image.color.r + image.color.g + image.color.b, rest.r + rest.g + rest.b);
  world().input().Move({x + w / 2, y - 40});  // slid off the button
  Frame();
  EXPECT_FALSE(start.GetComponent<PressLook>()->shownPressed());
  EXPECT_EQ(start.localScale.x, 1);
  EXPECT_EQ(image.color, rest);
  world().input().Release();
  Frame();
  EXPECT_EQ(GameController::gameState, State::MENU) << "released off the button: no click";
}

// A look keeps the button it found; a copy of the button has a look of its own that follows
// the copy's button and changes the copy, never the original.
TEST_F(ControlsFeelTest, ACopiedButtonsLookFollowsTheCopy) {
  Start();
  Frame();
  GameObject& start = *world().Find(control::kStart);
  GameObject& copy = world().Instantiate(start, start.parent());
  auto* look = copy.GetComponent<PressLook>();
  ASSERT_NE(look, nullptr);
  copy.GetComponent<UiButton>()->pressed = true;
  look->Update();
  EXPECT_TRUE(look->shownPressed());
  EXPECT_LT(copy.localScale.x, 1);
  EXPECT_EQ(start.localScale.x, 1) << "the original stays at rest";
  EXPECT_FALSE(start.GetComponent<PressLook>()->shownPressed());
}

// Every modal panel lies on a dim that covers the whole window, below the panel's parts.
TEST_F(ControlsFeelTest, EveryModalPanelDimsTheFieldBehindIt) {
  adMode = AdMode::NoFill;  // no interstitial over the picture
  StartGame();
  FramesFor(3);
  ClickNamed("Pause");
  ASSERT_TRUE(gc().paused());
  Frame();
  Screenshot("pause_over_dimmed_field");
  for (const char* panel : {"Quit Panel", "Pause Indicator", "Revive Canvas", "Game Over Canvas"}) {
    SCOPED_TRACE(panel);
    GameObject* root = nullptr;
    for (const auto& o : world().objects())
      if (o->name == panel) root = o.get();
    ASSERT_NE(root, nullptr);
    ASSERT_FALSE(root->children().empty());
    const GameObject& dim = *root->children().front();
    EXPECT_EQ(dim.name, "Dim") << "drawn first, under the panel";
    const auto* image = dim.GetComponent<UiImage>();
    ASSERT_NE(image, nullptr);
    EXPECT_GE(image->size.x, kCanvasWidth * 4) << "wider than any window";
    EXPECT_GE(image->size.y, kCanvasHeight);
    EXPECT_GE(image->color.a, 0.5f) << "dark enough that the field's digits do not read through";
    EXPECT_TRUE(image->raycastTarget) << "nothing behind it can be pressed";
  }
}

// The game-over offer says what it gives, "+N length" with N the rematch's segments beyond
// a new game's; after its video, a note confirms the reward; the rematch brings it.
TEST_F(ControlsFeelTest, TheVideoOfferNamesItsRewardAndConfirmsItAfterTheVideo) {
  StartGame();
  FramesFor(1);
  GameOverWith(30);
  ASSERT_TRUE(gc().VideoButton->activeSelf());
  GameObject& label = *world().Find(control::kVideoReward);
  EXPECT_EQ(label.GetComponent<UiText>()->text, "+6 length");
  FramesFor(3);  // the countdown runs: the reward falls with it
  const std::string offered = label.GetComponent<UiText>()->text;
  EXPECT_EQ(offered, WatchVideo::RewardText(TruncateToInt32(WatchVideo::_instance->timeToDisapear), 4));
  EXPECT_NE(offered, "+6 length");
  EXPECT_EQ(world().Find(control::kRewardNote), nullptr) << "no confirmation before the video";
  ClickNamed(control::kWatchVideo);
  const int stored = prefs().GetInt(keys::SnakeLength);
  EXPECT_EQ(WatchVideo::RewardText(stored, 4), offered);
  FramesFor(0.5f);
  ASSERT_NE(static_cast<LocalAdService&>(world().ads()).card(), nullptr) << "the video plays";
  FramesFor(2.5f);
  GameObject* note = world().Find(control::kRewardNote);
  ASSERT_NE(note, nullptr) << "the reward is confirmed";
  std::vector<std::string> texts;
  Texts(*note, texts);
  EXPECT_EQ(texts, std::vector<std::string>{offered + " on CONTINUE"});
  EXPECT_FALSE(label.GetComponent<UiText>()->enabled) << "the note stands in the offer's place";
  Screenshot("game_over_reward_confirmed");
  ClickNamed(control::kContinue);
  FramesFor(1);
  EXPECT_EQ(static_cast<int>(snake().BodyParts.size()), stored);
}

// The reward text for the lengths the offer can store.
TEST_F(ControlsFeelTest, RewardTextCountsOnlyTheExtraSegments) {
  const struct {
    int stored, start;
    const char* text;
  } cases[] = {
      {10, 4, "+6 length"}, {5, 4, "+1 length"}, {4, 4, "+0 length"}, {2, 4, "+0 length"}, {10, 1, "+9 length"}};
  for (const auto& c : cases) EXPECT_EQ(WatchVideo::RewardText(c.stored, c.start), c.text) << c.stored;
}

// A player sees an ad card, its countdown and a close control, never the game's ids; nor
// on the banners.
TEST_F(ControlsFeelTest, AdCardsAndBannersShowNoIds) {
  StartGame();
  FramesFor(1);
  const Settings s = DefaultSettings();
  const std::vector<std::string> ids = {s.ads.placementId_Video, s.ads.placementId_RewardedVideo,
                                        s.ads.placementId_Banner, s.ads.gameId, s.ads.bannerUnitId};
  for (const std::string& placement : {s.ads.placementId_Video, s.ads.placementId_RewardedVideo}) {
    SCOPED_TRACE(placement);
    auto& ads = static_cast<LocalAdService&>(world().ads());
    FramesFor(1);
    ASSERT_TRUE(ads.isReady(placement));
    ads.show(placement);
    ASSERT_NE(ads.card(), nullptr);
    EXPECT_NE(ads.card()->FindChild(adcard::kCountdown), nullptr);
    EXPECT_NE(ads.card()->FindChild(adcard::kClose), nullptr);
    std::vector<std::string> texts;
    Texts(*ads.card(), texts);
    for (const char* banner : {"Ad Banner", "Second Banner"})
      if (GameObject* b = world().Find(banner)) Texts(*b, texts);
    for (const std::string& text : texts)
      for (const std::string& id : ids) EXPECT_EQ(text.find(id), std::string::npos) << "'" << text << "' shows " << id;
    FramesFor(3);  // the card runs out
    EXPECT_EQ(ads.card(), nullptr);
  }
}

// The hint shows in a game until the first drag, which is stored: a tap or a game without
// a drag keeps it for the next game; once dragged it never comes back.
TEST_F(ControlsFeelTest, TheSteeringHintShowsUntilTheFirstDragOnce) {
  const struct {
    const char* what;
    int storedBefore;
    float moveBy;  // pixels the held pointer moves; 0 is a tap
    bool shownFirst, storedAfter, shownNextGame;
  } cases[] = {
      {"new player, drags", 0, 60, true, true, false},
      {"new player, only taps", 0, 0, true, false, true},
      {"a drag was stored", 1, 60, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world_.reset();
    ResetClassWideState();
    prefs_ = std::make_unique<MemoryPrefsStore>();
    if (c.storedBefore) prefs_->SetInt(keys::SteerHintDone, c.storedBefore);
    adMode = AdMode::NoFill;  // no interstitial over the restart control
    StartGame();
    snake().speed = 0;
    FramesFor(0.3f);
    const auto hint = [&] { return world().Find(control::kSteerHint) != nullptr; };
    EXPECT_EQ(hint(), c.shownFirst);
    if (c.shownFirst) {
      GameObject& finger = *world().Find("Steer Hint Finger");
      const float x0 = finger.localPosition.x;
      FramesFor(0.3f);
      EXPECT_NE(finger.localPosition.x, x0) << "the finger moves";
      Screenshot("steer_hint");
    }
    world().input().Press({270, 700});
    Frame();
    world().input().Move({270 + c.moveBy, 700});
    Frame();
    world().input().Release();
    Frame();
    EXPECT_EQ(Get(prefs(), keys::SteerHintDone) == 1, c.storedAfter);
    EXPECT_EQ(hint(), c.shownFirst && !c.storedAfter);
    GameOverWith(0);
    EXPECT_FALSE(hint()) << "not over the game-over screen";
    ClickNamed(control::kRestart);
    FramesFor(1);
    ASSERT_EQ(GameController::gameState, State::GAME);
    EXPECT_EQ(hint(), c.shownNextGame);
  }
}

// "New best" shows when the game's score beats the best stored before it, and only then.
TEST_F(ControlsFeelTest, TheNewBestShowsOnlyWhenTheStoredBestIsBeaten) {
  const struct {
    float stored;
    std::int64_t score;
    bool shown;
  } cases[] = {{0, 0, false}, {0, 12, true}, {40, 41, true}, {40, 40, false}, {40, 12, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " vs " + std::to_string(c.score));
    world_.reset();
    ResetClassWideState();
    prefs_ = std::make_unique<MemoryPrefsStore>();
    prefs_->SetFloat(keys::BestScore, c.stored);
    adMode = AdMode::NoFill;
    StartGame();
    FramesFor(0.5f);
    GameOverWith(c.score);
    EXPECT_EQ(world().Find(control::kNewBest) != nullptr, c.shown);
    if (c.shown && c.stored > 0) {
      FramesFor(0.3f);
      EXPECT_GT(world().Find(control::kNewBest)->localScale.x, 1) << "it pulses";
      Screenshot("game_over_new_best");
    }
  }
}

// The game-over screen's share control shares this game's score, and says it was copied.
TEST_F(ControlsFeelTest, TheShareControlSharesTheScore) {
  adMode = AdMode::NoFill;
  StartGame();
  FramesFor(0.5f);
  GameOverWith(57);
  ClickNamed(control::kShareScore);
  EXPECT_EQ(sheet_->memoryClipboard().rfind("I got score 57. Beat me at https://", 0), 0u) << sheet_->memoryClipboard();
  EXPECT_NE(world().Find("Score Copied Note"), nullptr);
  FramesFor(2);
  EXPECT_EQ(world().Find("Score Copied Note"), nullptr);
}

// The revive offer over the dimmed field, kept as a picture.
TEST_F(ControlsFeelTest, ScreenshotOfTheReviveOffer) {
  StartGame();
  FramesFor(2);
  gc().OpenRevieveScreen();
  FramesFor(0.5f);
  ASSERT_EQ(GameController::gameState, State::REVIVE);
  Screenshot("revive_offer");
}

}  // namespace
}  // namespace sc::testing
