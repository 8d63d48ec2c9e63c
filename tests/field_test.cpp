// The block spawner, the blocks' own rules and their bars, and the block template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "field/auto_destroy.h"
#include "field/block_flash.h"
#include "field/blocks_manager.h"
#include "flow/game_controller.h"
#include "game/layers.h"
#include "game_fixture.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "scenes/block_template.h"
#include "scenes/game_scene.h"
#include "snake/snake_movement.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;

// What a contact handler is told when `other` is the other side.
Collision2D With(GameObject& other) {
  // The contact rules read the other side from `gameObject`. A `Collision2D` left at its defaults
  // stands for a contact with no object, which ContactWithNoObjectIsIgnored passes in as `{}`.
  Collision2D c;
  c.gameObject = &other;
  return c;
}

// A small field: camera, snake manager with plain segments, and the block spawner with the
// real block template, on a 540 x 960 screen (u = 0.5625).
class FieldTest : public WorldFixture {
 protected:
  // Twice the camera size 5 gives a visible height of 10; 540/960 of that is a width of 5.625, and
  // a tenth of it is 0.5625. The value is 9/16, exact in binary, so the tests can compare column
  // positions with EXPECT_EQ instead of a tolerance.
  static constexpr float kU = 0.5625f;

  void SetUp() override {
    // No frame runs in here, so nothing has started when a test body begins. That lets each test
    // choose whether segments exist when the spawner starts: with a head, the start places a row;
    // without one, it places nothing.
    settings_ = DefaultSettings();
    WorldServices services;
    services.assets = GameAssets();
    services.screenWidth = 540;
    services.screenHeight = 960;
    MakeWorld(std::move(services));
    world_->time().fixedDeltaTime = kDt;
    SetCollisionLayers(world_->physics());

    GameObject& cameraObject = world_->CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.AddComponent<Camera>().orthographicSize = 5;

    GameObject& manager = world_->CreateObject("Snake Manager");
    manager.tag = "SnakeManager";
    snake_ = &manager.AddComponent<SnakeMovement>();
    snake_->initialAmount = 0;  // the tests place the segments themselves
    // With no speed the head stays where a test puts it, so climbs and heights come only from
    // SetHeadY.
    snake_->speed = 0;

    // The template sits in the world but does not take part in play: it is copied by Instantiate,
    // and CountNamed leaves it out.
    block_ = &BuildBlockTemplate(*world_, settings_);
    GameObject& spawnerObject = world_->CreateObject("Blocks Manager");
    spawner_ = &spawnerObject.AddComponent<BlocksManager>();
    spawner_->SM = snake_;
    spawner_->BlockPrefab = block_;
    spawner_->distanceSnakeBarrier = settings_.field.distanceSnakeBarrier;
    spawner_->minSpawnDist = settings_.field.minSpawnDist;
    spawner_->minSpawnTime = settings_.field.minSpawnTime;
    spawner_->maxSpawnTime = settings_.field.maxSpawnTime;
  }

  // Plain segments under the snake manager, head first at (0, headY).
  void AddSegments(int count, float headY = 0) {
    // Segments go in twice, as children of the manager and as entries of `BodyParts`, because the
    // code under test may look at either. Three segments from 2.4 stand at 2.4, 2.15 and 1.9. The
    // first child is the head, so a second call would add to the tail and not replace the head.
    for (int i = 0; i < count; ++i) {
      GameObject& s = world_->CreateObject("Segment", &snake_->gameObject());
      s.SetPosition({0, headY - 0.25f * static_cast<float>(i), 0});
      snake_->BodyParts.emplace_back(&s);
    }
  }
  // Needs at least one segment; call AddSegments first.
  GameObject& head() { return *snake_->gameObject().child(0); }
  void SetHeadY(float y) { head().SetPosition({head().position().x, y, 0}); }
  float RowHeight(float headY) const {
    // Uses the default barrier distance and `kU`, so it only fits tests that keep both.
    // ColumnsFollowTheScreenShape changes the screen and the distance, and therefore writes its
    // heights out as numbers.
    return BlocksManager::PlacementHeight(settings_.field.distanceSnakeBarrier, kU, true, headY);
  }

  // A live block copied from the template at `at`, started by one frame.
  AutoDestroy& StartedBlock(Vec3 at, std::string name = "Box") {
    // The frame runs the block's start, which draws its life and records its start position, so a
    // test must set its own life afterwards. If this is the first frame of the test, the spawner
    // starts too and adds a row when there is a head.
    GameObject& b = world_->Instantiate(*block_, at, 0);
    b.name = std::move(name);
    b.tag = "SimpleBox";
    Frame();
    return *b.GetComponent<AutoDestroy>();
  }

  // A block with only the block component (no colliders): for calling the contact rules
  // directly, with no physics step in between.
  AutoDestroy& BareBlock(const char* name, Vec3 at, std::int64_t life) {
    GameObject& b = world_->CreateObject(name);
    b.tag = "SimpleBox";
    b.SetPosition(at);
    auto& rules = b.AddComponent<AutoDestroy>();
    // This value lasts only until the block's first frame, where the start draws a new life. Tests
    // that need a certain life either call the handler before any frame or set the life again
    // after one.
    rules.life = life;
    return rules;
  }

  std::size_t CountNamed(std::string_view name) const {
    std::size_t n = 0;
    // Objects waiting to be destroyed are left out, so the count is right straight after a Destroy
    // call, without waiting for the end of the frame that removes them.
    for (const auto& o : world_->objects())
      if (!o->isTemplate() && !o->destroyPending() && o->name == name) ++n;
    return n;
  }

  Settings settings_;
  // The world owns the objects behind these pointers. SetUp fills them in, and the world exists
  // anew for each test, so nothing here may be kept beyond one.
  SnakeMovement* snake_ = nullptr;
  // Changes made to the template show in every copy made afterwards; the bar test uses this to add
  // a third bar.
  GameObject* block_ = nullptr;
  BlocksManager* spawner_ = nullptr;
};

// ---- field geometry ------------------------------------------------------------------

TEST(FieldGeometry, ColumnUnitIsATenthOfTheVisibleWidthAndZeroWithoutAScreen) {
  // For the first row, the height is 20, the width 20 * 1080/1920 = 11.25, and a tenth of that
  // 1.125. The rows with a zero would divide by zero if worked out plainly, 0/0 giving NaN and
  // 540/0 infinity.
  const struct {
    float size;
    int w, h;
    float u;
  } cases[] = {
      {10, 1080, 1920, 1.125f}, {5, 540, 960, 0.5625f},
      {5, 0, 960, 0.0f},        {5, 540, 0, 0.0f},  // a minimised window: no NaN, no infinity
      {5, 0, 0, 0.0f},
  };
  for (const auto& c : cases) {
    const float u = BlocksManager::ColumnUnit(c.size, c.w, c.h);
    EXPECT_FALSE(std::isnan(u)) << c.w << "x" << c.h;
    EXPECT_EQ(u, c.u) << c.w << "x" << c.h;
  }
}

