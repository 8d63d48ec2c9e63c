// The power-ups on the controller's side: pickups counted, the timed kinds' countdowns and
// displays, their end, the bomb, the double speed's boost and the overlays on the head.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "field/auto_destroy.h"
#include "field/blocks_manager.h"
#include "field/food_manager.h"
#include "flow/power_kinds.h"
#include "flow/pref_keys.h"
#include "game_fixture.h"
#include "menus/ui_manager.h"
#include "platform/render/sprite_renderer.h"
#include "snake/hit_box_behavior.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;
using GC = GameController;

// The timed kinds, from the kinds' table (whose names TheKindsTableBindsEachKindsNames
// pins): what picks each up, where it counts, its timer and display, and the flags its end
// clears.
using Timed = PowerKind;
const Timed& kMagnet = Power(PowerId::Magnet);
const Timed& kDestroyer = Power(PowerId::Destroyer);
const Timed& kSpeed = Power(PowerId::DoubleSpeed);
const Timed& kScore = Power(PowerId::DoubleScore);
const Timed* const kTimed[] = {&kMagnet, &kDestroyer, &kSpeed, &kScore};

class PowerTest : public GameFixture {
 protected:
  // A started game with a still snake of `segments` segments, on a field that stays empty
  // (the spawners stand still) and a speed-up that never comes.
  void StartGame(int segments = 4) {
    Start();
    FramesFor(0.2f);
    ClickNamed("Start");
    ASSERT_EQ(GC::gameState, State::GAME);
    gc().BM->gameObject().SetActive(false);
    world().FindObjectOfType<FoodManager>()->gameObject().SetActive(false);
    std::vector<GameObject*> found;
    for (const char* tag : {"Food", "SimpleBox", "Bar"}) {
      world().FindAllWithTag(tag, found);
      for (GameObject* o : found) world().Destroy(*o);
    }
    gc().timer = 1000;
    snake().speed = 0;
    SetSegments(segments);
    Frame();
  }
  // A fresh world and game, for one row of a table.
  void RestartGame(int segments = 4) {
    world_.reset();
    prefs_ = std::make_unique<MemoryPrefsStore>();
    ResetClassWideState();
    StartGame(segments);
  }

  // The head takes a pickup with this tag (the frame has not run yet).
  void Take(std::string_view tag) {
    GameObject* head = snake().head();
    ASSERT_NE(head, nullptr);
    GameObject& pickup = world().CreateObject(std::string(tag));
    pickup.tag = std::string(tag);
    head->GetComponent<HitBoxBehavior>()->OnTriggerEnter2D({&pickup, nullptr, {0, 0}});
  }

  GameObject& Display(Ref<GameObject> GC::*display) { return *(gc().*display); }
  float Fill(Ref<GameObject> GC::*display) { return Display(display).GetComponent<UiImage>()->fillAmount; }
  UiButton& Button(Ref<GameObject> GC::*display) { return *Display(display).child(0)->GetComponent<UiButton>(); }
  bool Shown(Ref<GameObject> GC::*display) { return Display(display).activeSelf(); }

  // A bare block (tag "SimpleBox" or "Box") at `at`, with a destruction effect and its
  // "smoke"; its life is set after its own start-up.
  AutoDestroy& Block(const char* tag, Vec3 at, std::int64_t life) {
    GameObject& o = world().CreateObject(std::string(tag) == "Box" ? "Box" : "SimpleBox");
    o.tag = tag;
    o.localPosition = at;
    world().CreateObject("Destroy Effect", &o).AddComponent<ParticleBurst>();
    world().CreateObject("smoke", &o).AddComponent<ParticleBurst>();
    auto& box = o.AddComponent<AutoDestroy>();
    Frame();
    box.life = box.blockLife = box.blockLife1 = life;
    return box;
  }
  static const ParticleBurst& Smoke(const AutoDestroy& box) {
    return *box.gameObject().FindChild("smoke")->GetComponent<ParticleBurst>();
  }

  Vec3 HeadAt() { return snake().head()->position(); }
};

// ---- the kinds' table -------------------------------------------------------------------

