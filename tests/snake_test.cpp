// The snake's movement and the head's contact rules, on the real game scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "field/auto_destroy.h"
#include "field/food_manager.h"
#include "flow/power_kinds.h"
#include "flow/pref_keys.h"
#include "game_fixture.h"
#include "menus/ui_manager.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "snake/hit_box_behavior.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;

// The expected values fit size * (width - 50) / height, which takes a fixed 50 off the width
// before scaling: 5 * 1030 / 1920 is 515/192, and 5 * 490 / 960 for the smaller screen. The limit
// therefore depends on the pixel size as well as the aspect ratio.
TEST(SnakeGeometry, SideLimitFollowsTheScreen) {
  EXPECT_FLOAT_EQ(SnakeMovement::SideLimit(5, 1080, 1920), 515.0f / 192.0f);
  EXPECT_FLOAT_EQ(SnakeMovement::SideLimit(5, 540, 960), 5.0f * 490 / 960);
  // A height of zero has to give a limit of exactly 0 instead of a division by zero.
  EXPECT_EQ(SnakeMovement::SideLimit(5, 1080, 0), 0.0f);  // a minimised window
}

// The force is the factor times the finger's travel, so 50 * (1.5 - 1) gives 25. The starting
// point does not matter, only the difference, and the sign carries the direction. The vertical
// part stays exactly zero.
TEST(SnakeGeometry, SteeringForcePointsTheWayTheFingerMoved) {
  struct Case {
    float previous, current, forceX;
  } cases[] = {{0, 0, 0}, {0, 0.2f, 10}, {0.2f, 0, -10}, {1, 1.5f, 25}};
  for (const Case& c : cases) {
    const Vec2 f = SnakeMovement::SteeringForce(50, c.previous, c.current);
    EXPECT_NEAR(f.x, c.forceX, 1e-4) << c.previous << " -> " << c.current;
    EXPECT_EQ(f.y, 0);
  }
}

TEST(SnakeGeometry, FollowFactorIsCappedAtHalf) {
  // 4 * (1/60) * 0.5 / 0.25 is 2/15, below the cap. With 2.0 in place of 0.5 on the next line the
  // same product is about 0.533, so the cap of 0.5 takes over.
  EXPECT_FLOAT_EQ(SnakeMovement::FollowFactor(4, 1.0f / 60, 0.5f, 0.25f), 2.0f / 15);
  EXPECT_FLOAT_EQ(SnakeMovement::FollowFactor(4, 1.0f / 60, 2.0f, 0.25f), 0.5f);
  // Both distances at zero would make 0 / 0, and a NaN factor would spread into the segment
  // positions.
  EXPECT_EQ(SnakeMovement::FollowFactor(4, 1.0f / 60, 0, 0), 0.0f);  // never NaN
}

// Fractions are cut towards zero, so -5.7 becomes -5 and not -6. NaN and infinity become 0, while
// finite values too large to keep are clamped to plus or minus 1000000000. Converting such floats
// directly to an integer would be undefined behaviour.
TEST(SnakeGeometry, StoredCarryBecomesASafeWholeNumber) {
  struct Case {
    float stored;
    std::int64_t expected;
  } cases[] = {{5.9f, 5}, {-5.7f, -5}, {NAN, 0}, {INFINITY, 0}, {1e30f, 1000000000}, {-1e30f, -1000000000}};
  for (const Case& c : cases) EXPECT_EQ(HitBoxBehavior::CarryToInt(c.stored), c.expected) << c.stored;
}

// The sum saturates at the ends of the 64-bit range instead of overflowing. The last case shows
// that a full score is not stuck: adding -1 to the maximum still lowers it.
TEST(SnakeGeometry, ScoreHoldsAtItsLimits) {
  // SCORE is static and shared by the tests in this process, so the old value is put back at the
  // end.
  const std::int64_t saved = GameController::SCORE;
  const struct {
    std::int64_t start, add, expected;
  } cases[] = {
      {5, 7, 12}, {INT64_MAX - 1, 5, INT64_MAX}, {INT64_MIN + 1, -5, INT64_MIN}, {INT64_MAX, -1, INT64_MAX - 1}};
  for (const auto& c : cases) {
    GameController::SCORE = c.start;
    GameController::AddScore(c.add);
    EXPECT_EQ(GameController::SCORE, c.expected) << c.start << " + " << c.add;
  }
  GameController::SCORE = saved;
}