TEST(FieldGeometry, PlacementHeightTruncatesTheHeadHeightTowardZero) {
  // The height is the whole-number part of the head's y plus the distance plus two column units.
  // For the first row: 7 + 6 + 2.25 = 15.25. Truncation goes toward zero, so -0.5 counts as 0
  // (8.25) and -1.5 as -1 (7.25), where rounding down would give one less. A NaN head counts as 0:
  // 10 + 1.125.
  const struct {
    float distance, u;
    bool hasHead;
    float headY, h;
  } cases[] = {
      {6, 1.125f, true, 7.9f, 15.25f},
      {6, 1.125f, true, -0.5f, 8.25f},
      {6, 1.125f, true, -1.5f, 7.25f},
      {10, 0.5625f, true, 3.0f, 14.125f},
      {10, 0.5625f, false, 3.0f, 0.0f},  // no head: height 0
      {10, 0.5625f, true, std::nanf(""), 11.125f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BlocksManager::PlacementHeight(c.distance, c.u, c.hasHead, c.headY), c.h) << c.headY;
}

TEST(FieldGeometry, SamePositionUsesTheSquaredDistanceBound) {
  // The bound applies to the squared distance: an offset of 0.000005 squares to 2.5e-11 and still
  // counts as equal, while 0.00002 squares to 4e-10 and does not.
  EXPECT_TRUE(BlocksManager::SamePosition({1, 2, 0}, {1, 2, 0}));
  EXPECT_TRUE(BlocksManager::SamePosition({1, 2, 0}, {1, 2.000005f, 0}));
  EXPECT_FALSE(BlocksManager::SamePosition({1, 2, 0}, {1, 2.00002f, 0}));
}

// ---- the spawner ---------------------------------------------------------------------

TEST_F(FieldTest, StartWithoutHeadPlacesNothing) {
  Frame();
  EXPECT_EQ(BlocksManager::_instance.get(), spawner_);
  EXPECT_TRUE(spawner_->BodyParts.empty());
  EXPECT_EQ(CountNamed("SimpleBox"), 0u);
  EXPECT_EQ(spawner_->previousSnakePos, (Vec2{0, 0}));
  // The first interval is drawn at the start even though no row could be placed, so the
  // single-block timer has a valid limit from the first game frame on.
  EXPECT_GE(spawner_->randomTime, settings_.field.minSpawnTime);
  EXPECT_LE(spawner_->randomTime, settings_.field.maxSpawnTime);
}

TEST_F(FieldTest, StartPlacesOneRowAcrossTheFiveColumnsEvenOutsideTheGame) {
  AddSegments(3, 2.4f);
  Frame();  // MENU: only the start call places anything
  ASSERT_EQ(spawner_->BodyParts.size(), 5u);
  // Columns are two units apart and centred on 0, which puts the outer ones at four units, half a
  // lane inside the screen edge at five.
  const float xs[] = {-4 * kU, -2 * kU, 0, 2 * kU, 4 * kU};
  for (std::size_t i = 0; i < 5; ++i) {
    const GameObject& b = *spawner_->BodyParts[i];
    EXPECT_EQ(b.name, "SimpleBox");
    EXPECT_EQ(b.tag, "SimpleBox");
    EXPECT_EQ(b.parent(), &spawner_->gameObject());
    EXPECT_EQ(b.localPosition, (Vec3{xs[i], RowHeight(2.4f), 0}));
    EXPECT_EQ(b.rotation(), 0);
  }
  // The row runs from left to right and leaves `boxInstance` and `spawnPos` on the rightmost
  // column. The single-block rule later compares against that leftover position, so the order of
  // the columns matters beyond this call.
  EXPECT_EQ(spawner_->boxInstance.get(), spawner_->BodyParts.back().get());
  EXPECT_EQ(spawner_->spawnPos, (Vec3{4 * kU, RowHeight(2.4f), 0}));
  // The full head height 2.4 is remembered, not the truncated 2 used for placement, so the climb
  // to the next row is measured from where the head really was.
  EXPECT_EQ(spawner_->previousSnakePos, (Vec2{0, 2.4f}));
}

TEST_F(FieldTest, ColumnsFollowTheScreenShape) {
  // These changes come before the first frame because the start places the row with whatever the
  // camera and screen say at that moment. With u = 1.125 the outer columns are at 4.5, and the
  // height is 7 + 6 + 2.25 = 15.25.
  world_->mainCamera()->orthographicSize = 10;
  world_->SetScreenSize(1080, 1920);
  spawner_->distanceSnakeBarrier = 6;
  AddSegments(1, 7.9f);
  Frame();
  ASSERT_EQ(spawner_->BodyParts.size(), 5u);
  const float xs[] = {-4.5f, -2.25f, 0, 2.25f, 4.5f};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(spawner_->BodyParts[i]->localPosition, (Vec3{xs[i], 15.25f, 0}));
}

TEST_F(FieldTest, NoScreenHeightGivesFinitePositions) {
  world_->SetScreenSize(540, 0);
  AddSegments(1, 1.0f);
  // Called directly, without a frame, so both placement paths meet the zero height. The column
  // unit becomes 0 and every column falls on x = 0.
  spawner_->SpawnBarrier();
  spawner_->SpawnBlock();
  for (const Vec3 p : {spawner_->spawnPos, spawner_->spawnPos1}) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_EQ(p.x, 0);
  }
}

TEST_F(FieldTest, RowWaitsWhileTheLastSingleAttemptTookItsHeight) {
  AddSegments(1, 3.0f);
  // Sets up by hand what an earlier single attempt at this height would have left behind. Row and
  // single blocks must not share a height, and the row checks this before placing its first block,
  // so it gives way as a whole and keeps the old `previousSnakePos`.
  spawner_->spawnPos1 = {0, RowHeight(3.0f), 0};
  spawner_->previousSnakePos = {1, 2};
  spawner_->SpawnBarrier();
  EXPECT_TRUE(spawner_->BodyParts.empty()) << "not even partly placed";
  EXPECT_EQ(spawner_->spawnPos, (Vec3{-4 * kU, RowHeight(3.0f), 0})) << "ends at the first column";
  EXPECT_EQ(spawner_->previousSnakePos, (Vec2{1, 2}));

  SetHeadY(3.7f);  // same whole-number height: still waiting
  spawner_->SpawnBarrier();
  EXPECT_TRUE(spawner_->BodyParts.empty());

  // At 4.0 the truncated height goes from 3 to 4, so the row no longer matches the single position
  // and all five columns are placed.
  SetHeadY(4.0f);
  spawner_->SpawnBarrier();
  EXPECT_EQ(spawner_->BodyParts.size(), 5u);
  EXPECT_EQ(spawner_->previousSnakePos, (Vec2{0, 4.0f}));
}

TEST_F(FieldTest, RowFromAHeadWithoutSegmentsWaitsOnTheInitialSinglePosition) {
  // No head: height 0, equal to the untouched single position, so nothing comes.
  spawner_->SpawnBarrier();
  EXPECT_TRUE(spawner_->BodyParts.empty());
}

TEST_F(FieldTest, RowSkipsColumnsWhereARowBlockStands) {
  // Uses up the spawner's start while there is no head. Otherwise the later Frame(2) would run it
  // and place a row of its own, spoiling the counts.
  Frame();  // started without a head
  AddSegments(1, 1.0f);
  spawner_->SpawnBarrier();
  ASSERT_EQ(spawner_->BodyParts.size(), 5u);
  world_->Destroy(*spawner_->BodyParts[2]);
  Frame(2);  // gone at the end of the first frame, dropped by the next clean-up
  ASSERT_EQ(spawner_->BodyParts.size(), 4u);
  spawner_->SpawnBarrier();  // same height: only the missing middle column is filled
  ASSERT_EQ(spawner_->BodyParts.size(), 5u);
  // The refilled column is appended, so the list is in order of placement and not of columns.
  // After a refill, an index no longer tells the column.
  EXPECT_EQ(spawner_->BodyParts.back()->localPosition, (Vec3{0, RowHeight(1.0f), 0}));
}

