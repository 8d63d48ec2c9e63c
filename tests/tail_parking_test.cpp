// The snake's segments beyond its follow window leave Box2D while they rest untouched and
// are back before anything can touch them, on the real game scene.
#include <gtest/gtest.h>

#include <cstddef>

#include "field/blocks_manager.h"
#include "flow/pref_keys.h"
#include "game_fixture.h"
#include "platform/physics/physics.h"
#include "snake/hit_box_behavior.h"

namespace sc::testing {
namespace {

class TailParkingTest : public GameFixture {
 protected:
  RigidBody2D& Body(std::size_t i) { return *snake().BodyParts[i]->GetComponent<RigidBody2D>(); }
  // The body strung out downwards, half a unit apart.
  void StringOut() {
    for (std::size_t i = 0; i < snake().BodyParts.size(); ++i)
      snake().BodyParts[i]->SetPosition({0, -0.5f * static_cast<float>(i), 0});
  }
  static constexpr std::size_t kWindow = SnakeMovement::kFollowCap;  // the last segment moved per frame
};

TEST_F(TailParkingTest, OnlySegmentsBeyondTheFollowWindowPark) {
  StartStillGame(40);
  Frame(2);
  for (std::size_t i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const bool beyond = i > kWindow;
    EXPECT_EQ(Body(i).parkable(), beyond);
    EXPECT_EQ(Body(i).parked(), beyond);
    EXPECT_EQ(Body(i).box2dBody() == nullptr, beyond);
  }
  // Fewer segments, and a grown snake again: each new one is parkable only past the window.
  SetSegments(10);
  Frame();
  SetSegments(25);
  Frame();
  for (std::size_t i = 0; i < 25; ++i) EXPECT_EQ(Body(i).parkable(), i > kWindow) << i;
}

// The head goes: the first parked segment is now the window's last, moves with the body
// and has its Box2D body back.
TEST_F(TailParkingTest, ASegmentEnteringTheWindowComesBackAndFollows) {
  StartStillGame(30);
  StringOut();
  FramesFor(1.0);  // the tail rests and parks again
  GameObject& entering = *snake().BodyParts[kWindow + 1];
  ASSERT_TRUE(Body(kWindow + 1).parked());
  const Vec3 before = entering.position();
  world().Destroy(*snake().BodyParts[0]);
  snake().RemoveAt(0);
  snake().speed = 4;
  Frame(2);
  RigidBody2D& body = *entering.GetComponent<RigidBody2D>();
  EXPECT_FALSE(body.parked());
  ASSERT_NE(body.box2dBody(), nullptr);
  EXPECT_GT(entering.position().y, before.y);  // following the one ahead
  EXPECT_TRUE(Body(kWindow + 1).parked()) << "the next one still rests beyond the window";
}

// A block placed on a parked tail segment meets it in the frame it is placed, as it meets a
// segment of the window: with the destroyer on, the segment's rule scores the block's life.
TEST_F(TailParkingTest, AParkedSegmentMeetsABlockAtOnce) {
  for (const std::size_t index : {kWindow - 5, kWindow + 5}) {
    SCOPED_TRACE(index);
    StartStillGame(30);
    StringOut();
    FramesFor(1.0);
    ASSERT_EQ(Body(index).parked(), index > kWindow);
    prefs().SetInt(keys::DestroyerPowerCount, 1);
    const std::int64_t score = GameController::SCORE;
    GameObject& segment = *snake().BodyParts[index];
    const Vec3 at = segment.position() + Vec3{0.3f, 0, 0};
    GameObject& block = world().Instantiate(*gc().BM->BlockPrefab, at, 0, &gc().BM->gameObject());
    block.name = "SimpleBox";
    Frame();
    EXPECT_FALSE(Body(index).parked());
    EXPECT_GT(GameController::SCORE, score) << "the segment met the block in its first frame";
  }
}

}  // namespace
}  // namespace sc::testing