class SnakeTest : public GameFixture {
 protected:
  // A block far above the snake with the given lives (after its own start-up).
  AutoDestroy& Block(std::int64_t life, std::int64_t blockLife, std::int64_t blockLife1, std::int64_t boxLife = 0) {
    GameObject& o = world().CreateObject("SimpleBox");
    o.tag = "SimpleBox";
    o.localPosition = {0, 100, 0};
    auto& box = o.AddComponent<AutoDestroy>();
    // The lives are written only after this frame, so that values assigned during the component's
    // start-up cannot replace them. The height of 100 keeps the block out of the snake's way,
    // leaving Hit as the source of contacts.
    Frame();
    box.life = life;
    box.blockLife = blockLife;
    box.blockLife1 = blockLife1;
    box.boxLife = boxLife;
    return box;
  }

  // The head touches the block once; the frame ends. Returns the block's life after the
  // contact (a game over at the end of the frame clears the field, block included).
  std::int64_t Hit(AutoDestroy& box) {
    // An empty body is reported as a test failure but does not crash: the block's life is returned
    // unchanged and no frame is run.
    EXPECT_FALSE(snake().BodyParts.empty());
    GameObject* head = snake().BodyParts.empty() ? nullptr : snake().BodyParts[0].get();
    if (!head) return box.life;
    // The collision callback is called directly, so each call is exactly one contact, whatever the
    // physics step would have found.
    head->GetComponent<HitBoxBehavior>()->OnCollisionEnter2D({&box.gameObject(), nullptr, {0, 0}});
    const std::int64_t life = box.life;
    Frame();
    return life;
  }

  void Touch(GameObject& segment, GameObject& pickup) {
    // No frame is run here, so callers see the immediate effects, and a taken pickup is still
    // readable while its destruction is pending.
    segment.GetComponent<HitBoxBehavior>()->OnTriggerEnter2D({&pickup, nullptr, {0, 0}});
  }

  std::size_t segments() { return snake().BodyParts.size(); }
};

TEST_F(SnakeTest, BodyIsCreatedHiddenInTheMenuAndShownByTheStart) {
  Start();
  EXPECT_TRUE(snake().BodyParts.empty());
  FramesFor(0.15f);
  ASSERT_EQ(segments(), 4u);
  for (const auto& s : snake().BodyParts) EXPECT_FALSE(s->activeSelf());
  // The body list and the scene hierarchy must agree on the head: list index 0 is also child 0 of
  // the snake.
  EXPECT_EQ(snake().gameObject().child(0), snake().BodyParts[0].get());  // head first
  ClickNamed("Start");
  for (const auto& s : snake().BodyParts) EXPECT_TRUE(s->activeSelf());
  EXPECT_EQ(snake().PartsAmountTextMesh->gameObject().parent(), snake().BodyParts[0].get());
  // The first pellet row stands at height 0, where the new head is made: it may be eaten.
  EXPECT_EQ(snake().PartsAmountTextMesh->text, std::to_string(segments()));
}

TEST_F(SnakeTest, HeadClimbsAndIsKeptInsideTheSideLimit) {
  StartStillGame(4);
  snake().speed = 4;
  GameObject& head = *snake().BodyParts[0];
  const float y0 = head.position().y;
  FramesFor(1);
  EXPECT_NEAR(head.position().y - y0, 4, 0.3);
  const float L = SnakeMovement::SideLimit(5, world().screenWidth(), world().screenHeight());
  // The head is placed well out on each side in turn, and a single frame must bring it back to
  // about 0.01 inside the limit.
  for (float x : {3.0f, -3.0f}) {
    head.SetPosition({x, head.position().y, 0});
    Frame();
    EXPECT_NEAR(std::fabs(head.position().x), L - 0.01f, 0.05f) << x;
  }
}