TEST_F(FieldTest, SingleBlockIsRefusedAtTheRowHeightAndWhileTheRightmostRowBlockStands) {
  AddSegments(1, 1.0f);
  spawner_->SpawnBarrier();
  ASSERT_EQ(spawner_->BodyParts.size(), 5u);

  // A row was just placed at this height, so a single block here would stand in it. The attempt
  // still writes `spawnPos1` before it is refused, which is what makes a later row at this height
  // wait.
  spawner_->SpawnBlock();  // same head height: same placement height, bit for bit
  EXPECT_EQ(spawner_->spawnPos1.y, spawner_->spawnPos.y);
  EXPECT_EQ(CountNamed("Box"), 0u);

  SetHeadY(2.0f);
  // The column is drawn at random, so one refusal could be chance; ten in a row show that the
  // standing row block holds back every column.
  for (int i = 0; i < 10; ++i) spawner_->SpawnBlock();
  EXPECT_EQ(CountNamed("Box"), 0u) << "the rightmost row block still stands at its slot";

  // Moving the block by half a unit is far beyond the SamePosition bound, so it no longer counts
  // as standing at the slot the last row ended on.
  spawner_->BodyParts.back()->localPosition.y += 0.5f;  // no longer at its slot
  spawner_->SpawnBlock();
  EXPECT_EQ(CountNamed("Box"), 1u);
}

TEST_F(FieldTest, SingleBlockComesAgainOnceTheRightmostRowBlockIsGone) {
  // The start must pass without a head here as well, or the frames below would add a second row.
  Frame();  // started without a head
  AddSegments(1, 1.0f);
  spawner_->SpawnBarrier();
  world_->Destroy(*spawner_->BodyParts.back());
  // The first of the two frames removes the block, and the clean-up in the second drops its entry,
  // which is why the list holds four below.
  Frame(2);
  SetHeadY(2.0f);
  spawner_->SpawnBlock();
  ASSERT_EQ(CountNamed("Box"), 1u);
  const GameObject& single = *spawner_->boxInstance1;
  EXPECT_EQ(single.name, "Box");
  EXPECT_EQ(single.tag, "SimpleBox");
  EXPECT_EQ(single.layer, layers::Default);
  EXPECT_EQ(single.parent(), &spawner_->gameObject());
  EXPECT_EQ(single.localPosition, spawner_->spawnPos1);
  EXPECT_EQ(spawner_->BodyParts.size(), 4u) << "single blocks never join the row list";
  // Each single block placed leaves its position in `Col4`. Later attempts check that list, so one
  // spot is not used twice before the next row attempt empties it.
  ASSERT_EQ(spawner_->Col4.size(), 1u);
  EXPECT_EQ(spawner_->Col4[0], spawner_->spawnPos1);
}

TEST_F(FieldTest, SingleBlockNeverTakesAPositionAlreadyTakenSinceTheLastRow) {
  AddSegments(1, 5.0f);
  // Marks all five columns as taken at this height without placing anything. With no row blocks in
  // the list, the rightmost-block rule cannot be the cause of the refusals that follow.
  for (int c = -2; c <= 2; ++c) spawner_->Col4.push_back({static_cast<float>(2 * c) * kU, RowHeight(5.0f), 0});
  for (int i = 0; i < 20; ++i) spawner_->SpawnBlock();
  EXPECT_EQ(CountNamed("Box"), 0u);

  // Another height is free again, in any column.
  SetHeadY(6.0f);
  spawner_->SpawnBlock();
  EXPECT_EQ(CountNamed("Box"), 1u);

  // Many attempts at one height fill each column once.
  SetHeadY(9.0f);
  // With an even draw over five columns, the chance that some column is missed in 60 attempts is
  // about 5 * 0.8^60, under one in 100,000, so this does not fail by chance in practice.
  for (int i = 0; i < 60; ++i) spawner_->SpawnBlock();
  // Floats work as keys here because each x is an exact multiple of the column unit, so equal
  // columns give identical values.
  std::map<float, int> perColumn;
  for (const Vec3& p : spawner_->Col4)
    if (p.y == RowHeight(9.0f)) ++perColumn[p.x];
  EXPECT_EQ(perColumn.size(), 5u);
  for (const auto& [x, n] : perColumn) EXPECT_EQ(n, 1) << x;
}

TEST_F(FieldTest, NothingIsPlacedOutsideTheGame) {
  AddSegments(1, 0.0f);
  Frame();  // start: one row
  ASSERT_EQ(spawner_->BodyParts.size(), 5u);
  for (const State state : {State::MENU, State::REVIVE, State::GAMEOVER}) {
    GameController::gameState = state;
    SetHeadY(15);  // the climb condition holds
    // Both reasons to place something are made true, so the game state alone must hold them back.
    // The timer must not even advance: `thisTime` is still exactly 5 after three frames.
    spawner_->thisTime = 5;
    spawner_->randomTime = 1;  // and the single-block timer is due
    const Vec3 single = spawner_->spawnPos1;
    Frame(3);
    EXPECT_EQ(CountNamed("SimpleBox"), 5u) << GameStateName(state);
    EXPECT_EQ(CountNamed("Box"), 0u) << GameStateName(state);
    EXPECT_EQ(spawner_->spawnPos1, single) << GameStateName(state);
    EXPECT_EQ(spawner_->previousSnakePos, (Vec2{0, 0})) << GameStateName(state);
    EXPECT_EQ(spawner_->thisTime, 5) << GameStateName(state);
    // Returns the head to the height of the start row, so each state begins from the same
    // position.
    SetHeadY(0);
  }
}

TEST_F(FieldTest, AFrameMakesOneSingleAttemptOrOneRowNeverBoth) {
  AddSegments(1, 0.0f);
  Frame();  // start row at head y 0
  ASSERT_EQ(spawner_->BodyParts.size(), 5u);
  GameController::gameState = State::GAME;
  SetHeadY(20);
  // The climb of 20 and the timer are both due, which forces the choice: the single attempt takes
  // the frame and the row has to wait.
  spawner_->thisTime = spawner_->randomTime;  // the timer is due this frame
  const Vec2 before = spawner_->previousSnakePos;
  Frame();
  EXPECT_EQ(spawner_->spawnPos1.y, RowHeight(20)) << "the single attempt ran";
  EXPECT_EQ(spawner_->thisTime, 0);
  EXPECT_EQ(spawner_->previousSnakePos, before) << "no row in the same frame";
  EXPECT_EQ(spawner_->BodyParts.size(), 5u);

  // Next frame: the row's height equals the single attempt's, so it waits; one unit
  // higher it comes, and Col4 is emptied after every row attempt.
  spawner_->Col4.push_back({9, 9, 9});
  Frame();
  EXPECT_EQ(spawner_->BodyParts.size(), 5u);
  EXPECT_TRUE(spawner_->Col4.empty());
  // The row was still due, since its `previousSnakePos` did not change, but shared its height with
  // the single attempt. One unit more makes the truncated heights differ, and the waiting row
  // comes.
  SetHeadY(21);
  Frame();
  EXPECT_EQ(spawner_->BodyParts.size(), 10u);
  EXPECT_EQ(spawner_->previousSnakePos, (Vec2{0, 21}));
}

