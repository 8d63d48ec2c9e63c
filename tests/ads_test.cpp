// The ad manager's requests and callbacks and the local ad stand-in. Headless, on the fixed
// clock.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "flow/game_controller.h"
#include "menus/ad_service_manager.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/services/ad_service.h"
#include "platform/ui/ui.h"
#include "scenes/game_scene.h"
#include "scenes/settings.h"
#include "services/local_ad_service.h"
#include "world_fixture.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;

Settings GameSettings() { return LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json"); }

// The order matters: the placeholder game id used on the desktop, the Android and iOS ids, then
// the video, rewarded and banner placements. All six differ, so a mix-up shows, and the tests
// repeat these literals.
AdIds TestIds() { return {"7000001", "7000002", "7000003", "vidvid", "rewardedVideo", "banban"}; }

// An ad service driven by the test: readiness and states are set by hand, and every call
// the manager makes is written down with the game time it came at.
class ScriptedAds : public AdService {
 public:
  struct Call {
    double time;
    std::string what;
  };
  AdIds adIds = TestIds();
  std::map<std::string, bool> ready;
  // Kept apart from `ready`, so a test can make a placement say it is ready while its state says
  // otherwise.
  std::map<std::string, PlacementState> states;  // the state when asked; Ready when not set
  std::vector<Call> calls;
  // Borrowed pointers that are not taken out again: Finish may be called only while every listener
  // registered here is alive.
  std::vector<AdServiceListener*> listeners;
  std::string initGameId;
  // Empty until initialize is called, so a check against false also fails when the call never
  // came.
  std::optional<bool> initTestMode;
  World* world = nullptr;

  void attach(World& w) override { world = &w; }
  const AdIds& ids() const override { return adIds; }
  void addListener(AdServiceListener& l) override { listeners.push_back(&l); }
  void initialize(const std::string& gameId, bool testMode) override {
    initGameId = gameId;
    initTestMode = testMode;
  }
  // Each ask is logged, which lets a test count the polls and read their times. A placement the
  // test never set is inserted as false, so it counts as not ready.
  bool isReady(const std::string& p) override {
    Log("isReady " + p);
    return ready[p];
  }
  PlacementState placementState(const std::string& p) override {
    Log("state " + p);
    auto it = states.find(p);
    return it == states.end() ? PlacementState::Ready : it->second;
  }
  void show(const std::string& p) override { Log("show " + p); }
  void setBannerPosition(BannerPosition pos) override {
    Log(pos == BannerPosition::BottomCenter ? "position bottom centre" : "position other");
  }
  void showBanner(const std::string& p) override { Log("showBanner " + p); }
  void hideBanner() override { Log("hideBanner"); }

  // Plays the service's part at the end of an ad: the listeners are called directly, so their
  // immediate effects can be checked on the next line.
  void Finish(const std::string& p, ShowResult r) {
    for (auto* l : listeners) l->OnAdsDidFinish(p, r);
  }
  // The match is on the whole entry, verb and placement together, as in "show vidvid".
  std::vector<double> TimesOf(const std::string& what) const {
    std::vector<double> out;
    for (const auto& c : calls)
      if (c.what == what) out.push_back(c.time);
    return out;
  }
  // Leaves out the polls: rfind with start 0 can match only at the beginning, so this drops
  // entries that begin with "isReady". What remains is the order of the calls that do something,
  // plus the state questions.
  std::vector<std::string> Whats() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.what.rfind("isReady", 0) != 0) out.push_back(c.what);
    return out;
  }

 private:
  // Calls that come before attach have no world to take the time from and are stamped -1.
  void Log(std::string what) { calls.push_back({world ? world->time().time : -1, std::move(what)}); }
};

// A world with an ad service of the test's choosing and, on request, the whole game scene.
class AdsTest : public WorldFixture {
 protected:
  // The world takes ownership of the service. The manager comes either from the built game scene
  // or alone on a bare object, and one frame runs before the test goes on, so tests look at it
  // after its start-up.
  void Make(std::unique_ptr<AdService> ads, bool gameScene) {
    WorldServices services;
    services.assets = GameAssets();
    services.ads = std::move(ads);
    MakeWorld(std::move(services));
    if (gameScene) {
      RegisterScenes(*world_, GameSettings());
      world_->LoadScene(kGameScene);
      manager_ = world_->FindObjectOfType<AdServiceManager>();
    } else {
      manager_ = &world_->CreateObject("Ad Service Manager").AddComponent<AdServiceManager>();
    }
    Frame();
  }
  ScriptedAds& MakeScripted(bool gameScene = false) {
    // The reference is taken before the pointer moves into the world. Moving a unique_ptr leaves
    // the object where it is, so the reference holds until that world is replaced.
    auto ads = std::make_unique<ScriptedAds>();
    ScriptedAds& ref = *ads;
    Make(std::move(ads), gameScene);
    return ref;
  }
  AdServiceManager& manager() { return *manager_; }
  // Belongs to the current world. Loading another scene does not refresh it, so a test that does
  // so has to look the manager up again.
  AdServiceManager* manager_ = nullptr;
};