// Every place that handles the kinds reads this table, and the stored names cross over
// between kinds: each row must name its own kind's fields, keys and literals.
TEST(PowerKindsTest, TheKindsTableBindsEachKindsNames) {
  struct Row {
    PowerId id;
    std::string_view tag, objectName, countKey, onKey, useName;
    bool* running;
    float GC::*timer;
    float GC::*full;
    float GC::*countdown;
    Ref<GameObject> GC::*display;
    Ref<UiText> GC::*countText;
    bool* pending;
    bool* generated;
    Ref<GameObject> FoodManager::*prefab;
  } rows[] = {
      {PowerId::Bomb, "Dpower", "Power", "DPowerCount", "Dpower", "purchaseDPower", &UIManager::isDpwer, nullptr,
       nullptr, &GC::setDestroyerTime, &GC::DistroyerPowerSliderImge, &GC::Dpower, nullptr, &FoodManager::generate,
       &FoodManager::PowerPrefab},
      {PowerId::Destroyer, "Spower", "ShieldPower", "DestroyerPowerCount", "DestroyerPower", "purchaseDestroyerPower",
       &UIManager::isSpower, &GC::setDestroyerTime, &GC::origanDestroyerTime, &GC::setDestroyerTime,
       &GC::ShieldPowerSliderImge, &GC::SPower, &FoodManager::isSpawnShield, &FoodManager::generateShield,
       &FoodManager::SPowerPrefab},
      {PowerId::Magnet, "Mpower", "MagnetPower", "MagnetPowerCount", "MagnetPower", "purchaseMagnetPower",
       &UIManager::isMpower, &GC::setMagnetTimer, &GC::orignalTimer, &GC::setMagnetTimer, &GC::MagnetPowerSliderImge,
       &GC::MPower, &FoodManager::isSpawnMegnet1, &FoodManager::generateMagnet, &FoodManager::MPowerPrefab},
      {PowerId::DoubleSpeed, "Speed", "2xSpeed", "2xSpeedPowerCount", "", "", nullptr, &GC::set2xSpeedTime,
       &GC::origan2xSpeedTime, &GC::set2xSpeedTime, &GC::SpeedPowerSliderImage, nullptr, &FoodManager::isxSpeed,
       &FoodManager::generateSpeedPower, &FoodManager::xSpeed},
      {PowerId::DoubleScore, "Score", "2xScore", "2xScorePowerCount", "", "", nullptr, &GC::set2xScoreTime,
       &GC::origan2xScoreTime, &GC::set2xScoreTime, &GC::ScorePowerSliderImge, nullptr, &FoodManager::isxScore,
       &FoodManager::generateScorePower, &FoodManager::xScore},
  };
  ASSERT_EQ(std::size(rows), kPowerKinds.size());
  for (const Row& r : rows) {
    const PowerKind& k = Power(r.id);
    SCOPED_TRACE(r.tag);
    EXPECT_EQ(k.id, r.id);
    EXPECT_EQ(k.tag, r.tag);
    EXPECT_EQ(k.objectName, r.objectName);
    EXPECT_EQ(k.countKey, r.countKey);
    EXPECT_EQ(k.onKey, r.onKey);
    EXPECT_EQ(k.runKey(), r.onKey.empty() ? r.countKey : r.onKey);
    EXPECT_EQ(k.useName, r.useName);
    EXPECT_EQ(k.use != nullptr, !r.useName.empty());
    EXPECT_EQ(k.running ? &k.running() : nullptr, r.running);
    EXPECT_EQ(k.timer, r.timer);
    EXPECT_EQ(k.full, r.full);
    EXPECT_EQ(k.countdown, r.countdown);
    EXPECT_EQ(k.display, r.display);
    EXPECT_EQ(k.countText, r.countText);
    EXPECT_EQ(k.pending ? &k.pending() : nullptr, r.pending);
    EXPECT_EQ(&k.generated(), r.generated);
    EXPECT_EQ(k.prefab, r.prefab);
    EXPECT_EQ(PowerByTag(r.tag), &k);
  }
  EXPECT_EQ(PowerByTag("Food"), nullptr);
  EXPECT_EQ(PowerByTag("Power"), nullptr);  // an object name, not a tag
}