TEST_F(FieldTest, RowComesOnlyWhenTheClimbIsStrictlyMoreThanTheSpawnDistance) {
  AddSegments(1, 0.0f);
  Frame();
  ASSERT_EQ(spawner_->BodyParts.size(), 5u);
  GameController::gameState = State::GAME;
  spawner_->randomTime = 1000;  // keep single blocks out of the way
  // The start row left `previousSnakePos` at y 0, so this is a climb of exactly the spawn
  // distance, which is not enough; 0.01 more is.
  SetHeadY(static_cast<float>(spawner_->minSpawnDist));
  Frame();
  EXPECT_EQ(spawner_->BodyParts.size(), 5u);
  SetHeadY(static_cast<float>(spawner_->minSpawnDist) + 0.01f);
  Frame();
  EXPECT_EQ(spawner_->BodyParts.size(), 10u);
}

TEST_F(FieldTest, SingleTimerRedrawsItsIntervalWithinTheBounds) {
  AddSegments(1, 0.0f);
  Frame();
  GameController::gameState = State::GAME;
  // A climb this large is out of reach, so no row takes the frame and each due timer leads to a
  // single attempt and a new interval.
  spawner_->minSpawnDist = 1000000;
  for (int attempt = 0; attempt < 20; ++attempt) {
    spawner_->thisTime = spawner_->randomTime;
    Frame();
    EXPECT_GE(spawner_->randomTime, spawner_->minSpawnTime);
    EXPECT_LE(spawner_->randomTime, spawner_->maxSpawnTime);
  }
}

TEST_F(FieldTest, CleanUpDropsGoneRowBlocksInAnyState) {
  AddSegments(1, 0.0f);
  Frame();
  ASSERT_EQ(spawner_->BodyParts.size(), 5u);
  // Spawning stops outside the game but the clean-up does not; without it the list would keep
  // entries for blocks that are gone.
  GameController::gameState = State::GAMEOVER;
  spawner_->DestroyBoxes();
  Frame();  // flushed at the end of this frame
  Frame();  // and dropped by the next clean-up
  EXPECT_TRUE(spawner_->BodyParts.empty());
  EXPECT_EQ(CountNamed("SimpleBox"), 0u);
}

TEST_F(FieldTest, DestroyBoxesLeavesSingleBlocks) {
  AddSegments(1, 0.0f);
  Frame();
  world_->Destroy(*spawner_->BodyParts.back());
  // One frame removes the rightmost block but leaves its empty entry in the list. SpawnBlock and
  // DestroyBoxes both have to pass over such entries.
  Frame();
  SetHeadY(1);
  spawner_->SpawnBlock();
  spawner_->DestroyBoxes();
  Frame();
  EXPECT_EQ(CountNamed("SimpleBox"), 0u);
  EXPECT_EQ(CountNamed("Box"), 1u);
}

TEST_F(FieldTest, PreviousPosInvokeRunsAfterTheSegmentsRequestedBeforeIt) {
  GameObject& segment = world_->CreateTemplate("Segment");
  snake_->BodyPrefab = &segment;
  // The starts run while `initialAmount` is still 0, so the snake adds no segments by itself and
  // the three requested below are the only ones.
  Frame();
  GameController::gameState = State::GAME;
  // A height of 50 keeps the climb negative, so no row can come in and overwrite the value under
  // test.
  spawner_->previousSnakePos = {7, 50};
  spawner_->randomTime = 1000;
  snake_->initialAmount = 3;
  // Both calls wait 0.1 s and fall due in the same frame, the sixth at 60 a second, since five
  // frames are only 0.083 s. The segments were requested first and must be made first: if the
  // spawner read earlier, it would find no head and keep 50.
  snake_->SpawnBodyParts();                      // "AddBodyPart" x 3 after 0.1 s
  spawner_->SetPreviousSnakePosAfterGameover();  // "PreviousPosInvoke" after 0.1 s
  Frame(5);
  EXPECT_EQ(spawner_->previousSnakePos, (Vec2{7, 50}));
  Frame();  // 0.1 s: the head exists when the spawner reads it
  ASSERT_EQ(snake_->gameObject().childCount(), 3u);
  // Only the height is taken over from the head; x keeps its old 7.
  EXPECT_EQ(spawner_->previousSnakePos, (Vec2{7, head().position().y}));
  EXPECT_NE(spawner_->previousSnakePos.y, 50);
}

TEST_F(FieldTest, PreviousPosInvokeWithoutHeadKeepsTheOldValue) {
  spawner_->previousSnakePos = {3, 4};
  spawner_->PreviousPosInvoke();
  EXPECT_EQ(spawner_->previousSnakePos, (Vec2{3, 4}));
}

// ---- the block's life ----------------------------------------------------------------

TEST(BlockLife, BoundsFollowTheScoreAndTheSnakeLength) {
  // The table fits these rules. Below a score of 100: low 1, high score/2 + 5, so 99 gives 49 + 5
  // = 54. From 100: high score/10 + 5, so 699 gives 74, and low is the segment count minus 10 but
  // at least 1. From 700, more than ten segments cap the high bound at 51, while ten or fewer
  // still give 75.
  const struct {
    std::int64_t score, segments;
    float lo, hi;
  } cases[] = {
      {0, 4, 1, 5},     {99, 4, 1, 54},   {100, 10, 1, 15}, {100, 20, 10, 15}, {699, 20, 10, 74}, {700, 20, 10, 51},
      {700, 10, 1, 75}, {700, 11, 1, 51}, {99, 30, 1, 54},  {150, 40, 30, 20},  // lo above hi: the draw still lies
                                                                                // between
  };
  for (const auto& c : cases) {
    const auto b = AutoDestroy::LifeBounds(c.score, c.segments);
    EXPECT_EQ(b.lo, c.lo) << c.score << "/" << c.segments;
    EXPECT_EQ(b.hi, c.hi) << c.score << "/" << c.segments;
  }
}

TEST(BlockLife, RoundingTakesHalvesToTheEvenNeighbour) {
  const struct {
    float drawn;
    std::int64_t life;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {1.5f, 2}, {4.5f, 4}, {1.49f, 1}, {2.51f, 3}, {5.0f, 5}, {0.5f, 0}};
  // Halves go to the even side, so 2.5 and 1.5 both become 2. A draw of 0.5 would give 0, a block
  // spent from birth, but the low bounds in the table above are 1 or more.
  for (const auto& c : cases) EXPECT_EQ(AutoDestroy::RoundLife(c.drawn), c.life) << c.drawn;
}