// A finger dragged sideways pushes the head that way through the physics step, and the
// body follows it.
TEST_F(SnakeTest, DraggingSteersTheHead) {
  for (const float direction : {1.0f, -1.0f}) {
    SCOPED_TRACE(direction);
    // Each direction gets a new world and empty preferences, so the second run does not inherit
    // the first one's position or state. The world is dropped before its store is replaced.
    world_.reset();
    prefs_ = std::make_unique<MemoryPrefsStore>();
    StartStillGame(6);
    snake().speed = 4;
    GameObject& head = *snake().BodyParts[0];
    const float x0 = head.position().x;
    Vec2 finger{270, 800};
    world().input().Press(finger);
    Frame();
    // Twenty frames of 6 pixels make a drag of 120 pixels. The finger has to move every frame,
    // because the force comes from the change in position and a resting finger gives none.
    for (int i = 0; i < 20; ++i) {
      finger.x += 6 * direction;
      world().input().pointerHeld = true;
      world().input().Move(finger);
      Frame();
    }
    world().input().Release();
    Frame();
    // Multiplying by the direction turns a move to the left into a positive distance, so one check
    // serves both runs.
    EXPECT_GT((head.position().x - x0) * direction, 0.5f) << "the head went the finger's way";
    FramesFor(0.5f);
    EXPECT_GT((snake().BodyParts[1]->position().x - x0) * direction, 0.2f) << "the body follows";
  }
}

TEST_F(SnakeTest, FollowStepMovesAtMostTwentyOneSegmentsBehindTheHead) {
  StartStillGame(30);
  snake().speed = 4;
  // A straight column with gaps of 0.5 gives each segment a known place, so any movement during
  // the next frame shows up against the saved copy.
  for (std::size_t i = 0; i < segments(); ++i) snake().BodyParts[i]->SetPosition({0, -0.5f * i, 0});
  std::vector<Vec3> before;
  for (const auto& s : snake().BodyParts) before.push_back(s->position());
  Frame();
  // Index 0 is the head, so the followers 1 to 21 move in this frame and those from 22 to the tail
  // at 29 stay where they are.
  for (std::size_t i = 1; i <= 21; ++i) EXPECT_NE(snake().BodyParts[i]->position(), before[i]) << i;
  for (std::size_t i = 22; i < 30; ++i) EXPECT_NEAR(snake().BodyParts[i]->position().y, before[i].y, 1e-3) << i;
}

TEST_F(SnakeTest, PauseStopsEveryMovement) {
  StartStillGame(4);
  snake().speed = 4;
  ClickNamed("Pause");
  const Vec3 before = snake().BodyParts[0]->position();
  FramesFor(0.5f);
  EXPECT_EQ(snake().BodyParts[0]->position().y, before.y);
}

struct HitCase {
  const char* name;
  // The block's boxLife counts contacts already made, so starting it at 10 or 11 skips the single
  // hits and goes straight to the heavy ones.
  std::int64_t life, blockLife, blockLife1, boxLife;
  int segments, contacts;
  float storedCarry;  // < 0: none stored
  std::int64_t scoreGain, lifeAfter;
  std::size_t segmentsAfter;
};