// ---- the manager ---------------------------------------------------------------------

TEST_F(AdsTest, StartUpRegistersAndInitialisesWithThePlaceholderIdOnTheDesktop) {
  ScriptedAds& ads = MakeScripted();
  ASSERT_EQ(CurrentPlatform(), RuntimePlatform::Desktop);
  EXPECT_EQ(manager().gameIdForAndroid, "7000002");
  EXPECT_EQ(manager().gameIdForIOS, "7000003");
  EXPECT_EQ(manager().placementId_Video, "vidvid");
  EXPECT_EQ(manager().placementId_RewardedVideo, "rewardedVideo");
  EXPECT_EQ(manager().placementId_Banner, "banban");
  EXPECT_EQ(manager().currentType, ADType::none);
  ASSERT_EQ(ads.listeners.size(), 1u);
  // The cast gives the address of the listener base inside the manager, which is what addListener
  // stored and need not equal the manager's own address.
  EXPECT_EQ(ads.listeners[0], static_cast<AdServiceListener*>(&manager()));
  EXPECT_EQ(ads.initGameId, "7000001");
  EXPECT_EQ(ads.initTestMode, false);
}

// With no backend installed the world has no ads at all: the game scene still runs, nothing
// is ever ready, and a show anyway adds nothing to the scene.
TEST_F(AdsTest, WithoutAnAdBackendNothingIsEverReadyAndTheSceneRuns) {
  Make(nullptr, true);
  ASSERT_NE(manager_, nullptr);
  // A null service handed to the world is replaced by a NullAdService, so callers of ads() need no
  // null check of their own.
  EXPECT_NE(dynamic_cast<NullAdService*>(&world_->ads()), nullptr);
  FramesFor(5);
  EXPECT_FALSE(manager_->isRewardVideoAvailable());
  EXPECT_EQ(world_->ads().placementState("anything"), PlacementState::NotAvailable);
  // Counted before the two show calls, so a card or banner object made by either of them would
  // change the number after the next frame.
  const std::size_t before = world_->objectCount();
  world_->ads().show("anything");
  world_->ads().showBanner("anything");
  Frame();
  EXPECT_EQ(world_->objectCount(), before);
}

