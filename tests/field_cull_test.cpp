// The field's wake queue on its own: what stands far enough below the head is woken, lowest
// first and once, what is still ahead waits, what has gone is never woken, a full queue
// keeps its order when it drops the gone, and each part finds its spawner's queue.
#include "field/field_cull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "field/blocks_manager.h"
#include "field/food_manager.h"
#include "platform/core/world.h"
#include "world_fixture.h"

namespace sc {
namespace {

// A watched part: its wake writes its height into a shared log.
class Marker final : public ComponentOf<Marker> {
 public:
  std::vector<float>* log = nullptr;
  float height = 0;
};

void LogWake(Component& c) {
  auto& m = static_cast<Marker&>(c);
  m.log->push_back(m.height);
}

class FieldCullTest : public testing::WorldFixture {
 protected:
  void SetUp() override { MakeWorld(); }

  Marker& Watch(float height) { return WatchLabelled(height, height); }
  // Watched at `height`, logging `label` when woken.
  Marker& WatchLabelled(float height, float label) {
    auto& m = world().CreateObject("Part").AddComponent<Marker>();
    m.log = &woken_;
    m.height = label;
    cull_.Add(m, height, &LogWake);
    return m;
  }
  std::vector<float> WakeAt(float headY) {
    woken_.clear();
    cull_.Wake(headY);
    return woken_;
  }

  FieldCull cull_;
  std::vector<float> woken_;
};

using Heights = std::vector<float>;

// Added in any order, woken lowest first once the head stands kWakeBelow (3) or more above.
TEST_F(FieldCullTest, WakesWhatTheHeadLeftBehindLowestFirstAndOnce) {
  for (float h : {12.0f, 3.0f, 7.0f, 20.0f, 5.0f, 7.5f, -2.0f}) Watch(h);
  const struct {
    float head;
    Heights woken;
  } steps[] = {
      {0, {}},          // -2 is only 2 below
      {1, {-2}},        // exactly 3 below
      {10, {3, 5, 7}},  // 7 is exactly 3 below, 7.5 not yet
      {10, {}},         // each once
      {10.4f, {}},      // 7.5 still 2.9 below
      {10.5f, {7.5f}},  //
      {100, {12, 20}},  // the rest
      {200, {}},
  };
  for (const auto& s : steps) EXPECT_EQ(WakeAt(s.head), s.woken) << "head at " << s.head;
}

// A row of blocks shares one height: they wake in the order they were added, whatever order
// the standard library's heap keeps equal keys in (libstdc++ and libc++ differ).
TEST_F(FieldCullTest, ARowAtOneHeightWakesInTheOrderItWasAdded) {
  for (int i = 0; i < 40; ++i) {
    WatchLabelled(4, static_cast<float>(i));
    if (i % 3 == 0) WatchLabelled(static_cast<float>(i), 100.0f + static_cast<float>(i));  // others between
  }
  // The row and what stands at 0 and 3 below it.
  EXPECT_EQ(WakeAt(7), (Heights{100, 103, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                19,  20,  21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
}

// A part gone before the head comes near is forgotten without a wake.
TEST_F(FieldCullTest, APartGoneBeforeItsWakeIsNotWoken) {
  Watch(1);
  Marker& gone = Watch(2);
  Watch(3);
  world().Destroy(gone.gameObject());
  Frame();  // flushed
  EXPECT_EQ(WakeAt(50), (Heights{1, 3}));
}

// When the queue is full the gone entries are dropped before it grows; what is left keeps
// waking lowest first, the new entry among them.
TEST_F(FieldCullTest, AFullQueueDropsTheGoneAndKeepsItsOrder) {
  std::vector<Marker*> parts;
  for (int i = 0; i < 128; ++i) parts.push_back(&Watch(static_cast<float>((i * 37) % 128)));  // a shuffle
  for (Marker* m : parts)
    if (static_cast<int>(m->height) % 3 == 0) world().Destroy(m->gameObject());
  Frame();
  Watch(50.5f);
  Watch(-1);
  Heights expected;
  for (int h = 0; h < 128; ++h)
    if (h % 3 != 0) expected.push_back(static_cast<float>(h));
  expected.push_back(50.5f);
  expected.push_back(-1);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(WakeAt(1000), expected);
}

// A part's queue is that of its nearest ancestor that is a block or food spawner; the part
// itself being one does not count, and a part under none has no queue.
TEST_F(FieldCullTest, EachPartFindsItsNearestSpawnersQueue) {
  GameObject& blocksObject = world().CreateObject("Blocks");
  blocksObject.SetActive(false);  // no frame routine of the spawners runs
  auto& blocks = blocksObject.AddComponent<BlocksManager>();
  GameObject& foodObject = world().CreateObject("Food", &blocksObject);
  auto& food = foodObject.AddComponent<FoodManager>();
  GameObject& row = world().CreateObject("Row", &blocksObject);
  GameObject& block = world().CreateObject("Block", &row);
  GameObject& pellet = world().CreateObject("Pellet", &foodObject);
  GameObject& loose = world().CreateObject("Loose");
  EXPECT_EQ(FieldCull::Of(block), &blocks.cull) << "through a plain parent";
  EXPECT_EQ(FieldCull::Of(row), &blocks.cull);
  EXPECT_EQ(FieldCull::Of(pellet), &food.cull) << "the nearer spawner";
  EXPECT_EQ(FieldCull::Of(foodObject), &blocks.cull) << "not its own";
  EXPECT_EQ(FieldCull::Of(blocksObject), nullptr);
  EXPECT_EQ(FieldCull::Of(loose), nullptr);
}

}  // namespace
}  // namespace sc