class HitRules : public SnakeTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitRules, ContactsCostSegmentsAndGiveScore) {
  const HitCase& c = GetParam();
  StartStillGame(c.segments);
  if (c.storedCarry >= 0)
    prefs().SetFloat(keys::CurrentValue, c.storedCarry);
  else
    prefs().DeleteKey(keys::CurrentValue);
  AutoDestroy& box = Block(c.life, c.blockLife, c.blockLife1, c.boxLife);
  const std::int64_t score0 = GameController::SCORE;
  std::int64_t life = box.life;
  std::size_t left = segments();
  // The loop stops early once the body is empty, since Hit needs a head. Both results are taken
  // after each contact, so the last one made decides.
  for (int i = 0; i < c.contacts && !snake().BodyParts.empty(); ++i) {
    life = Hit(box);
    // Outside a running game the length counts as 0, whatever the list holds after the game over.
    left = GameController::gameState == State::GAME ? segments() : 0;
  }
  EXPECT_EQ(GameController::SCORE - score0, c.scoreGain);
  EXPECT_EQ(life, c.lifeAfter);
  EXPECT_EQ(left, c.segmentsAfter);
  // A list entry tests false once its object is destroyed, so this catches segments destroyed
  // without being removed from the list.
  for (const auto& s : snake().BodyParts) EXPECT_TRUE(s) << "a destroyed segment stayed listed";
}

// The first ten contacts cost one segment and one life each; later ones take 10, 15 or 25 by block
// size: 60 - 10 * 1 - 5 * 10 is 0 after 15 contacts. A heavy hit larger than the body leaves one
// segment, or none if only the head was left. When the block has less life than a heavy hit, the
// stored carry is used: 5 scores 5 and costs 5 + 1 segments, so 20 becomes 14. A carry of 25
// drives a life of 8 to -17, and with none stored only the head is lost.
INSTANTIATE_TEST_SUITE_P(
    Blocks, HitRules,
    ::testing::Values(HitCase{"SingleHitsOnly", 30, 30, 30, 0, 40, 30, -1, 30, 0, 10},
                      HitCase{"TenSinglesThenHeavyTens", 60, 60, 60, 0, 60, 15, -1, 60, 0, 1},
                      HitCase{"HeavyAgainstShortSnake", 60, 60, 60, 10, 3, 1, -1, 10, 50, 1},
                      HitCase{"HeavyAgainstLastSegment", 60, 60, 60, 10, 1, 1, -1, 10, 50, 0},
                      HitCase{"LastHeavyTakesTheCarry", 5, 60, 60, 10, 20, 1, 5, 5, 0, 14},
                      HitCase{"LastHeavyWithNothingStored", 5, 60, 60, 10, 20, 1, -1, 0, 5, 19},
                      // Two segments: a carry of 2 or more is not below the length, so only the head goes.
                      HitCase{"LastHeavyOnTwoSegments", 5, 60, 60, 10, 2, 1, 5, 5, 0, 1},
                      HitCase{"LastHeavyOnTwoSegmentsCarryTwo", 5, 60, 60, 10, 2, 1, 2, 2, 3, 1},
                      HitCase{"LastHeavyTakesAnotherBlocksCarry", 8, 60, 60, 10, 40, 1, 25, 25, -17, 14},
                      HitCase{"HundredTakesTensAfterTenSingles", 100, 100, 100, 0, 40, 11, -1, 20, 80, 20},
                      HitCase{"LargeBlockHeavyFifteen", 120, 120, 120, 11, 40, 1, -1, 15, 105, 25},
                      HitCase{"HugeBlockHeavyTwentyFive", 200, 200, 200, 11, 40, 1, -1, 25, 175, 15}),
    [](const auto& info) { return std::string(info.param.name); });

// The score power doubles the points but not the damage: one life gives 2. The speed power takes
// all 40 lives in one contact, and both together score 80. In each case the contact costs a single
// segment.
TEST_F(SnakeTest, DoublePowersChangeTheHit) {
  struct Case {
    int speed, score;
    std::int64_t gain, lifeAfter;
  } cases[] = {{0, 1, 2, 39}, {1, 0, 40, 0}, {1, 1, 80, 0}};
  // One snake serves all three cases and gets shorter each time, so score and length are compared
  // with values read just before the hit.
  StartStillGame(10);
  for (const Case& c : cases) {
    prefs().SetInt(keys::SpeedPowerCount, c.speed);
    prefs().SetInt(keys::ScorePowerCount, c.score);
    AutoDestroy& box = Block(40, 40, 40);
    const std::int64_t score0 = GameController::SCORE;
    const std::size_t before = segments();
    Hit(box);
    EXPECT_EQ(GameController::SCORE - score0, c.gain) << c.speed << c.score;
    EXPECT_EQ(box.life, c.lifeAfter);
    EXPECT_EQ(segments(), before - 1);
  }
}