TEST_F(AdsTest, RequestsAskAgainUntilTheirPlacementIsReadyThenShowOnce) {
  // Each row gives a request, the placement it polls, the pause between polls and the calls
  // expected once it is ready. The two full-screen requests ask for the state before showing; the
  // banner sets its position instead.
  const struct {
    const char* name;
    void (*request)(AdServiceManager&);
    const char* placement;
    double interval;
    std::vector<std::string> afterReady;
  } cases[] = {
      {"interstitial",
       [](AdServiceManager& m) { m.ShowInterstitial(); },
       "vidvid",
       0.1,
       {"state vidvid", "show vidvid"}},
      {"rewarded",
       [](AdServiceManager& m) { m.ShowRewardedVideoAd(ADType::REWARDED); },
       "rewardedVideo",
       0.1,
       {"state rewardedVideo", "show rewardedVideo"}},
      {"banner",
       [](AdServiceManager& m) { m.ShowBannerAd(); },
       "banban",
       0.5,
       {"position bottom centre", "showBanner banban"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAds& ads = MakeScripted();
    const double t0 = Now();
    c.request(manager());
    FramesFor(2.0);
    const auto asks = ads.TimesOf(std::string("isReady ") + c.placement);
    // The first ask comes within the request itself, hence the extra one: 2.0 / 0.1 gives 20 + 1 =
    // 21 asks, and for the banner 2.0 / 0.5 gives 4 + 1 = 5. Rounding keeps a quotient just below
    // a whole number from losing an ask.
    ASSERT_EQ(asks.size(), static_cast<std::size_t>(std::lround(2.0 / c.interval)) + 1);
    for (std::size_t i = 0; i < asks.size(); ++i) EXPECT_NEAR(asks[i], t0 + c.interval * static_cast<double>(i), 1e-4);
    EXPECT_TRUE(ads.Whats().empty());  // nothing shown while not ready

    ads.ready[c.placement] = true;
    // One second is longer than either pause, so the next poll falls inside it and finds the
    // placement ready. Exactly one more ask may follow; a second would mean that the routine went
    // on after showing.
    FramesFor(1.0);
    EXPECT_EQ(ads.Whats(), c.afterReady);
    EXPECT_EQ(ads.TimesOf(std::string("isReady ") + c.placement).size(), asks.size() + 1);  // the routine ended
    EXPECT_EQ(world_->runningRoutines(), 0u);
  }
}

TEST_F(AdsTest, AReadyPlacementThatIsNotInTheReadyStateDropsTheRequest) {
  // isReady says yes in all rows and only the state differs, so the state alone decides. A dropped
  // request must also leave currentType at none, since no ad is running that a callback could
  // belong to.
  const struct {
    PlacementState state;
    bool shown;
  } cases[] = {
      {PlacementState::Ready, true},    {PlacementState::NotAvailable, false}, {PlacementState::Disabled, false},
      {PlacementState::Waiting, false}, {PlacementState::NoFill, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PlacementStateName(c.state));
    ScriptedAds& ads = MakeScripted();
    ads.ready["rewardedVideo"] = true;
    ads.states["rewardedVideo"] = c.state;
    manager().ShowRewardedVideoAd(ADType::REWARDED);  // ready at once: shown or dropped within the call
    EXPECT_EQ(!ads.TimesOf("show rewardedVideo").empty(), c.shown);
    EXPECT_EQ(manager().currentType, c.shown ? ADType::REWARDED : ADType::none);
    FramesFor(1.0);
    EXPECT_LE(ads.TimesOf("show rewardedVideo").size(), 1u);  // dropped for good, not retried
  }
}

TEST_F(AdsTest, TwoWaitingRequestsEachShowTheirAd) {
  ScriptedAds& ads = MakeScripted();
  manager().ShowBannerAd();
  // The offset keeps the two polls apart: the first request asks at 0, 0.5 and 1.0 s, the second
  // at 0.25, 0.75 and 1.25 s. With the banner ready after 1.25 s, they show it at 1.5 and 1.75 s,
  // both inside the 0.6 s that follow.
  FramesFor(0.25);
  manager().ShowBannerAd();
  FramesFor(1.0);
  EXPECT_TRUE(ads.Whats().empty());
  ads.ready["banban"] = true;
  FramesFor(0.6);
  EXPECT_EQ(ads.Whats(), (std::vector<std::string>{"position bottom centre", "showBanner banban",
                                                   "position bottom centre", "showBanner banban"}));

  manager().ShowInterstitial();
  manager().ShowInterstitial();
  ads.ready["vidvid"] = false;
  // Both requests asked once within their calls and were told no. From here they poll every 0.1 s,
  // so 0.2 s after the placement turns ready both have shown; the second request neither replaces
  // the first nor joins it.
  FramesFor(0.5);
  ads.ready["vidvid"] = true;
  FramesFor(0.2);
  EXPECT_EQ(ads.TimesOf("show vidvid").size(), 2u);
}

TEST_F(AdsTest, HidingTheBannerDoesNotStopARequestThatStillWaits) {
  ScriptedAds& ads = MakeScripted();
  manager().ShowBannerAd();
  FramesFor(0.3);
  manager().HideBannerAd();  // a pause
  EXPECT_EQ(ads.Whats(), std::vector<std::string>{"hideBanner"});
  FramesFor(1.0);
  // The request asks at 0, 0.5, 1.0 and 1.5 s. The placement turns ready at 1.3 s, after the hide
  // at 0.3 s, so the ask at 1.5 s shows the banner inside the next half second.
  ads.ready["banban"] = true;
  FramesFor(0.5);
  EXPECT_EQ(ads.Whats(), (std::vector<std::string>{"hideBanner", "position bottom centre", "showBanner banban"}));
}

TEST_F(AdsTest, IsRewardVideoAvailableAsksTheRewardedPlacement) {
  ScriptedAds& ads = MakeScripted();
  EXPECT_FALSE(manager().isRewardVideoAvailable());
  ads.ready["rewardedVideo"] = true;
  EXPECT_TRUE(manager().isRewardVideoAvailable());
  ads.ready["rewardedVideo"] = false;
  // A ready interstitial must not be taken for a rewarded ad, so only the other placement is ready
  // here.
  ads.ready["vidvid"] = true;
  EXPECT_FALSE(manager().isRewardVideoAvailable());
}

TEST_F(AdsTest, InstanceFindsTheManagerOfTheLoadedScene) {
  MakeScripted(true);
  // Clears the stored handle so that Instance has to find the manager itself; the check below then
  // sees that it stored what it found.
  AdServiceManager::_Instance.reset();
  AdServiceManager* first = AdServiceManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, manager_);
  EXPECT_EQ(AdServiceManager::_Instance.get(), first);

  // A handle instead of the raw pointer, because the manager goes with its scene: the handle turns
  // empty, while `first` must not be followed after the load.
  const Ref<AdServiceManager> old(first);
  world_->LoadScene(kGameScene);  // between frames: at once
  Frame();
  EXPECT_FALSE(old);
  AdServiceManager* second = AdServiceManager::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second, world_->FindObjectOfType<AdServiceManager>());

  // No scene holds a manager once the world has gone: nothing dangles.
  world_.reset();
  EXPECT_EQ(AdServiceManager::Instance(), nullptr);
}