// Each spawn operation places its own kind's pickup: the template's tag, the spawner's name.
TEST_F(PowerTest, EachSpawnOperationPlacesItsKindsPickup) {
  const struct {
    void (FoodManager::*spawn)();
    const char* tag;
    const char* name;
  } cases[] = {{&FoodManager::SpawnPower, "Dpower", "Power"},
               {&FoodManager::SpawnShieldPower, "Spower", "ShieldPower"},
               {&FoodManager::SpawnMagnetPower, "Mpower", "MagnetPower"},
               {&FoodManager::Spawn2xPower, "Speed", "2xSpeed"},
               {&FoodManager::Spawn2x_ScorePower, "Score", "2xScore"}};
  Start();
  FoodManager* food = world().FindObjectOfType<FoodManager>();
  ASSERT_NE(food, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    for (GameObject* child : food->gameObject().children()) world().Destroy(*child);
    Frame();
    FoodManager::generate = FoodManager::generateShield = FoodManager::generateMagnet =
        FoodManager::generateSpeedPower = FoodManager::generateScorePower = false;
    (food->*c.spawn)();
    std::vector<GameObject*> placed;
    for (GameObject* child : food->gameObject().children())
      if (!child->destroyPending()) placed.push_back(child);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->tag, c.tag);
    EXPECT_EQ(placed[0]->name, c.name);
  }
  FoodManager::generate = FoodManager::generateShield = FoodManager::generateMagnet = FoodManager::generateSpeedPower =
      FoodManager::generateScorePower = false;
}

// ---- pickups and the inventory display ------------------------------------------------

TEST_F(PowerTest, PickupsAreCountedAndShown) {
  struct Case {
    const char* tag;
    IntKey countKey;
    int afterOne, afterTwo;  // held count after one and two pickups
    Ref<UiText> GC::*text;   // the count text, if the kind has one
    Ref<GameObject> GC::*display;
    bool shown;  // the display shows while the kind runs
  } cases[] = {
      {"Dpower", keys::DPowerCount, 0, 0, &GC::Dpower, &GC::DistroyerPowerSliderImge, false},  // used at once
      {"Spower", keys::DestroyerPowerCount, 1, 2, &GC::SPower, &GC::ShieldPowerSliderImge, true},
      {"Mpower", keys::MagnetPowerCount, 1, 2, &GC::MPower, &GC::MagnetPowerSliderImge, true},
      {"Speed", keys::SpeedPowerCount, 1, 1, nullptr, &GC::SpeedPowerSliderImage, true},
      {"Score", keys::ScorePowerCount, 1, 1, nullptr, &GC::ScorePowerSliderImge, true},
  };
  for (const Case& c : cases) {
    RestartGame();
    SCOPED_TRACE(c.tag);
    EXPECT_FALSE(Shown(c.display));
    Take(c.tag);
    Frame();
    EXPECT_EQ(Get(prefs(), c.countKey), c.afterOne);
    if (c.text) {
      EXPECT_EQ((gc().*c.text)->text, std::to_string(c.afterOne));
    }
    EXPECT_EQ(Shown(c.display), c.shown);
    EXPECT_EQ(Button(c.display).interactable, c.afterOne != 0);
    if (c.afterOne == 0) {
      EXPECT_EQ(Fill(c.display), 1.0f);
    }
    Take(c.tag);
    Frame();
    EXPECT_EQ(Get(prefs(), c.countKey), c.afterTwo);
    if (c.text) {
      EXPECT_EQ((gc().*c.text)->text, std::to_string(c.afterTwo));
    }
  }
}

TEST_F(PowerTest, PickupsSwitchTheirKindOn) {
  StartGame();
  Take("Spower");
  EXPECT_EQ(Get(prefs(), keys::DestroyerPower), 1);
  EXPECT_TRUE(UIManager::isSpower);
  Take("Mpower");
  EXPECT_EQ(Get(prefs(), keys::MagnetPower), 1);
  EXPECT_TRUE(UIManager::isMpower);
  Take("Dpower");
  EXPECT_EQ(Get(prefs(), keys::Dpower), 1);
  EXPECT_TRUE(UIManager::isDpwer);
  Frame();
  EXPECT_FALSE(UIManager::isDpwer);  // fired
  EXPECT_EQ(Get(prefs(), keys::Dpower), 1);
}

TEST_F(PowerTest, WithNoCountHeldEveryDisplayIsFullAndItsButtonOff) {
  for (State state : {State::MENU, State::GAME, State::GAMEOVER}) {
    RestartGame();
    GC::gameState = state;
    for (const PowerKind& kind : kPowerKinds) {
      Display(kind.display).GetComponent<UiImage>()->fillAmount = 0.3f;
      Button(kind.display).interactable = true;
    }
    Frame();
    for (const PowerKind& kind : kPowerKinds) {
      EXPECT_EQ(Fill(kind.display), 1.0f) << GameStateName(state) << " " << kind.tag;
      EXPECT_FALSE(Button(kind.display).interactable) << GameStateName(state) << " " << kind.tag;
    }
  }
}