TEST_F(FieldTest, LivesAreDrawnFromTheScoreAndShownOnTheLabel) {
  AddSegments(20);
  const struct {
    std::int64_t score;
    std::int64_t lo, hi;
  } cases[] = {{0, 1, 5}, {100, 10, 15}, {700, 10, 51}};
  for (const auto& c : cases) {
    GameController::SCORE = c.score;
    std::vector<Ref<GameObject>> blocks;
    // Three units apart keeps the copies from touching, and a height of 50 keeps them ahead of the
    // head at 0, so no overlap or clean-up rule removes any before they are counted.
    for (int i = 0; i < 60; ++i) blocks.emplace_back(&world_->Instantiate(*block_, {3.0f * i, 50, 0}, 0));
    Frame();
    std::map<std::int64_t, int> seen;
    for (const auto& b : blocks) {
      const auto& rules = *b->GetComponent<AutoDestroy>();
      EXPECT_GE(rules.life, c.lo) << c.score;
      EXPECT_LE(rules.life, c.hi) << c.score;
      EXPECT_EQ(rules.blockLife, rules.life);
      EXPECT_EQ(rules.blockLife1, rules.life);
      EXPECT_EQ(rules.thisTextMesh->text, std::to_string(rules.life));
      ++seen[rules.life];
      // Destruction waits for the end of a frame, so the block can still be read in this pass; the
      // Frame after the loop clears the field for the next score.
      world_->Destroy(*b);
    }
    EXPECT_GT(seen.size(), 2u) << c.score;
    Frame();
  }
}

TEST_F(FieldTest, ScoreZeroGivesTheEndsHalfTheWeight) {
  std::map<std::int64_t, int> seen;
  std::vector<Ref<GameObject>> blocks;
  // The life is drawn evenly between 1 and 5, then rounded. Only 1 to 1.5 rounds to 1, an eighth
  // of the range, so 800 blocks give about 100; 2 takes 1.5 to 2.5, a quarter, so about 200.
  for (int i = 0; i < 800; ++i) blocks.emplace_back(&world_->Instantiate(*block_, {3.0f * i, 50, 0}, 0));
  Frame();
  for (const auto& b : blocks) ++seen[b->GetComponent<AutoDestroy>()->life];
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.begin()->first, 1);
  EXPECT_EQ(seen.rbegin()->first, 5);
  // Expected 100 for 1 and 5, 200 for 2, 3 and 4.
  for (const std::int64_t end : {1, 5}) EXPECT_NEAR(seen[end], 100, 40) << end;
  for (const std::int64_t mid : {2, 3, 4}) EXPECT_NEAR(seen[mid], 200, 60) << mid;
}

TEST_F(FieldTest, RematchWindowDrawsOneToFourteenWhateverTheScore) {
  // Only the flag on this controller is needed. As a template it runs no start or frame code that
  // could change the game state or the score.
  GameObject& holder = world_->CreateTemplate("Controller");  // a template never starts
  auto& gc = holder.AddComponent<GameController>();
  gc.isReMatch = true;
  GameController::_gc = &gc;
  GameController::SCORE = 100000;
  // By the pattern of the bounds table, 30 segments would put the low bound at 20. Lives from 1 to
  // 14 therefore show that the rematch window replaces the usual bounds altogether.
  AddSegments(30);
  std::vector<Ref<GameObject>> blocks;
  for (int i = 0; i < 400; ++i) blocks.emplace_back(&world_->Instantiate(*block_, {3.0f * i, 50, 0}, 0));
  Frame();
  std::map<std::int64_t, int> seen;
  for (const auto& b : blocks) ++seen[b->GetComponent<AutoDestroy>()->life];
  // Both ends carry half weight here too: 0.5/13 of 400 is about 15 blocks each, enough that
  // missing one by chance is very unlikely.
  EXPECT_EQ(seen.begin()->first, 1);
  EXPECT_EQ(seen.rbegin()->first, 14);
  EXPECT_EQ(seen.size(), 14u);
}

// ---- a block's frame routine ---------------------------------------------------------

TEST_F(FieldTest, SpentBlockHidesLetsThroughAndGoesExactlyOnce0Point7sLater) {
  AddSegments(1, 0.0f);
  AutoDestroy& rules = StartedBlock({0, 3, 0});
  // A Ref turns false once its object is gone, which is how these tests see a removal. `rules` is
  // a plain reference and may only be used while `block` is still true.
  const Ref<GameObject> block = &rules.gameObject();
  rules.boxLife = 4;
  Frame();
  EXPECT_TRUE(rules.mySpr->enabled);
  EXPECT_TRUE(rules.thisTextMesh->enabled);

  rules.life = 0;
  Frame();  // first found spent here
  EXPECT_FALSE(rules.mySpr->enabled);
  EXPECT_FALSE(rules.thisTextMesh->enabled);
  EXPECT_EQ(rules.boxLife, 0);
  int off = 0, colliders = 0;
  // Counts the colliders on the block and its side walls: two of its own plus one on each wall
  // make 4. The bars are left out because they are decided and detached separately.
  const auto count = [&](const GameObject& o) {
    for (const auto& c : o.components())
      if (const auto* collider = dynamic_cast<const Collider2D*>(c.get())) {
        ++colliders;
        off += !collider->enabled;
      }
  };
  count(*block);
  for (const GameObject* child : block->children())
    if (child->name == "Sides") count(*child);
  EXPECT_EQ(colliders, 4);
  EXPECT_EQ(off, colliders) << "nothing is left of it to meet";
  // Label, effect and smoke are children 0, 1 and 2, ahead of the bars, so detaching bars does not
  // shift these indexes.
  const auto* effect = block->child(1)->GetComponent<ParticleBurst>();
  EXPECT_GT(effect->alive(), 0) << "the destruction effect plays";
  EXPECT_EQ(block->child(2)->GetComponent<ParticleBurst>()->alive(), 0) << "the smoke is not the effect";

  // Counting begins after the frame that found the block spent: 0.7 * 60 = 42 more frames. Writing
  // a life of -3 in each of them must not restart the wait or trigger the removal twice.
  int frames = 0;
  while (block && frames < 100) {
    rules.boxLife = 9;  // whatever a late contact writes, the block reads 0 while spent
    rules.life = -3;
    Frame();
    ++frames;
    if (block) {
      EXPECT_EQ(rules.boxLife, 0);
    }
  }
  EXPECT_EQ(frames, 42) << "0.7 s at 60 frames a second";
}

TEST_F(FieldTest, BlockLeftBehindGoesOnlyWhenMoreThanTenUnitsBelowTheHead) {
  AddSegments(2, 20.0f);
  // With the head at 20 the limit lies at y = 10. Exactly ten units below stays, 9.99 goes, and
  // blocks above the head are not affected.
  const struct {
    float y;
    bool stays;
  } cases[] = {{10.0f, true}, {9.99f, false}, {30.0f, true}, {-5.0f, false}};
  for (const auto& c : cases) {
    const Ref<GameObject> block = &world_->Instantiate(*block_, {4 * kU, c.y, 0}, 0);
    Frame(2);
    EXPECT_EQ(static_cast<bool>(block), c.stays) << c.y;
    if (block) world_->Destroy(*block);
    Frame();
  }
}

TEST_F(FieldTest, BarLeftBehindGoesOnlyWhenMoreThanTenUnitsBelowTheHead) {
  AddSegments(1, 20.0f);
  // The bar is copied without its block, so what removes it is its own rule and not the removal of
  // a parent.
  GameObject& bar = *block_->child(5);
  ASSERT_EQ(bar.tag, "Bar");
  const struct {
    float y;
    bool stays;
  } cases[] = {{10.0f, true}, {9.99f, false}};
  for (const auto& c : cases) {
    const Ref<GameObject> copy = &world_->Instantiate(bar, {kU, c.y, 0}, 0);
    Frame(2);
    EXPECT_EQ(static_cast<bool>(copy), c.stays) << c.y;
    if (copy) world_->Destroy(*copy);
    Frame();
  }
}