// Finished, skipped and failed, through the game: only a finished ad brings the snake back.
TEST_F(AdsTest, OnlyAFinishedAdRevivesTheSnake) {
  // The result decides, not the placement. Skipped and failed ads keep both the revive screen and
  // the REWARDED kind; a finished one clears the kind and leads back to GAME.
  const struct {
    ShowResult result;
    const char* placement;
    State after;
    ADType type;
  } cases[] = {
      {ShowResult::Finished, "rewardedVideo", State::GAME, ADType::none},
      {ShowResult::Skipped, "rewardedVideo", State::REVIVE, ADType::REWARDED},
      {ShowResult::Failed, "rewardedVideo", State::REVIVE, ADType::REWARDED},
      {ShowResult::Finished, "vidvid", State::GAME, ADType::none},  // an interstitial counts too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ShowResultName(c.result)) + " " + c.placement);
    ScriptedAds& ads = MakeScripted(true);
    GameController& gc = *GameController::_instance;
    ASSERT_EQ(gc.AdManager.get(), manager_);
    gc.SetGame();
    Frame();
    gc.OpenRevieveScreen();
    // Has to come before ShowReviveAd: the first ask happens inside that call, and the check right
    // after it expects the ad to be shown already.
    ads.ready["rewardedVideo"] = true;
    gc.ShowReviveAd();
    ASSERT_EQ(ads.TimesOf("show rewardedVideo").size(), 1u);
    EXPECT_EQ(manager().currentType, ADType::REWARDED);

    ads.Finish(c.placement, c.result);
    EXPECT_EQ(manager().currentType, c.type);
    // The kind changes inside the callback, but the game state follows later. At 0.05 s every row
    // is still in REVIVE; at 0.15 s the 0.1 s have passed, so the finished rows are in GAME.
    FramesFor(0.05);
    EXPECT_EQ(GameController::gameState, State::REVIVE);  // a revive takes 0.1 s
    FramesFor(0.1);
    EXPECT_EQ(GameController::gameState, c.after);
    EXPECT_EQ(gc.ReviveCanvas->activeSelf(), c.after == State::REVIVE);
  }
}

TEST_F(AdsTest, AFinishedAdWithoutAControllerOnlyResetsTheRequestKind) {
  ScriptedAds& ads = MakeScripted();
  // The handle is static and shared with tests that load the game scene, so this makes sure none
  // of their controllers is left before the callback is tried without one.
  ASSERT_FALSE(GameController::_instance);
  manager().currentType = ADType::REWARDED;
  ads.Finish("rewardedVideo", ShowResult::Finished);
  EXPECT_EQ(manager().currentType, ADType::none);
}

// ---- the local stand-in --------------------------------------------------------------

// Writes down every callback with the game time and the frame it came in.
class Recorder : public ComponentOf<Recorder>, public AdServiceListener {
 public:
  // The frame is kept beside the time because the game's time stands still under a card: only the
  // frame number can tell how long an ad lasted.
  struct Finish {
    std::string placement;
    ShowResult result;
    double time;
    std::int64_t frame;
  };
  std::vector<Finish> finished;
  std::vector<std::string> errors, started, readies;

  void OnAdsReady(const std::string& p) override { readies.push_back(p); }
  void OnAdsDidError(const std::string& m) override { errors.push_back(m); }
  void OnAdsDidStart(const std::string& p) override { started.push_back(p); }
  void OnAdsDidFinish(const std::string& p, ShowResult r) override {
    finished.push_back({p, r, world().time().time, world().time().frameCount});
  }
};

// A game control under the ad card.
class PressCounter : public ComponentOf<PressCounter> {
 public:
  int presses = 0;
  void Press() { ++presses; }
  // The button names its operation as text, and this table is where "Press" is matched to the
  // method. It is static because the returned span only points at it and must stay valid after the
  // call.
  std::span<const NamedOp> Operations() const override {
    static constexpr NamedOp ops[] = {Op<&PressCounter::Press>("Press")};
    return ops;
  }
};