TEST_F(PowerTest, CountTextsShowTheStoredCounts) {
  StartGame();
  const struct {
    int bombs, magnets, destroyers;
  } cases[] = {{0, 0, 0}, {3, 1, 2}, {std::numeric_limits<int>::max(), 0, 7}};
  for (const auto& c : cases) {
    prefs().SetInt(keys::DPowerCount, c.bombs);
    prefs().SetInt(keys::MagnetPowerCount, c.magnets);
    prefs().SetInt(keys::DestroyerPowerCount, c.destroyers);
    Frame();
    EXPECT_EQ(gc().Dpower->text, std::to_string(c.bombs));
    EXPECT_EQ(gc().MPower->text, std::to_string(c.magnets));
    EXPECT_EQ(gc().SPower->text, std::to_string(c.destroyers));
  }
}

// The use operation each held kind's display button calls.
TEST_F(PowerTest, DisplayButtonsCallTheUseOperations) {
  Start();
  const struct {
    Ref<GameObject> GC::*display;
    const char* operation;
  } cases[] = {{&GC::DistroyerPowerSliderImge, "purchaseDPower"},
               {&GC::ShieldPowerSliderImge, "purchaseDestroyerPower"},
               {&GC::MagnetPowerSliderImge, "purchaseMagnetPower"}};
  for (const auto& c : cases) {
    const UiButton& button = Button(c.display);
    EXPECT_EQ(button.operation, c.operation);
    EXPECT_EQ(button.target.get(), static_cast<Component*>(UIManager::_instace.get()));
  }
}

// A use with none held does nothing: nothing switched on, the count as it was. The display
// button is off then, so only a second call in the same frame (a click and Enter) meets
// this guard; one held is the edge that does switch the kind on.
TEST_F(PowerTest, AUseWithNoneHeldDoesNothing) {
  constexpr int kUnset = std::numeric_limits<int>::min();
  const struct {
    int held;  // kUnset: no count stored at all (as after every game start)
    bool used;
  } cases[] = {{kUnset, false}, {0, false}, {-3, false}, {1, true}};
  for (const PowerKind& kind : kPowerKinds) {
    if (!kind.use) continue;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.useName) + " held " + std::to_string(c.held));
      RestartGame();
      ASSERT_FALSE(prefs().HasKey(kind.countKey.name));
      if (c.held != kUnset) prefs().SetInt(kind.countKey, c.held);
      (UIManager::_instace.get()->*kind.use)();
      EXPECT_EQ(kind.running(), c.used);
      EXPECT_EQ(prefs().HasKey(kind.onKey.name), c.used);
      const int after = kind.id == PowerId::Bomb && c.used ? c.held - 1 : c.held;  // only the bomb pays at once
      EXPECT_EQ(prefs().GetInt(kind.countKey.name, kUnset), after);
    }
  }
}

// ---- which conditions run a kind --------------------------------------------------------

TEST_F(PowerTest, AKindRunsOnlyWhileItsKeysAndFlagsSayOn) {
  struct Case {
    const Timed* kind;
    int key;    // the activation key (or, for the double kinds, the count)
    bool flag;  // the menu manager's flag (ignored for the double kinds)
    bool runs;
  } cases[] = {
      {&kMagnet, 1, true, true},     {&kMagnet, 1, false, false},  {&kMagnet, 0, true, false},
      {&kMagnet, 2, true, false},    {&kDestroyer, 1, true, true}, {&kDestroyer, 1, false, false},
      {&kDestroyer, 0, true, false}, {&kSpeed, 1, false, true},    {&kSpeed, 0, false, false},
      {&kSpeed, 2, false, false},    {&kScore, 1, false, true},    {&kScore, 0, false, false},
      {&kScore, -1, false, false},
  };
  StartGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind->tag) + " key " + std::to_string(c.key) + (c.flag ? " flag" : ""));
    // Every kind off, in memory and in the store, before the case switches its own on.
    GC::gameState = State::GAME;
    UIManager::isDpwer = false;
    for (const Timed* k : kTimed) {
      k->pending() = false;
      if (k->running) k->running() = false;
      prefs().DeleteKey(k->countKey);
      if (!k->onKey.name.empty()) prefs().DeleteKey(k->onKey);
    }
    if (c.kind->onKey.name.empty()) {
      prefs().SetInt(c.kind->countKey, c.key);
    } else {
      prefs().SetInt(c.kind->countKey, 1);
      prefs().SetInt(c.kind->onKey, c.key);
      c.kind->running() = c.flag;
    }
    const float before = gc().*c.kind->timer;
    Frame();
    EXPECT_EQ(gc().*c.kind->timer < before, c.runs);
    EXPECT_EQ(Shown(c.kind->display), c.runs);
    gc().*c.kind->timer = gc().*c.kind->full;
    Display(c.kind->display).SetActive(false);
  }
}