TEST_F(SnakeTest, DestroyerAddsTheBlocksLifeAndRemovesIt) {
  StartStillGame(5);
  prefs().SetInt(keys::DestroyerPowerCount, 1);
  UIManager::isSpower = true;
  AutoDestroy& box = Block(30, 30, 30);
  // This handle turns false when the block is destroyed. The plain reference must not be read
  // after the hit, because its object is gone by then.
  Ref<GameObject> block(&box.gameObject());
  Hit(box);
  // The head's contact scores the block's 30 lives plus 1. The body segment's contact further down
  // adds exactly 12, which makes 43.
  EXPECT_EQ(GameController::SCORE, 31);
  EXPECT_EQ(segments(), 4u);
  EXPECT_FALSE(block);
  // A body segment brushing a block takes its life and loses nothing.
  AutoDestroy& other = Block(12, 12, 12);
  snake().BodyParts[2]->GetComponent<HitBoxBehavior>()->OnCollisionEnter2D({&other.gameObject(), nullptr, {}});
  Frame();
  EXPECT_EQ(GameController::SCORE, 43);
  EXPECT_EQ(segments(), 4u);
}

TEST_F(SnakeTest, HitOutsideAGameCostsTheHeadButNothingElse) {
  StartStillGame(4);
  AutoDestroy& box = Block(10, 10, 10);
  // Outside GAME the contact still removes the head and is still counted in boxLife, but the
  // block's life and the score do not change.
  GameController::gameState = State::REVIVE;
  Hit(box);
  EXPECT_EQ(GameController::SCORE, 0);
  EXPECT_EQ(box.life, 10);
  EXPECT_EQ(box.boxLife, 1);
  EXPECT_EQ(segments(), 3u);
  for (const auto& s : snake().BodyParts) EXPECT_TRUE(s);
}

TEST_F(SnakeTest, FoodAndPickupsTakenByTheHeadOnly) {
  StartStillGame(4);
  const auto pickup = [&](const char* tag, int amount = 0) -> GameObject& {
    GameObject& o = world().CreateObject(tag);
    o.tag = tag;
    if (amount) o.AddComponent<FoodBehavior>().foodAmount = amount;
    return o;
  };
  GameObject& pellet = pickup("Food", 3);
  Touch(*snake().BodyParts[1], pellet);  // a body segment: nothing
  EXPECT_EQ(segments(), 4u);
  Touch(*snake().BodyParts[0], pellet);
  // The amount on the pellet is the number of segments added: 4 + 3 is 7. The earlier touch by a
  // body segment left both the length and the pellet as they were.
  EXPECT_EQ(segments(), 7u);
  EXPECT_TRUE(pellet.destroyPending());

  Touch(*snake().BodyParts[0], pickup("Spower"));
  EXPECT_EQ(Get(prefs(), keys::DestroyerPowerCount), 1);
  EXPECT_EQ(Get(prefs(), keys::DestroyerPower), 1);
  EXPECT_TRUE(UIManager::isSpower);
  EXPECT_FLOAT_EQ(snake().PowerUpTimer, gc().setDestroyerTime);
  EXPECT_EQ(FoodManager::PickUpCount, 2);

  Touch(*snake().BodyParts[0], pickup("Dpower"));
  EXPECT_EQ(Get(prefs(), keys::DPowerCount), 0);  // used at once
  EXPECT_EQ(Get(prefs(), keys::Dpower), 1);
  EXPECT_TRUE(UIManager::isDpwer);

  // A value unlike a fresh countdown is set first, so a restart of the timer would be noticed.
  // With sound off the power is still counted.
  snake().PowerUpTimer = 1.5f;
  prefs().SetInt(keys::Sound, 0);
  Touch(*snake().BodyParts[0], pickup("Score"));
  EXPECT_EQ(Get(prefs(), keys::ScorePowerCount), 1);
  EXPECT_FLOAT_EQ(snake().PowerUpTimer, 1.5f);  // silent: the countdown stays
}