class LocalAdsTest : public WorldFixture {
 protected:
  // Full-screen ads load after 1 s, the banner after 0.5 s, and a card runs 3 s. With a fill
  // chance of 1 and a fail chance of 0, the Chance mode also plays through, so each test changes
  // just the value it is about.
  static LocalAdService::Config Config(AdMode mode) {
    LocalAdService::Config c;
    c.ids = TestIds();
    c.readyDelay = 1;
    c.bannerDelay = 0.5f;
    c.cardLength = 3;
    c.skipAfter = 1;
    c.fillChance = 1;
    c.failChance = 0;
    c.mode = mode;
    return c;
  }
  // Can be called repeatedly in one test: the old world goes first, and ads_ and recorder_ then
  // point into the new one, which owns both. The listener is added before initialize so that
  // callbacks from that call would be recorded too.
  void Make(LocalAdService::Config config, bool initialise = true, std::uint64_t seed = 1) {
    world_.reset();
    auto ads = std::make_unique<LocalAdService>(std::move(config));
    ads_ = ads.get();
    WorldServices services;
    services.ads = std::move(ads);
    services.seed = seed;
    MakeWorld(std::move(services));
    recorder_ = &world_->CreateObject("Listener").AddComponent<Recorder>();
    ads_->addListener(*recorder_);
    if (initialise) ads_->initialize("7000001", false);
  }
  // Presses and releases over a UI object (two frames).
  void Click(const GameObject& object, Vec2 size) {
    // Presses the middle of the object's screen rectangle, with a frame after the press and
    // another after the release. A failed ASSERT leaves only this helper; the calling test carries
    // on.
    float x, y, w, h;
    ASSERT_TRUE(UiSystem::ScreenRect(*world_, object, size, x, y, w, h));
    world_->input().Press({x + w / 2, y + h / 2});
    Frame();
    world_->input().Release();
    Frame();
  }
  // Null stands for two cases, no card at all or a card without that part, so tests that care
  // check the card separately.
  GameObject* CardPart(std::string_view name) const {
    GameObject* card = ads_->card();
    return card ? card->FindChild(name) : nullptr;
  }

  LocalAdService* ads_ = nullptr;
  Recorder* recorder_ = nullptr;
};

TEST_F(LocalAdsTest, ForcedModes) {
  const struct {
    AdMode mode;
    PlacementState loaded;
    std::optional<ShowResult> result;
    // With the card length of 3 and skipAfter of 1, a filled ad ends after 3 s and a forced skip
    // after 1 s, while a forced failure needs a single frame.
    double endsAfter;  // frames' seconds from the show, its own frame included; the game's time stands
  } cases[] = {
      {AdMode::Fill, PlacementState::Ready, ShowResult::Finished, 3.0},
      {AdMode::NoFill, PlacementState::NoFill, std::nullopt, 0},
      {AdMode::Fail, PlacementState::Ready, ShowResult::Failed, kDt},  // on the card's first frame
      {AdMode::Skip, PlacementState::Ready, ShowResult::Skipped, 1.0},
  };
  for (const auto& c : cases)
    for (const char* placement : {"vidvid", "rewardedVideo"}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + placement);
      Make(Config(c.mode));
      EXPECT_FALSE(ads_->isReady(placement));
      EXPECT_EQ(ads_->placementState(placement), PlacementState::Waiting);
      FramesFor(1.0);
      EXPECT_EQ(ads_->placementState(placement), c.loaded);
      FramesFor(30);
      EXPECT_EQ(ads_->placementState(placement), c.loaded);  // a forced no-fill never fills
      if (!c.result) {
        EXPECT_FALSE(ads_->isReady(placement));
        continue;
      }
      ASSERT_TRUE(ads_->isReady(placement));
      const double shownAt = Now();
      // Taken before the show and between frames, where the count already has the number the next
      // frame will run under.
      const std::int64_t shownIn = world_->time().frameCount;
      ads_->show(placement);
      EXPECT_TRUE(recorder_->finished.empty());  // never from inside the show
      ASSERT_NE(ads_->card(), nullptr);
      EXPECT_NE(CardPart("Ad Close"), nullptr);
      EXPECT_NE(CardPart("Ad Countdown"), nullptr);
      EXPECT_EQ(CardPart("Ad Skip") != nullptr, std::string(placement) == "vidvid");
      EXPECT_FALSE(ads_->isReady(placement));
      // Long enough for the ad to end and the placement to load again: the slowest row needs 3 s
      // of card and 1 s of loading, 4 s in all.
      FramesFor(6);
      ASSERT_EQ(recorder_->finished.size(), 1u);
      EXPECT_EQ(recorder_->finished[0].placement, placement);
      EXPECT_EQ(recorder_->finished[0].result, *c.result);
      // Adding one counts the frame of the callback itself. A failure in the first frame after the
      // show has frame == shownIn, which gives 1 * kDt; a filled ad gives 3.0.
      EXPECT_NEAR(static_cast<double>(recorder_->finished[0].frame + 1 - shownIn) * kDt, c.endsAfter, 1e-3);
      EXPECT_EQ(recorder_->finished[0].time, shownAt) << "the game's time stood under the card";
      EXPECT_EQ(ads_->card(), nullptr);
      EXPECT_EQ(world_->Find("Ad Card"), nullptr);
      // Loads again after the delay from the end of the ad.
      EXPECT_TRUE(ads_->isReady(placement));
      EXPECT_EQ(ads_->shows(placement), 1);
    }
}