// Placed blocks and their bars run no frame routine while ahead and alive; a change of life
// wakes the block and its flash in that same frame, and the head coming near wakes them in
// time to go in the very frame they are left behind.
TEST_F(FieldTest, PlacedBlocksSleepUntilTheirLifeChangesOrTheHeadComesNear) {
  AddSegments(2, 0.0f);
  Frame();
  // The snake, the spawner and other objects may update every frame, so the test compares with
  // this count taken before the row instead of with zero.
  const std::size_t idle = world_->updatingObjects();
  spawner_->SpawnBarrier();
  ASSERT_EQ(spawner_->BodyParts.size(), 5u);
  AutoDestroy& rules = *spawner_->BodyParts[0]->GetComponent<AutoDestroy>();
  Frame(4);  // started, bars decided
  // A drawn life could be 1, and the hit below would then spend the block. Five leaves it alive
  // after one hit.
  rules.life = 5;
  Frame();
  EXPECT_EQ(world_->updatingObjects(), idle);

  auto* flash = rules.gameObject().FindChild(BlockFlash::kChildName)->GetComponent<SpriteRenderer>();
  rules.life -= 1;
  Frame();
  EXPECT_TRUE(flash->enabled);
  Frame(30);
  EXPECT_FALSE(flash->enabled);
  EXPECT_EQ(world_->updatingObjects(), idle);
  rules.life = 0;
  Frame();
  EXPECT_FALSE(rules.mySpr->enabled) << "spent in the frame its life ran out";

  const float rowY = spawner_->BodyParts[1]->position().y;
  // Block 0 has just been spent and follows its own 0.7 s wait. It is still in the list at this
  // point, so the range from index 1 covers the four live blocks.
  std::vector<Ref<GameObject>> row(spawner_->BodyParts.begin() + 1, spawner_->BodyParts.end());
  SetHeadY(rowY + 10.0f);
  Frame();
  for (const auto& block : row) EXPECT_TRUE(block);
  SetHeadY(rowY + 10.01f);
  Frame();
  for (const auto& block : row) EXPECT_FALSE(block);
}

TEST_F(FieldTest, WithoutAHeadNothingIsLeftBehind) {
  const Ref<GameObject> block = &StartedBlock({0, -500, 0}).gameObject();
  Frame(3);
  EXPECT_TRUE(block);
}

TEST_F(FieldTest, PinnedBlockIsPutBackAtItsStartPosition) {
  AutoDestroy& rules = StartedBlock({2 * kU, 4, 0});
  EXPECT_FALSE(rules.dontMove);
  EXPECT_EQ(rules.initialPos, (Vec3{2 * kU, 4, 0}));
  // With the flag set, the frame routine puts the block back at the position recorded at its
  // start, whatever moved it in between.
  rules.dontMove = true;
  rules.gameObject().SetPosition({0, 9, 0});
  Frame();
  EXPECT_EQ(rules.gameObject().position(), (Vec3{2 * kU, 4, 0}));
}

// ---- bars ----------------------------------------------------------------------------

TEST_F(FieldTest, BarsAreDecidedOverFramesAndCarriedOutTogether) {
  // A third bar on the template: three bars take three frames to decide.
  GameObject& extra = world_->CreateObject("Bar", block_);
  extra.tag = "Bar";
  extra.AddComponent<AutoDestroyBar>();
  extra.localPosition = {0, 2, 0};

  int kept = 0, total = 0;
  for (int round = 0; round < 40; ++round) {
    GameObject& b = world_->Instantiate(*block_, {3.0f * round, 60, 0}, 0);
    std::vector<Ref<GameObject>> bars;
    std::vector<Vec3> at;
    for (GameObject* c : b.children())
      if (c->tag == "Bar") {
        bars.emplace_back(c);
        // World positions are taken while the bars are still children. A kept bar loses its
        // parent, so its local position has to be rewritten for it to stay in the same place.
        at.push_back(c->position());
      }
    ASSERT_EQ(bars.size(), 3u);
    // One bar is decided per frame, and nothing may show until all three are done; the fourth
    // frame then detaches the kept bars and removes the rest together.
    for (int frame = 1; frame <= 3; ++frame) {
      Frame();
      for (const auto& bar : bars) {
        ASSERT_TRUE(bar) << "frame " << frame;
        EXPECT_EQ(bar->parent(), &b) << "frame " << frame;
        EXPECT_FALSE(bar->destroyPending()) << "frame " << frame;
      }
    }
    Frame();
    for (std::size_t i = 0; i < bars.size(); ++i) {
      ++total;
      if (!bars[i]) continue;
      ++kept;
      EXPECT_EQ(bars[i]->parent(), nullptr);
      EXPECT_EQ(bars[i]->position(), at[i]) << "a kept bar stays where it stood";
    }
    // Recorded before the block is destroyed, so the check below can tell a bar lost along with
    // its block from one that was already dropped.
    std::vector<bool> alive;
    for (const auto& bar : bars) alive.push_back(static_cast<bool>(bar));
    world_->Destroy(b);
    Frame();
    for (std::size_t i = 0; i < bars.size(); ++i)
      EXPECT_EQ(static_cast<bool>(bars[i]), alive[i]) << "a detached bar outlives its block";
    for (const auto& bar : bars)
      if (bar) world_->Destroy(*bar);
    Frame();
  }
  // One bar in six stays: about 20 of 120.
  EXPECT_GT(kept, 5);
  EXPECT_LT(kept, 40);
  EXPECT_EQ(total, 120);
}

TEST_F(FieldTest, BlockWithoutBarsDecidesAtOnce) {
  GameObject& plain = world_->CreateTemplate("Plain");
  plain.AddComponent<AutoDestroy>();
  world_->CreateObject("Label", &plain).AddComponent<TextMesh>();
  world_->Instantiate(plain, {0, 5, 0}, 0);
  // Taken before the block has started, so the difference is the block's own routine: one after
  // the first frame, none after the second.
  const std::size_t before = world_->runningRoutines();
  Frame();  // looked at every child already; only the closing wait for the next frame is left
  EXPECT_EQ(world_->runningRoutines(), before + 1);
  Frame();
  EXPECT_EQ(world_->runningRoutines(), before);
}

// ---- overlap rules (handlers called directly) ---------------------------------------

TEST_F(FieldTest, TwoSingleBlocksOnOneSpotKeepTheLargerLife) {
  const struct {
    std::int64_t a, b;
    bool aStays, bStays;
  } cases[] = {{3, 7, false, true}, {7, 3, true, false}, {5, 5, false, false}};
  for (const auto& c : cases) {
    AutoDestroy& a = BareBlock("Box", {1, 1, 0}, 0);
    AutoDestroy& b = BareBlock("Box", {1, 1, 0}, 0);
    // The start draws a life for each block, so the lives under test can only be set after this
    // frame.
    Frame();  // started
    a.life = c.a;
    b.life = c.b;
    const Ref<GameObject> ra = &a.gameObject(), rb = &b.gameObject();
    // A contact is reported to both sides, so both handlers are called. Each compares its own life
    // with the other's and removes only itself: 3 against 7 leaves the 7, and at 5 against 5
    // neither is larger, so both go.
    a.OnCollisionStay2D(With(b.gameObject()));
    b.OnCollisionStay2D(With(a.gameObject()));
    Frame();
    EXPECT_EQ(static_cast<bool>(ra), c.aStays) << c.a << " vs " << c.b;
    EXPECT_EQ(static_cast<bool>(rb), c.bStays) << c.a << " vs " << c.b;
    if (ra) world_->Destroy(*ra);
    if (rb) world_->Destroy(*rb);
    Frame();
  }
}