// Every segment pulls once a frame: 20 segments pull food 20 x half a physics step closer.
TEST_F(SnakeTest, MagnetPullsNearFoodOncePerSegment) {
  StartStillGame(20);
  prefs().SetInt(keys::MagnetPower, 1);
  UIManager::isMpower = true;
  const Vec3 head = snake().BodyParts[0]->position();
  const auto pellet = [&](Vec3 at) -> GameObject& {
    GameObject& o = world().CreateObject("Food");
    o.tag = "Food";
    o.localPosition = at;
    return o;
  };
  GameObject& near = pellet(head + Vec3{1.5f, 0, 0});
  GameObject& far = pellet(head + Vec3{2.5f, 0, 0});
  Frame();
  // Each of the 20 segments pulls by half a fixed step, 10 steps in all; a fixed step of 0.02
  // would bring the pellet 0.2 closer. The pellet 2.5 away is out of reach and must not move.
  const float step = 20 * 0.5f * world().time().fixedDeltaTime;
  EXPECT_NEAR(Distance(near.position(), snake().BodyParts[0]->position()), 1.5f - step, 1e-3);
  EXPECT_NEAR(Distance(far.position(), snake().BodyParts[0]->position()), 2.5f, 1e-3);
}

TEST_F(SnakeTest, CountdownShowsWholeSeconds) {
  StartStillGame(4);
  const auto* text = snake().PowerUpTimerText->GetComponent<UiText>();
  struct Case {
    float timer;
    const char* shown;
  } cases[] = {{3.9f, "3"}, {0.99f, ""}, {12.5f, "12"}};
  // The seconds are cut, not rounded, so 3.9 shows 3, and below one second the text is empty
  // instead of showing 0.
  for (const Case& c : cases) {
    snake().PowerUpTimer = c.timer + 1.0f / 60;  // the frame counts it down first
    Frame();
    EXPECT_EQ(text->text, c.shown) << c.timer;
  }
}

TEST_F(SnakeTest, PowerTintFollowsTheFirstKeyAtOne) {
  StartStillGame(3);
  const auto colour = [&] { return snake().BodyParts[0]->GetComponent<SpriteRenderer>()->color; };
  prefs().SetInt(keys::MagnetPowerCount, 1);
  prefs().SetInt(keys::ScorePowerCount, 1);
  Frame();
  EXPECT_EQ(colour(), Color::FromBytes(247, 118, 186));
  // Only a count of exactly 1 selects a tint. At 2 the magnet is passed over and the score power,
  // still at 1, gives the colour.
  prefs().SetInt(keys::MagnetPowerCount, 2);
  Frame();
  EXPECT_EQ(colour(), Color::FromBytes(81, 165, 93));
  prefs().SetInt(keys::ScorePowerCount, 0);
  Frame();
  EXPECT_EQ(colour(), (Color{0, 0, 0, 0}));
}