TEST_F(PowerTest, BombFiresOnlyWhenUsedAndSwitchedOn) {
  struct Case {
    int key;
    bool flag;
    bool fires;
  } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {2, true, false}};
  for (const Case& c : cases) {
    RestartGame();
    SCOPED_TRACE("Dpower " + std::to_string(c.key) + (c.flag ? " flag" : ""));
    AutoDestroy& near = Block("SimpleBox", HeadAt() + Vec3{0, 3, 0}, 9);
    prefs().SetInt(keys::Dpower, c.key);
    UIManager::isDpwer = c.flag;
    Frame();
    EXPECT_EQ(near.life, c.fires ? 0 : 9);
    EXPECT_EQ(GC::SCORE, c.fires ? 9 : 0);
    EXPECT_EQ(UIManager::isDpwer, c.flag && !c.fires);  // only the firing clears it
  }
}

// ---- countdowns, displays and the end of each timed kind --------------------------------

TEST_F(PowerTest, TimedKindsCountDownAndEndBelowZero) {
  for (const Timed* k : kTimed) {
    RestartGame();
    SCOPED_TRACE(k->tag);
    const float full = gc().*k->full;
    ASSERT_GT(full, 1.0f);
    Take(k->tag);
    Frame();
    EXPECT_TRUE(Shown(k->display));
    EXPECT_TRUE(Button(k->display).interactable);
    EXPECT_FLOAT_EQ(gc().*k->timer, full - kDt);
    FramesFor(1);
    EXPECT_NEAR(gc().*k->timer, full - 1 - kDt, 1e-4);
    EXPECT_FLOAT_EQ(Fill(k->display), gc().*k->timer / full);

    // Exactly zero left: an empty display, still running.
    k->pending() = true;
    gc().*k->timer = kDt;
    Frame();
    EXPECT_EQ(gc().*k->timer, 0.0f);
    EXPECT_EQ(Fill(k->display), 0.0f);
    EXPECT_TRUE(Shown(k->display));
    EXPECT_EQ(Get(prefs(), k->countKey), 1);
    if (k->running) {
      EXPECT_TRUE(k->running());
    }

    // Below zero: the end.
    Frame();
    EXPECT_EQ(Get(prefs(), k->countKey), 0);
    EXPECT_FALSE(k->pending());
    if (k->running) {
      EXPECT_FALSE(k->running());
    }
    if (!k->onKey.name.empty()) {
      EXPECT_EQ(Get(prefs(), k->onKey), 1);  // stays switched on
    }
    EXPECT_FALSE(Shown(k->display));
    EXPECT_EQ(Fill(k->display), 1.0f);
    EXPECT_EQ(gc().*k->timer, full);
    FramesFor(0.5f);
    EXPECT_EQ(gc().*k->timer, full);  // it runs no more
    EXPECT_FALSE(Button(k->display).interactable);
  }
}

TEST_F(PowerTest, ASecondMagnetIsHeldAndRunsOnlyWhenUsedAgain) {
  StartGame();
  Take("Mpower");
  FramesFor(2);
  const float left = gc().setMagnetTimer;
  Take("Mpower");
  Frame();
  EXPECT_EQ(Get(prefs(), keys::MagnetPowerCount), 2);
  EXPECT_FLOAT_EQ(gc().setMagnetTimer, left - kDt);  // not restarted

  gc().setMagnetTimer = -1;
  Frame();
  EXPECT_EQ(Get(prefs(), keys::MagnetPowerCount), 1);
  EXPECT_FALSE(UIManager::isMpower);
  EXPECT_FALSE(Shown(&GC::MagnetPowerSliderImge));
  EXPECT_TRUE(Button(&GC::MagnetPowerSliderImge).interactable);  // one still held
  FramesFor(0.5f);
  EXPECT_EQ(gc().setMagnetTimer, gc().orignalTimer);

  UIManager::_instace->purchaseMagnetPower();
  Frame();
  EXPECT_TRUE(Shown(&GC::MagnetPowerSliderImge));
  EXPECT_FLOAT_EQ(gc().setMagnetTimer, gc().orignalTimer - kDt);
  EXPECT_EQ(Get(prefs(), keys::MagnetPowerCount), 1);  // falls only when the time is out
}

