// How hits and meals feel: the drawn view's nudge on a block hit (and the switch that holds
// it still), the "+N" over an eaten pellet and the pickup's burst. None of it may move what
// the rules read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "field/auto_destroy.h"
#include "field/blocks_manager.h"
#include "field/food_manager.h"
#include "flow/pref_keys.h"
#include "game_fixture.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/camera_movement.h"
#include "presentation/eat_feel.h"
#include "presentation/motion_switch.h"
#include "presentation/pellet_pop.h"
#include "snake/hit_box_behavior.h"

namespace sc::testing {
namespace {

// Compares with exact zero on purpose: the tests below ask for a view that is fully at rest, not
// one that is nearly there.
bool Still(Vec2 v) { return v.x == 0 && v.y == 0; }

// Each row gives elapsed time, size and length, and whether the view may be off its place. The end
// is exclusive: with a length of 0.2, elapsed 0.05 moves while 0.2 is already still. A negative
// time, a zero size and a zero length all give no movement.
TEST(HitNudge, StartsAtItsSizeAndIsExactlyZeroFromItsEnd) {
  const struct {
    float elapsed, size, length;
    bool moves;
  } cases[] = {
      {0, 0.1f, 0.2f, true},   {0.05f, 0.1f, 0.2f, true}, {0.2f, 0.1f, 0.2f, false}, {5, 0.1f, 0.2f, false},
      {-1, 0.1f, 0.2f, false}, {0.05f, 0, 0.2f, false},   {0.05f, 0.1f, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.elapsed) + " " + std::to_string(c.size) + " " + std::to_string(c.length));
    const Vec2 at = CameraMovement::NudgeAt(c.elapsed, c.size, c.length);
    EXPECT_EQ(!Still(at), c.moves);
    // Holds for the still rows too, and bounds the nudge by its size in both directions.
    EXPECT_LE(std::abs(at.y), c.size);
  }
  EXPECT_FLOAT_EQ(CameraMovement::NudgeAt(0, 0.1f, 0.2f).y, 0.1f);
}

// Drives a running game by hand: blocks are placed and hit on chosen frames, so the camera's
// answer can be read frame by frame. The accessors dereference what they look up, so the game must
// be started first.
class HitFeelTest : public GameFixture {
 protected:
  Camera& MainCamera() { return *world().mainCamera(); }
  GameObject& Head() { return *snake().BodyParts[0]; }
  GameObject& Effects() { return *world().Find("Snake Hit Effect"); }

  // Life is written after the block's first frame, so the given value replaces whatever spawning
  // and that frame left in the three fields. The text is refreshed last, once they are set.
  AutoDestroy& Block(float x, float y, std::int64_t life) {
    GameObject& o = world().Instantiate(*gc().BM->BlockPrefab, Vec3{x, y, 0}, 0);
    Frame();
    auto& box = *o.GetComponent<AutoDestroy>();
    box.life = box.blockLife = box.blockLife1 = life;
    box.UpdateText();
    return box;
  }
  // Calls the head's collision handler directly, so a hit lands on exactly the chosen frame,
  // wherever the block stands.
  void Hit(AutoDestroy& box) {
    Head().GetComponent<HitBoxBehavior>()->OnCollisionEnter2D({&box.gameObject(), nullptr, {0, 0}});
  }

  // Hits a block twice, 0.5 s apart, and notes the camera's position and drawn offset each
  // frame for a second.
  struct Seen {
    std::vector<Vec3> positions;
    std::vector<Vec2> offsets;
  };
  // The hit comes before the frame and the reading after it, so offsets[0] and offsets[30] already
  // belong to the frames of the two hits.
  Seen TwoHits() {
    Seen seen;
    AutoDestroy& box = Block(0, 30, 50);
    for (int i = 0; i < 60; ++i) {
      if (i == 0 || i == 30) Hit(box);
      Frame();
      seen.positions.push_back(MainCamera().gameObject().position());
      seen.offsets.push_back(MainCamera().drawOffset);
    }
    return seen;
  }

  FoodManager& Food() { return *world().Find("Food Manager")->GetComponent<FoodManager>(); }

