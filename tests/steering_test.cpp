// How the head answers a drag, with the designer values of assets/settings.json: a flick of
// the finger (it jumps sideways in one frame and then stays) is followed to within 2 % of
// its travel, 90 % of the way within 0.15 s, never past the finger and without going back
// and forth, at 30, 60 and 144 frames per second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "game_fixture.h"
#include "platform/render/camera.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;

struct Response {
  float timeTo90 = -1;    // seconds from the flick to 90 % of the finger's travel; -1 never
  float finalError = 0;   // |head travel - finger travel| / finger travel after 1 s
  float overshoot = 0;    // farthest the head went past the finger, as a share of its travel
  bool wentBack = false;  // the head moved against the finger at some frame
};

class SteeringTest : public GameFixture {
 protected:
  Response Flick(float fps, float pixels) {
    const float dt = 1.0f / fps;
    Start();
    Frame(static_cast<int>(std::ceil(0.2f * fps)), dt);
    ClickNamed("Start");
    EXPECT_EQ(GameController::gameState, State::GAME);
    // Climbing on, but nothing in the way: no block row is near in the first second.
    GameObject& head = *snake().BodyParts[0];
    Input& input = world().input();
    const Vec2 start{270, 800};
    input.Press(start);
    Frame(1, dt);
    const float x0 = head.position().x;
    input.Move({start.x + pixels, start.y});
    const float upp = world().mainCamera()->UnitsPerPixel();
    const float travel = pixels * upp;

    Response r;
    float last = 0;
    float t = 0;
    while (t < 1.0f) {
      Frame(1, dt);
      t += dt;
      const float share = (head.position().x - x0) / travel;  // of the finger's travel
      if (r.timeTo90 < 0 && share >= 0.9f) r.timeTo90 = t;
      r.overshoot = std::max(r.overshoot, share - 1);
      if (share < last - 1e-4f) r.wentBack = true;
      last = share;
    }
    r.finalError = std::fabs(last - 1);
    input.Release();
    Frame(1, dt);
    return r;
  }
};

TEST_F(SteeringTest, HeadTracksAFlickQuicklyAndSettlesOnTheFinger) {
  std::printf("fps  drag px  time to 90 %%  final error\n");
  for (const float fps : {30.0f, 60.0f, 144.0f})
    for (const float pixels : {30.0f, 100.0f, 200.0f, -100.0f}) {
      SCOPED_TRACE(::testing::Message() << fps << " frames/s, " << pixels << " px");
      world_.reset();
      ResetClassWideState();
      prefs_ = std::make_unique<MemoryPrefsStore>();
      const Response r = Flick(fps, pixels);
      std::printf("%4.0f %8.0f %11.3f s %10.2f %%\n", fps, pixels, r.timeTo90, 100 * r.finalError);
      EXPECT_GE(r.timeTo90, 0) << "never 90 % there";
      EXPECT_LE(r.timeTo90, 0.15f);
      EXPECT_LE(r.finalError, 0.02f);
      EXPECT_LE(r.overshoot, 0.02f) << "past the finger";
      EXPECT_FALSE(r.wentBack) << "the head wobbles";
    }
}

}  // namespace
}  // namespace sc::testing
