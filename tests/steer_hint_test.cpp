// The first game's steering hint over the field: it fades out as the blocks come, so no
// block reaches it while it shows, and comes back once they are past.
#include "presentation/steer_hint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "game_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "presentation/length_label.h"
#include "scenes/control_names.h"
#include "snake/climb_guard.h"

namespace sc::testing {
namespace {

bool Overlap(const Box2& a, const Box2& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class SteerHintTest : public GameFixture {
 protected:
  // The world box of a UI image.
  Box2 WorldBox(const GameObject& o) {
    float x, y, w, h;
    EXPECT_TRUE(UiSystem::ScreenRect(world(), o, o.GetComponent<UiImage>()->size, x, y, w, h));
    const Camera& camera = *world().mainCamera();
    const Vec3 a = camera.ScreenToWorldPoint({x, y + h}), b = camera.ScreenToWorldPoint({x + w, y});
    return {{a.x, a.y}, {b.x, b.y}};
  }
};

// A new player's game, never dragged, at several frame times and screens: while the hint
// shows it is faded out whenever a live block's look touches what it covers, its words never
// lie on the snake's length label, and it was seen in full before the first row came.
TEST_F(SteerHintTest, NoBlockIsCoveredWhileTheHintShows) {
  const struct {
    int width, height;
    float dt;
  } cases[] = {{540, 960, 1.0f / 60}, {540, 960, 1.0f / 20}, {720, 1280, 1.0f / 144}, {2560, 1080, 1.0f / 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at 1/" << 1 / c.dt << " s");
    world_.reset();
    ResetClassWideState();
    prefs_ = std::make_unique<MemoryPrefsStore>();
    Start();
    world().SetScreenSize(c.width, c.height);
    FramesFor(0.2f);
    ClickNamed("Start");
    ASSERT_EQ(GameController::gameState, GameController::GameState::GAME);
    SetSegments(60);  // lives through every row it meets
    Frame();
    const GameObject* hint = world().Find(control::kSteerHint);
    ASSERT_NE(hint, nullptr) << "a new player's game shows it";
    const SteerHint& steer = *hint->parent()->GetComponent<SteerHint>();
    BlockBoxes blocks;
    float fullest = 0;
    int reached = 0;
    for (int i = 0; i < static_cast<int>(10 / c.dt); ++i) {
      Frame(1, c.dt);
      if (!hint->activeInHierarchy()) continue;
      Box2 cover;
      ASSERT_TRUE(steer.CoverBox(cover));
      fullest = std::max(fullest, UiSystem::GroupAlpha(*hint));
      const TextMesh& label = *snake().PartsAmountTextMesh;
      const auto pill = LengthLabel::DrawnExtent(label, label.gameObject().position().xy());
      EXPECT_FALSE(
          Overlap(WorldBox(*world().Find("Steer Hint Back")), {{pill.left, pill.bottom}, {pill.right, pill.top}}))
          << "frame " << i;
      for (Box2 b : blocks.Gather(world())) {
        b.min = b.min - Vec2{0.1f, 0.1f};  // the look reaches beyond the solid box
        b.max = b.max + Vec2{0.1f, 0.1f};
        if (!Overlap(cover, b)) continue;
        ++reached;
        EXPECT_EQ(UiSystem::GroupAlpha(*hint), 0) << "frame " << i;
      }
    }
    EXPECT_GT(reached, 0) << "a row came through the hint";
    EXPECT_FLOAT_EQ(fullest, 1) << "seen in full before the blocks came";
  }
}

TEST(SteerHintAlpha, FadesWithTheNearestBlockInItsWay) {
  const Box2 cover{{-2, 0}, {2, 1}};
  const float reach = 2;
  const struct {
    const char* what;
    Box2 block;
    float alpha;
  } cases[] = {
      {"far above", {{-0.5f, 5}, {0.5f, 6}}, 1},       {"at the edge of reach", {{-0.5f, 3.1f}, {0.5f, 4}}, 1},
      {"half way", {{-0.5f, 2.1f}, {0.5f, 3}}, 0.5f},  {"touching", {{-0.5f, 1.05f}, {0.5f, 2}}, 0},
      {"over it", {{-0.5f, 0.2f}, {0.5f, 1.2f}}, 0},   {"beside it", {{2.2f, 1.5f}, {3, 2.5f}}, 1},
      {"gone below it", {{-0.5f, -2}, {0.5f, -1}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(SteerHint::CoverAlpha(cover, std::span(&c.block, 1), reach), c.alpha, 1e-5f);
  }
  const Box2 two[] = {cases[0].block, cases[2].block};
  EXPECT_NEAR(SteerHint::CoverAlpha(cover, two, reach), 0.5f, 1e-5f) << "the nearest counts";
  EXPECT_EQ(SteerHint::CoverAlpha(cover, {}, reach), 1);
}

}  // namespace
}  // namespace sc::testing