// The tint is painted only where it is missing: segments that come while a power runs,
// whichever segment was lost meanwhile, take it; a change of kind repaints the whole body.
TEST_F(SnakeTest, PowerTintReachesEverySegmentAsTheBodyChanges) {
  StartStillGame(3);
  const Color magnet = Power(PowerId::Magnet).tint, score = Power(PowerId::DoubleScore).tint;
  const auto colours = [&] {
    std::vector<Color> out;
    for (const auto& s : snake().BodyParts) out.push_back(s->GetComponent<SpriteRenderer>()->color);
    return out;
  };
  const auto all = [](std::size_t n, Color c) { return std::vector<Color>(n, c); };
  prefs().SetInt(keys::ScorePowerCount, 1);
  Frame();
  EXPECT_EQ(colours(), all(3, score));
  SetSegments(6);  // new tail segments
  Frame();
  EXPECT_EQ(colours(), all(6, score));
  SetSegments(4);  // the last painted one goes, then two more come
  SetSegments(6);
  Frame();
  EXPECT_EQ(colours(), all(6, score));
  // The length is 6 again after this swap although the segments differ, so comparing lengths alone
  // would miss the unpainted newcomer. Destroying the object and removing its list entry are
  // separate steps, and both are needed.
  world().Destroy(*snake().BodyParts[0]);  // the head is lost
  snake().RemoveAt(0);
  snake().AddBodyPart();
  Frame();
  EXPECT_EQ(colours(), all(6, score));
  // The kind changes in the same frame as a segment is added, so the six old segments and the new
  // one must all end up in the magnet colour.
  prefs().SetInt(keys::MagnetPowerCount, 1);  // comes first in the tint order
  snake().AddBodyPart();
  Frame();
  EXPECT_EQ(colours(), all(7, magnet));
  prefs().SetInt(keys::MagnetPowerCount, 0);
  prefs().SetInt(keys::ScorePowerCount, 0);
  Frame();
  EXPECT_EQ(colours(), all(7, snake().snake));
  snake().AddBodyPart();  // the template was given the resting colour
  Frame();
  EXPECT_EQ(colours(), all(8, snake().snake));
}

TEST_F(SnakeTest, LosingTheLastSegmentEndsTheGame) {
  StartStillGame(1);
  AutoDestroy& box = Block(10, 10, 10);
  Hit(box);
  Frame();
  EXPECT_EQ(GameController::gameState, State::GAMEOVER);
}

TEST_F(SnakeTest, NoHandOverWhileARequestedBodyIsOnItsWay) {
  StartStillGame(2);
  // Destroying the objects and clearing the list leaves an empty body, which would normally end
  // the game. The pending request from SpawnBodyParts has to hold that off until the four new
  // segments arrive.
  for (const auto& s : snake().BodyParts) world().Destroy(*s);
  snake().BodyParts.clear();
  snake().SpawnBodyParts();
  Frame();
  EXPECT_EQ(GameController::gameState, State::GAME);
  FramesFor(0.15f);
  EXPECT_EQ(GameController::gameState, State::GAME);
  EXPECT_EQ(segments(), 4u);
}

TEST_F(SnakeTest, ANewBodyOnALiveOneStaysHeadFirst) {
  StartStillGame(3);
  snake().SpawnBodyParts();
  FramesFor(0.15f);
  // The result is 4 and not 3 + 4: the new body replaces the living one, with its head back at
  // height 0.
  ASSERT_EQ(segments(), 4u);
  EXPECT_EQ(snake().gameObject().child(0), snake().BodyParts[0].get());
  EXPECT_EQ(snake().BodyParts[0]->position().y, 0);
}

// The snake climbs into the first row on its own: every point scored cost one segment.
TEST_F(SnakeTest, ClimbIntoTheFirstRowTradesSegmentsForScore) {
  Start();
  FramesFor(0.2f);
  ClickNamed("Start");
  const std::size_t length = segments();
  // The climb is limited to 480 frames, so a snake that never scores fails the check below instead
  // of hanging the test.
  for (int i = 0; i < 60 * 8 && GameController::SCORE == 0; ++i) Frame();
  ASSERT_GT(GameController::SCORE, 0) << "the snake never reached a block";
  for (int i = 0; i < 30 && GameController::gameState == State::GAME; ++i) {
    // Score and length must add up to the starting length on every frame: from 4 segments, a score
    // of 1 leaves 3. The loop ends with the game, as the body no longer follows this rule
    // afterwards.
    EXPECT_EQ(static_cast<std::size_t>(GameController::SCORE) + segments(), length);
    Frame();
  }
}

}  // namespace
}  // namespace sc::testing