// A count is stored outside the game: an edited value never wraps when its power ends.
TEST_F(PowerTest, EndingPowerLowersAnyStoredCountSafely) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  const struct { int stored, after; } cases[] = {{1, 0}, {3, 2}, {kMax, kMax - 1}, {0, 0}, {-4, 0}, {kMin, 0}};
  for (const Timed* k : {&kMagnet, &kDestroyer}) {
    StartGame();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(k->tag) + " " + std::to_string(c.stored));
      prefs().SetInt(k->onKey, 1);
      k->running() = true;
      prefs().SetInt(k->countKey, c.stored);
      gc().*k->timer = -1;
      Frame();
      EXPECT_EQ(Get(prefs(), k->countKey), c.after);
      EXPECT_FALSE(k->running());
    }
    world_.reset();
    prefs_ = std::make_unique<MemoryPrefsStore>();
    ResetClassWideState();
  }
}

TEST_F(PowerTest, PowersStandStillWhilePausedAndOutsideAGame) {
  StartGame();
  for (const Timed* k : kTimed) Take(k->tag);
  Frame();
  ClickNamed("Pause");
  ASSERT_TRUE(gc().paused());
  float before[4];
  for (int i = 0; i < 4; ++i) before[i] = gc().*kTimed[i]->timer;
  FramesFor(1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gc().*kTimed[i]->timer, before[i]) << kTimed[i]->tag;
  ClickNamed("Resume");
  for (int i = 0; i < 4; ++i) EXPECT_LT(gc().*kTimed[i]->timer, before[i]) << kTimed[i]->tag;

  // The revive offer freezes them too; play goes on where it stopped.
  for (int i = 0; i < 4; ++i) before[i] = gc().*kTimed[i]->timer;
  GC::gameState = State::REVIVE;
  FramesFor(1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gc().*kTimed[i]->timer, before[i]) << kTimed[i]->tag;
  GC::gameState = State::GAME;
  Frame();
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(gc().*kTimed[i]->timer, before[i] - kDt) << kTimed[i]->tag;
}

TEST_F(PowerTest, RemainingTimeOutlivesAGameOverAndAFreshStartResetsIt) {
  StartGame();
  Take("Mpower");
  FramesFor(2);
  const float left = gc().setMagnetTimer;
  ASSERT_LT(left, gc().orignalTimer - 1);
  gc().SetGameover();
  FramesFor(1);
  EXPECT_EQ(gc().setMagnetTimer, left);

  gc().startGame();  // the rematch keeps what was left
  FramesFor(0.7f);
  ASSERT_EQ(GC::gameState, State::GAME);
  ASSERT_NE(snake().head(), nullptr);
  Take("Mpower");
  Frame();
  EXPECT_FLOAT_EQ(gc().setMagnetTimer, left - kDt);

  gc().SetGameover();
  Frame();
  gc().SetGame1();  // the restart starts afresh
  Frame();
  EXPECT_EQ(gc().setMagnetTimer, gc().orignalTimer);
}

// ---- the bomb ---------------------------------------------------------------------------