TEST_F(FieldTest, PersistingContactAwayFromTheSpotOrWithARowBlockChangesNothing) {
  const struct {
    const char* other;
    // An offset of 0.01 squares to 1e-4, far beyond the equality bound. The second case shares the
    // spot exactly but is a row block, so only the name keeps the rule from applying.
    Vec3 at;
  } cases[] = {{"Box", {1, 1.01f, 0}}, {"SimpleBox", {1, 1, 0}}};
  for (const auto& c : cases) {
    AutoDestroy& self = BareBlock("Box", {1, 1, 0}, 0);
    AutoDestroy& other = BareBlock(c.other, c.at, 0);
    Frame();
    self.life = 9;
    other.life = 2;
    const Ref<GameObject> rs = &self.gameObject(), ro = &other.gameObject();
    self.OnCollisionStay2D(With(other.gameObject()));
    Frame();
    EXPECT_TRUE(rs) << c.other;
    EXPECT_TRUE(ro) << c.other;
    world_->Destroy(*rs);
    world_->Destroy(*ro);
    Frame();
  }
}

TEST_F(FieldTest, SingleBlockLeavingARowBlockOnItsSpotGoes) {
  const struct {
    const char *self, *other;
    Vec3 otherAt;
    bool selfStays;
  } cases[] = {
      {"Box", "SimpleBox", {2, 2, 0}, false},
      {"Box", "SimpleBox", {2, 2.000005f, 0}, false},  // within the equality bound
      {"Box", "SimpleBox", {2, 2.001f, 0}, true},
      {"Box", "Box", {2, 2, 0}, true},
      {"SimpleBox", "SimpleBox", {2, 2, 0}, true},
      {"SimpleBox", "Box", {2, 2, 0}, true},
  };
  for (const auto& c : cases) {
    // No frame runs before the handler is called, so both blocks keep the life of 3 given here and
    // differ only in name and position.
    AutoDestroy& self = BareBlock(c.self, {2, 2, 0}, 3);
    AutoDestroy& other = BareBlock(c.other, c.otherAt, 3);
    const Ref<GameObject> rs = &self.gameObject(), ro = &other.gameObject();
    self.OnCollisionExit2D(With(other.gameObject()));
    Frame();
    EXPECT_EQ(static_cast<bool>(rs), c.selfStays) << c.self << " leaving " << c.other;
    EXPECT_TRUE(ro);
    if (rs) world_->Destroy(*rs);
    world_->Destroy(*ro);
    Frame();
  }
}

TEST_F(FieldTest, TriggerDestroysOtherBlocksOnly) {
  const struct {
    const char* selfTag;
    const char* otherTag;
    bool otherGoes;
  } cases[] = {
      {"SimpleBox", "SimpleBox", true},
      {"SimpleBox", "Snake", false},  // a real block never carries the tag "Box"
      {"SimpleBox", "Food", false},
      {"Box", "Snake", true},  // the rule as it stands, for an object tagged "Box"
  };
  for (const auto& c : cases) {
    AutoDestroy& self = BareBlock("Box", {0, 0, 0}, 3);
    self.gameObject().tag = c.selfTag;
    GameObject& other = world_->CreateObject("Other");
    other.tag = c.otherTag;
    const Ref<GameObject> rs = &self.gameObject(), ro = &other;
    // The handler removes the other side and leaves its own object alone, so when two real blocks
    // meet, each has to be told for both to go.
    self.OnTriggerEnter2D(With(other));
    Frame();
    EXPECT_EQ(!ro, c.otherGoes) << c.selfTag << " meets " << c.otherTag;
    EXPECT_TRUE(rs);
    world_->Destroy(*rs);
    if (ro) world_->Destroy(*ro);
    Frame();
  }
}

TEST_F(FieldTest, ContactWithNoObjectIsIgnored) {
  AutoDestroy& self = BareBlock("Box", {0, 0, 0}, 3);
  const Ref<GameObject> rs = &self.gameObject();
  self.OnTriggerEnter2D({});
  self.OnCollisionExit2D({});
  self.OnCollisionStay2D({});
  Frame();
  EXPECT_TRUE(rs);
}

// ---- colours, labels and the helpers -------------------------------------------------

TEST_F(FieldTest, SetBoxColorShowsASpriteOfTheListAndAnEmptyListLeavesIt) {
  AutoDestroy& rules = StartedBlock({0, 5, 0});
  ASSERT_FALSE(rules.blockSprt.empty());
  EXPECT_NE(std::find(rules.blockSprt.begin(), rules.blockSprt.end(), rules.mySpr->sprite), rules.blockSprt.end());
  const Sprite* before = rules.mySpr->sprite;
  // With no sprites to pick from, SetBoxColor must leave the current one in place and not index
  // into an empty list.
  rules.blockSprt.clear();
  rules.SetBoxColor();
  EXPECT_EQ(rules.mySpr->sprite, before);
  rules.life = 12;
  rules.UpdateText();
  EXPECT_EQ(rules.thisTextMesh->text, "12");
}

TEST_F(FieldTest, SecondLabelCopiesTheSnakeLengthLabel) {
  GameObject& lengthLabel = world_->CreateObject("Parts Amount Text");
  snake_->PartsAmountTextMesh = &lengthLabel.AddComponent<TextMesh>();
  GameObject& copy = world_->CreateObject("Copy");
  auto& text = copy.AddComponent<TextMesh>();
  copy.AddComponent<tryToDestroy>().SM = snake_;
  AddSegments(3);
  // Two frames, so the result does not depend on whether the length label or its copy updates
  // first.
  Frame(2);
  EXPECT_EQ(text.text, "3");
}

TEST_F(FieldTest, DestroyEffectGoesOnZXOrC) {
  // The unrelated key comes last on purpose: if an earlier z, x or c were still held as pressed,
  // the effect would go here as well.
  for (const char* key : {"z", "x", "c", "a"}) {
    GameObject& effect = world_->CreateObject("Effect");
    effect.AddComponent<DestroyEffect>();
    const Ref<GameObject> r = &effect;
    Frame();
    world_->input().keysDown.push_back(key);
    Frame();
    EXPECT_EQ(!r, std::string(key) != "a") << key;
    if (r) world_->Destroy(*r);
    Frame();
  }
}

// ---- the template --------------------------------------------------------------------