TEST_F(LocalAdsTest, TheCountdownShowsTheWholeSecondsLeft) {
  Make(Config(AdMode::Fill));
  FramesFor(1.0);
  ads_->show("rewardedVideo");
  // The same text component is read throughout, so the card has to update it in place. The seconds
  // are rounded up: 3.0 and 2.5 left both read 3, 1.5 reads 2 and 0.5 reads 1.
  const UiText* countdown = CardPart("Ad Countdown")->GetComponent<UiText>();
  EXPECT_EQ(countdown->text, "3");
  FramesFor(0.5);
  EXPECT_EQ(countdown->text, "3");
  FramesFor(1.0);
  EXPECT_EQ(countdown->text, "2");
  FramesFor(1.0);
  EXPECT_EQ(countdown->text, "1");
}

TEST_F(LocalAdsTest, OneFullScreenAdAtATime) {
  Make(Config(AdMode::Fill));
  FramesFor(1.0);
  ASSERT_TRUE(ads_->isReady("vidvid"));
  ASSERT_TRUE(ads_->isReady("rewardedVideo"));
  ads_->show("vidvid");
  // The rewarded ad is loaded, as the check above shows, yet it reports Waiting as long as another
  // card is up.
  EXPECT_FALSE(ads_->isReady("rewardedVideo"));
  EXPECT_EQ(ads_->placementState("rewardedVideo"), PlacementState::Waiting);
  // Shown anyway: no second card, and the failure reaches the game once it goes on again.
  ads_->show("rewardedVideo");
  Frame();
  EXPECT_TRUE(recorder_->finished.empty());
  EXPECT_NE(ads_->card(), nullptr);
  // The first ad needs 3 s in all and one frame has already run, so it ends in here. The frame
  // after it leaves time for the held-back failure, which must arrive second.
  FramesFor(3.0);
  Frame();
  ASSERT_EQ(recorder_->finished.size(), 2u);
  EXPECT_EQ(recorder_->finished[0].result, ShowResult::Finished);
  EXPECT_EQ(recorder_->finished[1].placement, "rewardedVideo");
  EXPECT_EQ(recorder_->finished[1].result, ShowResult::Failed);
  // The refused show did not use up the loaded ad, so the placement is ready again as soon as the
  // card has gone.
  EXPECT_TRUE(ads_->isReady("rewardedVideo"));
}

TEST_F(LocalAdsTest, ShowingWhatIsNotReadyFailsOnTheNextFrame) {
  const struct {
    const char* placement;
    bool initialise;
  } cases[] = {{"vidvid", true}, {"nosuch", true}, {"banban", true}, {"vidvid", false}};
  // Four reasons for not being ready: still loading, an unknown placement, a banner asked for as a
  // full-screen ad, and a service that was not initialised. The delay of 5 s keeps the first row
  // from loading before its show.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.placement);
    auto config = Config(AdMode::Fill);
    config.readyDelay = 5;
    Make(config, c.initialise);
    ads_->show(c.placement);
    EXPECT_TRUE(recorder_->finished.empty());
    EXPECT_EQ(ads_->card(), nullptr);
    Frame(2);
    ASSERT_EQ(recorder_->finished.size(), 1u);
    EXPECT_EQ(recorder_->finished[0].result, ShowResult::Failed);
    // A refused show is reported twice, as an error message and as a failed finish, so a game
    // waiting for the finish is not left hanging.
    EXPECT_FALSE(recorder_->errors.empty());
  }
}

TEST_F(LocalAdsTest, PlacementStatesBeforeAndAfterInitialising) {
  Make(Config(AdMode::Fill));
  // A second service beside the world's own, since Make has already initialised that one. It is
  // attached but not owned by the world and dies at the end of the test, before the fixture's
  // world does.
  LocalAdService fresh(Config(AdMode::Fill));
  fresh.attach(*world_);
  EXPECT_EQ(fresh.placementState("vidvid"), PlacementState::NotAvailable);
  fresh.initialize("7000001", true);
  EXPECT_TRUE(fresh.testMode());
  EXPECT_EQ(fresh.placementState("vidvid"), PlacementState::Waiting);
  EXPECT_EQ(fresh.placementState("nosuch"), PlacementState::Disabled);
}

TEST_F(LocalAdsTest, AnUnconfiguredServiceNeverInitialisesAndNeverFills) {
  WorldServices services;
  services.ads = std::make_unique<LocalAdService>();
  World& world = MakeWorld(std::move(services));
  // The world hands out the interface, so the cast is needed to reach the counters and flags of
  // the local service.
  auto* ads = dynamic_cast<LocalAdService*>(&world.ads());
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(ads->ids().gameId.empty());
  auto& recorder = world.CreateObject("Listener").AddComponent<Recorder>();
  ads->addListener(recorder);
  ads->initialize(ads->ids().gameId, false);
  EXPECT_FALSE(ads->initialized());
  EXPECT_EQ(recorder.errors.size(), 1u);
  Frame(600);
  // Asks isReady exactly once for each placement, which the counts below rely on: two kinds
  // sharing a name would read 2.
  for (const std::string* p :
       {&ads->ids().placementId_Video, &ads->ids().placementId_RewardedVideo, &ads->ids().placementId_Banner}) {
    EXPECT_FALSE(p->empty());
    EXPECT_FALSE(ads->isReady(*p)) << *p;
    EXPECT_EQ(ads->placementState(*p), PlacementState::NotAvailable);
  }
  // The three kinds stay apart, so their asks can be counted one by one.
  EXPECT_EQ(ads->readyChecks(ads->ids().placementId_Video), 1);
  EXPECT_EQ(ads->readyChecks(ads->ids().placementId_Banner), 1);
}