  // Draws the current frame offscreen and keeps it as a test output.
  void Screenshot(const std::string& name) {
    SdlRenderer renderer(world().screenWidth(), world().screenHeight(), world().assets());
    renderer.Draw(world());
    const std::filesystem::path dir = std::filesystem::path(SNAKE_BUILD_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(renderer.SaveScreenshot(dir / (name + ".png"))) << name;
  }
};

TEST_F(HitFeelTest, OnlyThePictureTakesTheDrawOffset) {
  Start();
  Camera& camera = MainCamera();
  const Vec2 screen{100, 200};
  const Vec3 point{1, 4, 0};
  const Vec3 before = camera.ScreenToWorldPoint(screen);
  const Vec2 drawn = camera.DrawnScreenPoint(point);
  // With no offset set, the drawn point and the rules' point must be equal to the last bit; this
  // is the baseline for the checks below.
  EXPECT_EQ(drawn.y, camera.WorldToScreenPoint(point).y);
  camera.drawOffset = {0, 0.5f};
  EXPECT_EQ(camera.ScreenToWorldPoint(screen).y, before.y) << "steering's conversion ignores the nudge";
  EXPECT_EQ(camera.WorldToScreenPoint(point).y, drawn.y);
  // Screen y grows downwards, so a larger value is lower in the picture.
  EXPECT_GT(camera.DrawnScreenPoint(point).y, drawn.y) << "the view drawn higher shows the world lower";
  camera.drawOffset = {};
}

TEST_F(HitFeelTest, AHitNudgesTheDrawnViewAndItReturnsExactly) {
  const Settings settings = DefaultSettings();
  // With a zero size or time there would be no nudge to see, so the test stops here.
  ASSERT_GT(settings.feel.hitNudge, 0);
  ASSERT_GT(settings.feel.hitNudgeTime, 0);
  StartStillGame(12);
  EXPECT_TRUE(Still(MainCamera().drawOffset));
  const Seen seen = TwoHits();
  // The division is cut to whole frames and one is added to get past the end. At 60 frames a
  // second, 0.21 s is 12.6 frames, cut to 12, plus 1 is 13, so frames 13 to 29 after each hit must
  // be still.
  const int frames = static_cast<int>(settings.feel.hitNudgeTime / kDt) + 1;
  for (int start : {0, 30}) {
    SCOPED_TRACE(start);
    EXPECT_FALSE(Still(seen.offsets[start])) << "the hit's own frame moves the view";
    for (int i = start + frames; i < start + 30; ++i) EXPECT_TRUE(Still(seen.offsets[i])) << i;
  }
}

TEST_F(HitFeelTest, TheNudgeNeverMovesTheCamerasOwnPosition) {
  Settings off = DefaultSettings();
  off.feel.hitNudge = 0;
  StartStillGame(12);
  const Seen nudged = TwoHits();
  // The second game starts afresh, without the first one's world, class-wide state or prefs, so
  // that the nudge setting is the difference under test.
  world_.reset();
  ResetClassWideState();
  prefs_ = std::make_unique<MemoryPrefsStore>();
  Start(off);
  FramesFor(0.2f);
  // Positions are compared exactly further down, so these steps must bring the game to the same
  // state as StartStillGame(12) did for the first run.
  ClickNamed("Start");
  snake().speed = 0;
  SetSegments(12);
  Frame();
  const Seen plain = TwoHits();
  ASSERT_EQ(plain.positions.size(), nudged.positions.size());
  for (std::size_t i = 0; i < plain.positions.size(); ++i) {
    EXPECT_TRUE(Still(plain.offsets[i]));
    EXPECT_EQ(plain.positions[i].x, nudged.positions[i].x) << i;
    EXPECT_EQ(plain.positions[i].y, nudged.positions[i].y) << i;
  }
}

TEST_F(HitFeelTest, ReducedMotionHoldsTheViewStill) {
  // Stored before the game starts; the same two hits must then leave all 60 offsets at zero, the
  // hits' own frames included.
  prefs().SetInt(keys::ReduceMotion, 1);
  StartStillGame(12);
  const Seen seen = TwoHits();
  for (std::size_t i = 0; i < seen.offsets.size(); ++i) EXPECT_TRUE(Still(seen.offsets[i])) << i;
}

// The switch sits on the pause panel, is reached with the focus keys, stores its state and
// shows what it stored.
TEST_F(HitFeelTest, ThePauseSwitchStoresReducedMotionAndShowsIt) {
  StartStillGame(4);
  gc().gamePause();
  Frame();
  const GameObject* plate = world().Find("Pause Motion Switch");
  ASSERT_NE(plate, nullptr);
  const UiText* words = plate->child(0)->GetComponent<UiText>();
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->text, "MOTION ON");
  // Gives an empty name when nothing has the focus, so the loop below can compare without a null
  // check.
  const auto focused = [&] {
    return world().focus().focused() ? world().focus().focused()->gameObject().name : std::string();
  };
  const auto key = [&](const char* name) {
    world().input().keysDown.emplace_back(name);
    Frame();
  };
  // Ten presses at most, so a switch that cannot be reached fails the assert instead of looping
  // forever.
  for (int i = 0; i < 10 && focused() != "Pause Motion Switch"; ++i) key("down");
  ASSERT_EQ(focused(), "Pause Motion Switch");
  Screenshot("pause_motion_switch");
  key("return");
  // Read by its raw name with -1 as the default, which tells a stored 1 from nothing stored. The
  // label is the reverse of the stored value: 1 reads "MOTION OFF".
  EXPECT_EQ(prefs().GetInt(std::string(keys::ReduceMotion.name), -1), 1);
  EXPECT_EQ(words->text, "MOTION OFF");
  EXPECT_TRUE(gc().paused()) << "the switch leaves the pause alone";
  key("return");
  EXPECT_EQ(Get(prefs(), keys::ReduceMotion), 0);
  EXPECT_EQ(words->text, "MOTION ON");
}

// No key is pressed here: the label has to come from the stored pref, not from a toggle.
TEST_F(HitFeelTest, TheSwitchShowsTheStoredState) {
  prefs().SetInt(keys::ReduceMotion, 1);
  StartStillGame(4);
  gc().gamePause();
  Frame();
  const GameObject* plate = world().Find("Pause Motion Switch");
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->child(0)->GetComponent<UiText>()->text, "MOTION OFF");
}