TEST_F(FieldTest, TemplateCarriesWhatTheBlockRulesExpect) {
  const GameObject& b = *block_;
  EXPECT_TRUE(b.isTemplate());
  EXPECT_EQ(b.tag, "SimpleBox");
  EXPECT_EQ(b.layer, layers::Default);
  ASSERT_NE(b.GetComponent<AutoDestroy>(), nullptr);
  ASSERT_NE(b.GetComponent<SpriteRenderer>(), nullptr);
  ASSERT_NE(b.GetComponent<RigidBody2D>(), nullptr);
  ASSERT_EQ(b.childCount(), 8u);
  EXPECT_NE(b.child(0)->GetComponent<TextMesh>(), nullptr);
  EXPECT_NE(b.child(1)->GetComponent<ParticleBurst>(), nullptr);
  EXPECT_EQ(b.child(2)->name, "smoke");
  EXPECT_NE(b.child(2)->GetComponent<ParticleBurst>(), nullptr);
  EXPECT_EQ(b.child(7)->name, "Hit Flash");  // last, after the bars

  // The block's own boxes, the side walls and the bars never overlap one another.
  struct Box {
    float x0, x1, y0, y1;
  };
  const auto boxOf = [](const GameObject& o, const Collider2D& c) {
    const Vec3 p = o.localPosition;
    // Edges follow from the object's local position plus the collider's offset, half the size to
    // each side, so boxes of the block and of its children can be compared in one frame of
    // reference.
    return Box{p.x + c.offset.x - c.size.x / 2, p.x + c.offset.x + c.size.x / 2, p.y + c.offset.y - c.size.y / 2,
               p.y + c.offset.y + c.size.y / 2};
  };
  std::vector<Box> own;
  int triggers = 0;
  for (const auto& comp : b.components())
    if (const auto* c = dynamic_cast<const Collider2D*>(comp.get())) {
      own.push_back(boxOf(b, *c));
      triggers += c->isTrigger;
      EXPECT_LE(c->size.y, 1.0f - 0.02f) << "blocks one unit apart in a lane stay apart";
    }
  EXPECT_EQ(triggers, 1);
  int sides = 0, bars = 0;
  for (const GameObject* child : b.children()) {
    const auto* c = child->GetComponent<Collider2D>();
    if (child->name == "Sides") {
      ++sides;
      EXPECT_EQ(child->layer, layers::Sides);
    } else if (child->tag == "Bar") {
      ++bars;
      EXPECT_EQ(child->layer, layers::Bar);
      EXPECT_NE(child->GetComponent<AutoDestroyBar>(), nullptr);
      EXPECT_EQ(std::fabs(child->localPosition.x), kU) << "bars stand on the lane boundaries";
      // The bar's centre less half its length is its lower end, which must be level with the
      // block's top edge, so the bar continues upward from the block.
      EXPECT_NEAR(child->localPosition.y - settings_.field.barLength / 2, settings_.field.blockSize / 2, 1e-6);
    } else {
      continue;
    }
    ASSERT_NE(c, nullptr) << child->name;
    EXPECT_EQ(child->GetComponent<RigidBody2D>(), nullptr) << "walls and bars are static";
    const Box w = boxOf(*child, *c);
    for (const Box& o : own) {
      // Takes the largest separation over the four sides, which is positive as soon as the boxes
      // are apart on one axis. A wall ending at x = -0.50 beside a box starting at -0.45 gives
      // 0.05, even if they overlap in y. More than 0.02 is asked for, so that touching edges do
      // not count as contact.
      const float gap = std::max({o.x0 - w.x1, w.x0 - o.x1, o.y0 - w.y1, w.y0 - o.y1});
      EXPECT_GT(gap, 0.02f) << child->name << " would touch the block's own box";
    }
  }
  EXPECT_EQ(sides, 2);
  EXPECT_EQ(bars, 2);
}

// ---- through the physics step -------------------------------------------------------

// A snake segment stand-in: a dynamic circle on the snake's layer.
GameObject& Pusher(World& world, Vec3 at) {
  GameObject& o = world.CreateObject("Pusher");
  o.layer = layers::Snake;
  o.SetPosition(at);
  auto& body = o.AddComponent<RigidBody2D>();
  // Without gravity and rotation, the body moves only by the velocity the test sets and by what it
  // runs into.
  body.gravityScale = 0;
  body.fixedRotation = true;
  auto& c = o.AddComponent<Collider2D>();
  c.shape = Collider2D::Shape::Circle;
  c.radius = 0.24f;
  return o;
}

TEST_F(FieldTest, BlocksSideBySideAndOneUnitApartNeverPushEachOther) {
  std::vector<std::pair<Ref<GameObject>, Vec3>> blocks;
  // Neighbouring columns are 1.125 apart and rows exactly 1, the tightest packing the field
  // produces here. After one second the positions must be unchanged to the bit, so even a tiny
  // push between blocks would show.
  for (int c = -2; c <= 2; ++c)
    for (int row = 0; row < 3; ++row) {
      const Vec3 at{static_cast<float>(2 * c) * kU, 20.0f + static_cast<float>(row), 0};
      blocks.emplace_back(&world_->Instantiate(*block_, at, 0), at);
    }
  Frame(60);
  for (const auto& [b, at] : blocks) {
    ASSERT_TRUE(b);
    EXPECT_EQ(b->position(), at);
  }
}

TEST_F(FieldTest, BlocksWhoseTriggersMeetDestroyEachOther) {
  const Ref<GameObject> a = &world_->Instantiate(*block_, {0, 20, 0}, 0);
  // At 0.3 apart the blocks overlap deeply. Each trigger handler destroys the other side, so
  // neither survives, whatever their names or lives.
  const Ref<GameObject> b = &world_->Instantiate(*block_, {0, 20.3f, 0}, 0);
  a->name = "SimpleBox";
  b->name = "Box";
  Frame(3);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
}

TEST_F(FieldTest, LiveBlockStopsTheSnakeAndASpentOneLetsItThrough) {
  const Ref<GameObject> block = &world_->Instantiate(*block_, {0, 2, 0}, 0);
  GameObject& pusher = Pusher(*world_, {0, 0, 0});
  auto* body = pusher.GetComponent<RigidBody2D>();
  for (int i = 0; i < 90; ++i) {
    // Set again each frame because a contact takes the speed away. Unhindered, 90 frames at 3
    // units a second would carry the pusher 4.5 units, well past the block at 2.
    body->SetVelocity({0, 3});
    Frame();
  }
  ASSERT_TRUE(block);
  EXPECT_LT(pusher.position().y, 2.0f - 0.47f) << "held below the block";
  EXPECT_NEAR(block->position().y, 2.0f, 0.01f) << "too heavy to push";
  EXPECT_NEAR(block->position().x, 0.0f, 0.01f);

  block->GetComponent<AutoDestroy>()->life = 0;
  // Half a second covers at most 1.5 units, so from its place just under the block the pusher can
  // pass 2.5 only if nothing slows it down.
  for (int i = 0; i < 30; ++i) {
    body->SetVelocity({0, 3});
    Frame();
  }
  EXPECT_GT(pusher.position().y, 2.5f) << "passed through the spent block";
}

TEST_F(FieldTest, SideWallsKeepTheSnakeOutOfALiveBlockFromTheSide) {
  const Ref<GameObject> block = &world_->Instantiate(*block_, {0, 2, 0}, 0);
  GameObject& pusher = Pusher(*world_, {-1.2f, 2, 0});
  auto* body = pusher.GetComponent<RigidBody2D>();
  // One second at speed 3 would take the pusher from -1.2 to 1.8, right through the block, if the
  // side wall did not hold it.
  for (int i = 0; i < 60; ++i) {
    body->SetVelocity({3, 0});
    Frame();
  }
  ASSERT_TRUE(block);
  EXPECT_LT(pusher.position().x, -0.55f);
  EXPECT_NEAR(block->position().x, 0.0f, 0.01f);
}

}  // namespace
}  // namespace sc::testing
