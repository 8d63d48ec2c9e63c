// Box2D is compiled with timers that read no clock, so its own step profile stays at zero;
// the engine times the b2World::Step call itself, into the frame profile, and only while
// the world profiles (a frame that is not profiled reads no clock in the step).
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "world_fixture.h"

namespace sc {
namespace {

class PhysicsTimingTest : public testing::WorldFixture {
 protected:
  PhysicsTimingTest() {
    MakeWorld();
    world().physics().gravity = {0, -10};
    for (int i = 0; i < 20; ++i) {  // a pile of falling balls, so a step has work to do
      GameObject& o = world().CreateObject("ball");
      o.localPosition = {0.1f * static_cast<float>(i % 3), 2.0f + 1.1f * static_cast<float>(i), 0};
      o.AddComponent<RigidBody2D>();
      Collider2D& c = o.AddComponent<Collider2D>();
      c.shape = Collider2D::Shape::Circle;
      c.radius = 0.5f;
      top_ = &o;
    }
    world().CreateObject("floor").AddComponent<Collider2D>().size = {20, 1};
  }

  GameObject* top_ = nullptr;
};

TEST_F(PhysicsTimingTest, TheEngineTimesBox2DsStepOnlyWhileProfiling) {
  Frame(3);
  EXPECT_EQ(world().profile().box2d, 0);
  EXPECT_EQ(world().profile().physics, 0);

  world().SetProfiling(true);
  Frame();
  EXPECT_GT(world().profile().box2d, 0);
  EXPECT_LE(world().profile().box2d, world().profile().physics);  // the step is part of the physics phase

  world().SetProfiling(false);
  Frame();
  EXPECT_EQ(world().profile().box2d, 0);
}

TEST_F(PhysicsTimingTest, Box2DsOwnProfileStaysZeroAsItsTimersReadNoClock) {
  const float startHeight = top_->position().y;
  world().SetProfiling(true);  // even while the engine times the step
  Frame(30);
  EXPECT_LT(top_->position().y, startHeight);  // Box2D did step: the balls fell
  const b2Profile& own = world().physics().box2d().GetProfile();
  for (const float phase : {own.step, own.collide, own.solve, own.solveInit, own.solveVelocity, own.solvePosition,
                            own.broadphase, own.solveTOI})
    EXPECT_EQ(phase, 0.0f);
}

}  // namespace
}  // namespace sc