TEST_F(PowerTest, BombEmptiesTheBlocksInReachIntoTheScore) {
  StartGame();
  const Vec3 h = HeadAt();
  struct Case {
    const char* tag;
    Vec3 offset;
    std::int64_t life;
    bool emptied, smokes;
  } cases[] = {
      {"SimpleBox", {0, 3, 0}, 7, true, true},
      {"SimpleBox", {3, 3.9f, 0}, 11, true, true},     // 4.92 away
      {"SimpleBox", {0, 5.05f, 0}, 13, false, false},  // just out of reach
      {"SimpleBox", {4, 4, 0}, 17, false, false},      // 5.66 away
      {"Box", {0, 2, 0}, 19, false, true},             // a single block only puffs smoke
      {"Box", {0, 40, 0}, 23, false, true},            // however far
  };
  std::vector<AutoDestroy*> blocks;
  for (const Case& c : cases) blocks.push_back(&Block(c.tag, h + c.offset, c.life));
  ASSERT_EQ(GC::SCORE, 0);
  Take("Dpower");
  Frame();
  EXPECT_EQ(GC::SCORE, 7 + 11);
  std::vector<Ref<GameObject>> objects;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(i));
    EXPECT_EQ(blocks[i]->life, c.emptied ? 0 : c.life);
    EXPECT_EQ(Smoke(*blocks[i]).alive() > 0, c.smokes);
    objects.emplace_back(&blocks[i]->gameObject());
  }
  // One use fires once, although "Dpower" stays 1.
  AutoDestroy& later = Block("SimpleBox", h + Vec3{-1, 3, 0}, 5);
  FramesFor(1);
  EXPECT_EQ(later.life, 5);
  EXPECT_EQ(GC::SCORE, 18);
  // The emptied blocks go by their own rule.
  for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(static_cast<bool>(objects[i]), !cases[i].emptied) << i;
}

TEST_F(PowerTest, BombUsedWhilePausedFiresOnTheFirstFrameAfterResuming) {
  StartGame();
  AutoDestroy& near = Block("SimpleBox", HeadAt() + Vec3{0, 3, 0}, 6);
  ClickNamed("Pause");
  Take("Dpower");
  FramesFor(0.5f);
  EXPECT_EQ(near.life, 6);
  EXPECT_TRUE(UIManager::isDpwer);
  ClickNamed("Resume");
  EXPECT_EQ(near.life, 0);
  EXPECT_EQ(GC::SCORE, 6);
}

// In the frames a requested body is on its way there is no head: the bomb still fires
// once (smoke on the single blocks) but empties nothing, and the overlays are skipped.
TEST_F(PowerTest, PowersWithNoHeadSkipWhatNeedsIt) {
  StartGame(2);
  AutoDestroy& near = Block("SimpleBox", HeadAt() + Vec3{0, 1, 0}, 8);
  AutoDestroy& single = Block("Box", HeadAt() + Vec3{0, 30, 0}, 4);
  prefs().SetInt(keys::DestroyerPowerCount, 1);
  prefs().SetInt(keys::DestroyerPower, 1);
  UIManager::isSpower = true;
  prefs().SetInt(keys::SpeedPowerCount, 1);
  for (const auto& s : snake().BodyParts) world().Destroy(*s);
  snake().BodyParts.clear();
  snake().SpawnBodyParts();
  prefs().SetInt(keys::Dpower, 1);
  UIManager::isDpwer = true;
  const float destroyerBefore = gc().setDestroyerTime;
  Frame();
  ASSERT_EQ(GC::gameState, State::GAME);
  ASSERT_EQ(snake().head(), nullptr);
  EXPECT_FALSE(UIManager::isDpwer);
  EXPECT_EQ(near.life, 8);
  EXPECT_EQ(GC::SCORE, 0);
  EXPECT_GT(Smoke(single).alive(), 0);
  EXPECT_LT(gc().setDestroyerTime, destroyerBefore);  // the time runs on
  gc().setDestroyerTime = -1;
  gc().set2xSpeedTime = -1;
  Frame();
  EXPECT_FALSE(UIManager::isSpower);
  EXPECT_EQ(Get(prefs(), keys::SpeedPowerCount), 0);
  FramesFor(0.2f);
  EXPECT_NE(snake().head(), nullptr);  // the requested body came
}

// ---- double speed and the overlays on the head ----------------------------------------

TEST_F(PowerTest, DoubleSpeedAddsTwoOnceAndTakesThemOffAtTheEnd) {
  StartGame();
  snake().speed = 1.5f;
  Take("Speed");
  Frame();
  EXPECT_FLOAT_EQ(snake().speed, 3.5f);
  EXPECT_TRUE(gc().isSpeedPower);
  const float left = gc().set2xSpeedTime;
  Take("Speed");  // again while it runs: no second boost, no new time
  Frame();
  EXPECT_FLOAT_EQ(snake().speed, 3.5f);
  EXPECT_FLOAT_EQ(gc().set2xSpeedTime, left - kDt);

  // Pausing saves and gives back the boosted speed.
  ClickNamed("Pause");
  EXPECT_EQ(snake().speed, 0.0f);
  ClickNamed("Resume");
  EXPECT_FLOAT_EQ(snake().speed, 3.5f);

  // The slow speed-up carries on underneath the boost.
  gc().timer = kDt / 2;
  Frame();
  gc().timer = 1000;
  EXPECT_FLOAT_EQ(snake().speed, 3.55f);

  gc().set2xSpeedTime = -1;
  Frame();
  EXPECT_NEAR(snake().speed, 1.55f, 1e-5);
  EXPECT_FALSE(gc().isSpeedPower);
  FramesFor(0.5f);
  EXPECT_NEAR(snake().speed, 1.55f, 1e-5);
}

