// A full-screen interruption: while the world is suspended for a foreground object (an ad
// card, as a phone's platform suspends the app under one), only that object runs; the
// game's clock, physics, frame routines, delayed calls, routine waits and sound stand still
// and go on exactly where they stood. Headless, on the fixed clock.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "game_fixture.h"
#include "menus/watch_video.h"
#include "platform/core/routine.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/media/audio.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "scenes/control_names.h"
#include "services/local_ad_service.h"

namespace sc::testing {
namespace {

// Counts its routines and the work it asked for.
class Ticker final : public ComponentOf<Ticker> {
 public:
  int starts = 0, updates = 0, lateUpdates = 0, calls = 0, presses = 0;
  std::vector<double> wokeAt;  // game time of each routine wake-up
  void Start() override { ++starts; }
  void Update() override { ++updates; }
  void LateUpdate() override { ++lateUpdates; }
  void Call() { ++calls; }
  void Press() { ++presses; }
  Routine Wait(float seconds) {
    co_await WaitForSeconds{seconds};
    wokeAt.push_back(world().time().time);
    co_await NextFrame{};
    wokeAt.push_back(world().time().time);
    co_await EndOfFrame{};
    wokeAt.push_back(world().time().time);
  }
  std::span<const NamedOp> Operations() const override {
    static constexpr NamedOp ops[] = {Op<&Ticker::Call>("Call"), Op<&Ticker::Press>("Press")};
    return ops;
  }
};

class PausingAudio final : public AudioBackend {
 public:
  std::vector<bool> pauses;  // each Pause call, in order
  int Play(const AudioClip&, float, bool) override { return 0; }
  void Stop(int) override {}
  bool IsPlaying(int) const override { return true; }
  void Pause(bool paused) override { pauses.push_back(paused); }
};

class SuspendTest : public WorldFixture {
 protected:
  void SetUp() override {
    auto audio = std::make_unique<PausingAudio>();
    audio_ = audio.get();
    WorldServices services;
    services.audio = std::move(audio);
    MakeWorld(std::move(services));
    world_->physics().gravity = {0, -10};
    GameObject& game = world_->CreateObject("Game");
    game_ = &game.AddComponent<Ticker>();
    auto& body = game.AddComponent<RigidBody2D>();
    body_ = &body;
    game.AddComponent<Collider2D>();
    // A card over the whole screen, with a control of its own.
    GameObject& card = world_->CreateObject("Card");
    card_ = &card.AddComponent<Ticker>();
    auto& button = card.AddComponent<UiButton>();
    button.target = Ref<Component>(card_);
    button.operation = "Press";
    button.size = {kCanvasWidth, kCanvasHeight};
    world_->SetButtonClickListener([this](const UiButton&) { ++clicks_; });
    Frame(10);
  }

  void Tap() {
    world_->input().Press({270, 480});
    Frame();
    world_->input().Release();
    Frame();
  }