TEST_F(LocalAdsTest, ChancesDecideFillAndFailureWithTheSeededRandom) {
  {
    auto config = Config(AdMode::Chance);
    config.fillChance = 0;
    Make(config);
    // Well past the 1 s loading delay, so NoFill is the outcome of a load and not a load still
    // under way.
    FramesFor(5);
    EXPECT_EQ(ads_->placementState("vidvid"), PlacementState::NoFill);
  }
  {
    auto config = Config(AdMode::Chance);
    config.failChance = 1;
    Make(config);
    FramesFor(1);
    ads_->show("vidvid");
    Frame(2);
    ASSERT_EQ(recorder_->finished.size(), 1u);
    EXPECT_EQ(recorder_->finished[0].result, ShowResult::Failed);
  }
  {
    Make(Config(AdMode::Chance));  // headless: plays to the end by itself
    FramesFor(1);
    ads_->show("vidvid");
    FramesFor(3.5);
    ASSERT_EQ(recorder_->finished.size(), 1u);
    EXPECT_EQ(recorder_->finished[0].result, ShowResult::Finished);
  }
  // Half the loads fill: the same seed gives the same answers.
  const auto run = [&] {
    auto config = Config(AdMode::Chance);
    config.fillChance = 0.5f;
    std::string seen;
    // Every seed builds a new world, so each run yields 12 * 3 = 36 letters. After 1 s both
    // loading delays, 1 s and 0.5 s, have passed; a '?' would mean a load without an answer.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
      Make(config, true, seed);
      FramesFor(1.0);
      for (const char* p : {"vidvid", "rewardedVideo", "banban"}) {
        const PlacementState state = ads_->placementState(p);
        seen += state == PlacementState::Ready ? 'R' : state == PlacementState::NoFill ? 'N' : '?';
      }
    }
    return seen;
  };
  // Equal strings alone would also come from a service that ignores the chance, so both letters
  // have to appear as well.
  const std::string a = run(), b = run();
  EXPECT_EQ(a, b);
  EXPECT_NE(a.find('R'), std::string::npos);
  EXPECT_NE(a.find('N'), std::string::npos);
  EXPECT_EQ(a.find('?'), std::string::npos);
}

TEST_F(LocalAdsTest, InAWindowThePlayerClosesOrSkipsAndTheCardBlocksTouchesBelow) {
  // The moment of the press decides what closing means: before the 3 s are over it counts as
  // skipped, even for the rewarded ad, and afterwards as finished. The skip button gives Skipped.
  const struct {
    const char* placement;
    const char* control;
    double pressAfter;
    ShowResult result;
  } cases[] = {
      {"vidvid", "Ad Skip", 0.5, ShowResult::Skipped},          {"vidvid", "Ad Close", 0.5, ShowResult::Skipped},
      {"vidvid", "Ad Close", 3.5, ShowResult::Finished},        {"rewardedVideo", "Ad Close", 1.0, ShowResult::Skipped},
      {"rewardedVideo", "Ad Close", 3.2, ShowResult::Finished},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.placement) + " " + c.control + " " + std::to_string(c.pressAfter));
    auto config = Config(AdMode::Chance);
    config.interactive = true;
    Make(config);
    // A game button over the whole window.
    GameObject& below = world_->CreateObject("Below");
    auto& target = below.AddComponent<PressCounter>();
    auto& button = below.AddComponent<UiButton>();
    button.target = Ref<Component>(&target);
    button.operation = "Press";
    button.size = {kCanvasWidth, kCanvasHeight};
    // A first click without a card proves that the button below works. Otherwise the unchanged
    // count under the card would show nothing.
    Click(below, {40, 40});
    ASSERT_EQ(target.presses, 1);

    FramesFor(1.0);
    ads_->show(c.placement);
    FramesFor(c.pressAfter);
    Click(below, {40, 40});  // the middle of the window: the card's screen takes it
    EXPECT_EQ(target.presses, 1);
    if (c.pressAfter > 3) {
      FramesFor(10);  // the countdown is over, but the card waits for the player
      ASSERT_NE(ads_->card(), nullptr);
      EXPECT_TRUE(recorder_->finished.empty());
    }
    GameObject* control = CardPart(c.control);
    ASSERT_NE(control, nullptr);
    // Uses the control's own button size, so the press lands in its middle wherever the card has
    // placed it.
    Click(*control, control->GetComponent<UiButton>()->size);
    ASSERT_EQ(recorder_->finished.size(), 1u);
    EXPECT_EQ(recorder_->finished[0].result, c.result);
    // The outcome is already there after the click; the card object is only expected to be gone
    // one frame later.
    Frame();
    EXPECT_EQ(ads_->card(), nullptr);
    Click(below, {40, 40});
    EXPECT_EQ(target.presses, 2);  // the game takes touches again
  }
}