TEST_F(HitFeelTest, AnEatenPelletShowsItsValueRisingAndThenGoes) {
  const Settings settings = DefaultSettings();
  StartStillGame(4);
  const TextMesh& text = *Effects().GetComponent<TextMesh>();
  const PelletPop& pop = *Effects().GetComponent<PelletPop>();
  FramesFor(settings.feel.popTime + 0.05f);  // the start's first pellets may have popped
  ASSERT_FALSE(pop.showing());
  EXPECT_FALSE(text.enabled);
  const int before = static_cast<int>(snake().BodyParts.size());
  // Just 0.1 above the head, so the still snake takes the pellet without having to move.
  const Vec3 at = Head().position() + Vec3{0, 0.1f, 0};
  world().Instantiate(*Food().FoodPrefab, at, 0);
  for (int i = 0; i < 10 && !pop.showing(); ++i) Frame();
  ASSERT_TRUE(pop.showing()) << "the head took the pellet";
  // What the rules gave for it: the pellet's value in segments.
  const int value = static_cast<int>(snake().BodyParts.size()) - before;
  // The label is checked against the growth the rules gave, not a fixed number: a body going from
  // 4 to 7 must show "+3".
  ASSERT_GE(value, 1);
  EXPECT_TRUE(text.enabled);
  EXPECT_EQ(text.text, "+" + std::to_string(value));
  Screenshot("pellet_pop");
  const Vec3 shown = Effects().position();
  EXPECT_NEAR(shown.x, at.x, 0.3f);
  EXPECT_NEAR(shown.y, at.y, 0.3f);
  FramesFor(settings.feel.popTime / 2);
  EXPECT_GT(Effects().position().y, shown.y) << "it rises";
  // The 0.3 is the same slack as for the starting place, added to the full rise.
  EXPECT_LE(Effects().position().y, at.y + settings.feel.popRise + 0.3f);
  EXPECT_LT(text.color.a, 1) << "and fades";
  // The two waits add up to the pop's whole time plus 0.05 s, just past its end.
  FramesFor(settings.feel.popTime / 2 + 0.05f);
  EXPECT_FALSE(pop.showing());
  EXPECT_FALSE(text.enabled) << "gone after its time";
}

TEST_F(HitFeelTest, APickupBurstsWhereItWasTaken) {
  StartStillGame(4);
  const Vec3 at = Head().position() + Vec3{0, 0.1f, 0};
  std::vector<ParticleBurst*> bursts;
  // Bursts are told apart only by their order among the components, so adding or reordering them
  // changes what the indexes below mean.
  for (const auto& c : Effects().components())
    if (auto* b = ComponentCast<ParticleBurst>(c.get())) bursts.push_back(b);
  ASSERT_EQ(bursts.size(), 2u) << "the hit's burst, then the pickup's";
  ParticleBurst& pickupBurst = *bursts[1];
  EXPECT_EQ(pickupBurst.alive(), 0);
  // The count is class-wide, so the test compares it with its value before the pickup.
  const int taken = FoodManager::PickUpCount;
  world().Instantiate(*Food().MPowerPrefab, at, 0);
  for (int i = 0; i < 10 && pickupBurst.alive() == 0; ++i) Frame();
  ASSERT_GT(pickupBurst.alive(), 0) << "the pickup bursts";
  EXPECT_EQ(FoodManager::PickUpCount, taken + 1) << "and the rules took it";
  // Reading the first particle relies on the assert above that at least one is alive.
  EXPECT_NEAR(pickupBurst.particles()[0].position.x, at.x, 0.5f);
  EXPECT_NEAR(pickupBurst.particles()[0].position.y, at.y, 0.5f);
  EXPECT_EQ(bursts[0]->alive(), 0) << "the hit's burst is the hits' alone";
}

TEST_F(HitFeelTest, ThePickupBurstLeavesTheWorldsRandomDrawsAlone) {
  Start();
  auto& burst = world().CreateObject("Burst").AddComponent<ParticleBurst>();
  // A copy of the generator, taken before the burst. If the burst drew even one number from the
  // world's own, the two sequences would be out of step in the four draws below.
  Random twin = world().random();
  EatFeel::PlayAside(world(), burst, {1, 2, 0});
  EXPECT_GT(burst.alive(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(world().random().Next(), twin.Next());
}

}  // namespace
}  // namespace sc::testing