  PausingAudio* audio_ = nullptr;
  Ticker* game_ = nullptr;
  Ticker* card_ = nullptr;
  RigidBody2D* body_ = nullptr;
  int clicks_ = 0;
};

TEST_F(SuspendTest, OnlyTheForegroundRunsAndEverythingElseGoesOnWhereItStood) {
  game_->Invoke("Call", 0.5f);
  game_->StartCoroutine(game_->Wait(0.5f));
  FramesFor(0.25);
  const double time = Now();
  const float smooth = world_->time().smoothDeltaTime;
  const float fall = body_->velocity().y;
  const Vec3 at = game_->gameObject().position();
  const int updates = game_->updates, lates = game_->lateUpdates, cardUpdates = card_->updates;
  ASSERT_LT(fall, 0);

  world_->Suspend(card_->gameObject());
  EXPECT_TRUE(world_->suspended());
  EXPECT_EQ(audio_->pauses, std::vector<bool>{true});
  // An object made under the suspension waits to start.
  auto& late = world_->CreateObject("Late").AddComponent<Ticker>();
  const std::int64_t frames = world_->time().frameCount;
  FramesFor(2.0);
  Tap();  // the foreground's control works; the game's click listener hears nothing
  EXPECT_EQ(card_->presses, 1);
  EXPECT_EQ(clicks_, 0);

  EXPECT_EQ(Now(), time);
  EXPECT_EQ(world_->time().deltaTime, 0);
  EXPECT_EQ(world_->time().unscaledDeltaTime, kDt) << "the foreground's step";
  EXPECT_EQ(world_->time().smoothDeltaTime, smooth);
  EXPECT_EQ(world_->time().frameCount, frames + 122) << "frames still count";
  EXPECT_EQ(game_->updates, updates);
  EXPECT_EQ(game_->lateUpdates, lates);
  EXPECT_EQ(card_->updates, cardUpdates + 122);
  EXPECT_EQ(late.starts, 0);
  EXPECT_EQ(game_->calls, 0) << "the delayed call's half second has not passed in game time";
  EXPECT_TRUE(game_->wokeAt.empty());
  EXPECT_EQ(body_->velocity().y, fall);
  EXPECT_EQ(game_->gameObject().position().y, at.y);

  world_->Resume();
  EXPECT_FALSE(world_->suspended());
  EXPECT_EQ(audio_->pauses, (std::vector<bool>{true, false}));
  Frame();
  EXPECT_EQ(late.starts, 1);
  EXPECT_EQ(game_->updates, updates + 1);
  EXPECT_DOUBLE_EQ(Now(), time + kDt);
  EXPECT_LT(game_->gameObject().position().y, at.y) << "the body falls on";
  // The waits count game time only: due 0.25 s after the resume, as if nothing had come between.
  FramesFor(0.25);
  Frame();
  EXPECT_EQ(game_->calls, 1);
  ASSERT_EQ(game_->wokeAt.size(), 3u);
  EXPECT_NEAR(game_->wokeAt[0], 0.5 + 10 * kDt, 1e-5);
  Tap();
  EXPECT_EQ(clicks_, 1);
}

TEST_F(SuspendTest, TheSuspensionEndsWithItsForegroundOrItsScene) {
  const struct {
    const char* name;
    bool destroy;  // else a scene load
  } cases[] = {{"foreground destroyed", true}, {"scene loaded", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    world_->SetSceneBuilder(0, [](World& w) { w.CreateObject("Next").AddComponent<Ticker>(); });
    world_->Suspend(card_->gameObject());
    Frame();
    const double time = Now();
    if (c.destroy) {
      world_->Destroy(card_->gameObject());
      const int updates = game_->updates;
      Frame();  // the foreground goes at this frame's end
      EXPECT_EQ(game_->updates, updates);
    } else {
      world_->LoadScene(0);
    }
    EXPECT_EQ(audio_->pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(world_->suspended());
    Frame();
    EXPECT_DOUBLE_EQ(Now(), time + kDt);
  }
}

// The game under the local ad stand-in, every ad filled and watched to the end, as with
// --ads fill: the game settings' ad timing.
class AdPauseTest : public GameFixture {
 protected:
  void Configure(WorldServices& services) override {
    const Settings s = DefaultSettings();
    LocalAdService::Config c;
    c.ids = s.ads.ids();
    c.readyDelay = s.ads.readyDelay;
    c.bannerDelay = s.ads.bannerDelay;
    c.cardLength = s.ads.cardLength;
    c.skipAfter = s.ads.skipAfter;
    c.mode = AdMode::Fill;
    auto ads = std::make_unique<LocalAdService>(c);
    ads_ = ads.get();
    services.ads = std::move(ads);
    auto audio = std::make_unique<PausingAudio>();
    audio_ = audio.get();
    services.audio = std::move(audio);
  }
  // Frames until the card on screen has gone (at most a minute).
  void FramesUntilTheCardHasGone() {
    for (int i = 0; i < 3600 && ads_->card(); ++i) Frame();
    ASSERT_EQ(ads_->card(), nullptr);
  }
  // The snake runs out in a game, the revive offer is declined: the game-over screen and
  // its interstitial come in the same frame.
  void DeclineTheRevive() {
    StartStillGame(4);
    FramesFor(3);  // every placement has loaded
    SetSegments(0);
    gc().OpenRevieveScreen();
    Frame();
    ClickNamed(control::kNoThanks);
    ASSERT_EQ(GameController::gameState, GameController::GameState::GAMEOVER);
  }
  WatchVideo& offer() { return *WatchVideo::_instance; }
  std::string rewardLabel() { return offer().rewardLabel->text; }

  LocalAdService* ads_ = nullptr;
  PausingAudio* audio_ = nullptr;
};

TEST_F(AdPauseTest, TheGameOverOfferStandsStillUnderTheInterstitial) {
  DeclineTheRevive();
  ASSERT_NE(ads_->card(), nullptr) << "the game over's interstitial";
  EXPECT_TRUE(world().suspended());
  EXPECT_EQ(audio_->pauses, std::vector<bool>{true}) << "the music stops under the card";
  const double time = Now();
  const float left = offer().timeToDisapear;
  const std::string label = rewardLabel();
  EXPECT_EQ(label, "+6 length");

  FramesUntilTheCardHasGone();
  EXPECT_EQ(audio_->pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(Now(), time);
  EXPECT_EQ(offer().timeToDisapear, left);
  EXPECT_EQ(rewardLabel(), label);

  // Taken at once, the offer pays its whole length after its own video.
  ClickNamed(control::kWatchVideo);
  EXPECT_EQ(Get(prefs(), keys::SnakeLength), 10);
  ASSERT_NE(ads_->card(), nullptr) << "the rewarded video";
  const double before = Now();
  FramesUntilTheCardHasGone();
  Frame();
  EXPECT_EQ(Now(), before + kDt);
  EXPECT_EQ(offer().rewardNoteText->text, "+6 length on CONTINUE");
  EXPECT_EQ(Get(prefs(), keys::SnakeLength), 10);
}

// Left alone after the card, the offer counts down as it would have without one: it goes
// 0.8 s + (10 - 5) / 0.5 s = 10.8 s of game time after the game over.
TEST_F(AdPauseTest, TheOfferRunsItsWholeTimeAfterTheCard) {
  DeclineTheRevive();
  FramesUntilTheCardHasGone();
  const double shownAt = Now();
  ASSERT_TRUE(offer().watchVideoBtn->activeSelf());
  while (offer().watchVideoBtn->activeSelf() && Now() < shownAt + 20) Frame();
  EXPECT_NEAR(Now() - shownAt, 10.8, 0.1);
}

}  // namespace
}  // namespace sc::testing