TEST_F(LocalAdsTest, ForcedOutcomesIgnoreThePlayersControls) {
  auto config = Config(AdMode::Fill);
  config.interactive = true;
  Make(config);
  FramesFor(1.0);
  ads_->show("vidvid");
  GameObject* skip = CardPart("Ad Skip");
  ASSERT_NE(skip, nullptr);
  // With a forced mode the skip button is still on the card, but it does not react, even though
  // the service is interactive.
  EXPECT_FALSE(skip->GetComponent<UiButton>()->interactable);
  Click(*skip, skip->GetComponent<UiButton>()->size);
  EXPECT_TRUE(recorder_->finished.empty());
  // The click changed nothing about the length: its two frames and these 3 s cover the whole card,
  // which ends as Finished.
  FramesFor(3.0);
  ASSERT_EQ(recorder_->finished.size(), 1u);
  EXPECT_EQ(recorder_->finished[0].result, ShowResult::Finished);
}

TEST_F(LocalAdsTest, TheBannerShowsAtTheBottomAndHidesWithoutGoing) {
  Make(Config(AdMode::Fill));
  ads_->showBanner("banban");  // not loaded yet
  EXPECT_FALSE(ads_->bannerShown());
  FramesFor(0.5);
  ASSERT_TRUE(ads_->isReady("banban"));
  ads_->setBannerPosition(BannerPosition::BottomCenter);
  ads_->showBanner("banban");
  EXPECT_TRUE(ads_->bannerShown());
  GameObject* strip = world_->Find("Ad Banner");
  ASSERT_NE(strip, nullptr);
  // Positions count from the middle of the canvas, so the strip's centre has to lie more than 40%
  // of the height below it, in the lowest tenth.
  EXPECT_LT(strip->position().y, -kCanvasHeight * 0.4f);
  EXPECT_EQ(strip->position().x, 0);
  ads_->hideBanner();
  EXPECT_FALSE(ads_->bannerShown());
  const Ref<GameObject> kept(strip);
  // A destroyed object may stay until the end of a frame, so one has to pass before the handle
  // proves that the strip was kept.
  Frame();
  EXPECT_TRUE(kept);  // hidden, not destroyed
  ads_->showBanner("banban");
  EXPECT_TRUE(ads_->bannerShown());
  EXPECT_EQ(world_->Find("Ad Banner"), kept.get());
  EXPECT_EQ(ads_->bannerHides(), 1);
}

TEST_F(LocalAdsTest, ACardGoesWithItsSceneWithoutAnOutcome) {
  Make(Config(AdMode::Fill));
  // The old scene's recorder goes with the load, so recorder_ must not be used after it. The
  // checks go through this pointer, which the builder fills in by reference.
  Recorder* next = nullptr;
  // The next scene's listener registers itself, as a new manager would.
  world_->SetSceneBuilder(1, [&](World& w) {
    next = &w.CreateObject("Listener").AddComponent<Recorder>();
    ads_->addListener(*next);
  });
  FramesFor(1.0);
  ads_->show("rewardedVideo");
  Frame();
  // Called between frames, so the new scene is there at once and the card has already gone on the
  // next line.
  world_->LoadScene(kGameScene);
  EXPECT_EQ(ads_->card(), nullptr);
  ASSERT_NE(next, nullptr);
  // Longer than the 3 s the card would have run, so a finish left over from the old scene would
  // have reached the new listener by now.
  FramesFor(5);
  EXPECT_TRUE(next->finished.empty());
  EXPECT_TRUE(ads_->isReady("rewardedVideo"));  // loaded again after the delay
}

TEST(AdModes, NamesAreLowerCaseAndExact) {
  // An unknown name gives no mode at all instead of a default, and that includes "Fill" with a
  // capital letter.
  const struct {
    const char* name;
    std::optional<AdMode> mode;
  } cases[] = {{"fill", AdMode::Fill}, {"nofill", AdMode::NoFill}, {"fail", AdMode::Fail},
               {"skip", AdMode::Skip}, {"Fill", std::nullopt},     {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseAdMode(c.name), c.mode) << '"' << c.name << '"';
}

}  // namespace
}  // namespace sc::testing