TEST_F(PowerTest, DestroyerPutsTheOverlayOnTheHeadInPlaceOfItsLooks) {
  StartGame(1);  // a lone head keeps the looks the destroyer gives it
  GameObject& head = *snake().head();
  GameObject& overlay = *head.child(0);
  const auto* sprite = overlay.GetComponent<SpriteRenderer>();
  ASSERT_FALSE(sprite->enabled);
  Take("Spower");
  Frame();
  EXPECT_TRUE(sprite->enabled);
  EXPECT_TRUE(overlay.activeSelf());
  EXPECT_FALSE(head.child(1)->activeSelf());
  EXPECT_FALSE(head.child(2)->activeSelf());
  gc().setDestroyerTime = -1;
  Frame();
  EXPECT_FALSE(overlay.activeSelf());
  EXPECT_TRUE(head.child(1)->activeSelf());
  EXPECT_TRUE(head.child(2)->activeSelf());
}

// On a longer snake the head keeps its own look under the overlay. It is left on all
// through the power: never switched off and back within a frame.
TEST_F(PowerTest, DestroyerLeavesALongSnakesHeadLookOn) {
  struct Flips : ComponentOf<Flips> {
    int* count = nullptr;
    void OnActiveChanged(bool) override { ++*count; }
  };
  StartGame(3);
  GameObject& head = *snake().head();
  int flips = 0;
  head.child(1)->AddComponent<Flips>().count = &flips;
  Frame();
  Take("Spower");
  for (int i = 0; i < 5; ++i) {
    Frame();
    EXPECT_TRUE(head.child(0)->activeSelf());
    EXPECT_TRUE(head.child(1)->activeSelf());
    EXPECT_FALSE(head.child(2)->activeSelf());
  }
  EXPECT_EQ(flips, 0);
  gc().setDestroyerTime = -1;
  Frame();
  EXPECT_FALSE(head.child(0)->activeSelf());
  EXPECT_TRUE(head.child(1)->activeSelf());
  EXPECT_FALSE(head.child(2)->activeSelf());
  EXPECT_EQ(flips, 0);
}

TEST_F(PowerTest, OverlaysFollowTheHeadAndLeaveTheBodyAlone) {
  struct Case {
    const Timed* kind;
  } cases[] = {{&kDestroyer}, {&kSpeed}};
  for (const Case& c : cases) {
    RestartGame(3);
    SCOPED_TRACE(c.kind->tag);
    Take(c.kind->tag);
    Frame();
    EXPECT_TRUE(snake().head()->child(0)->activeSelf());
    // The head is lost: the next segment becomes the head and wears the overlay.
    world().Destroy(*snake().BodyParts[0]);
    snake().RemoveAt(0);
    Frame();
    GameObject& head = *snake().head();
    EXPECT_TRUE(head.child(0)->activeSelf());
    gc().*c.kind->timer = -1;
    Frame();
    EXPECT_FALSE(head.child(0)->activeSelf());
    EXPECT_TRUE(snake().BodyParts[1]->child(0)->activeSelf());  // never touched
  }
}

TEST_F(PowerTest, AHeadWithoutItsLooksIsSkipped) {
  StartGame(1);
  GameObject& head = *snake().head();
  while (head.childCount() > 0) {
    GameObject* child = head.child(0);
    child->SetParent(nullptr);
    world().Destroy(*child);
  }
  Frame();
  ASSERT_EQ(head.childCount(), 0u);
  Take("Spower");
  Take("Speed");
  Frame();
  gc().setDestroyerTime = gc().set2xSpeedTime = -1;
  Frame();
  EXPECT_FALSE(UIManager::isSpower);
  EXPECT_FALSE(gc().isSpeedPower);
}

}  // namespace
}  // namespace sc::testing
