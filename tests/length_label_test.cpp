// The snake's length label against the blocks' numbers: while the head climbs into a block
// and grinds it, the label's pill never covers the block's digits, at any frame time or
// screen shape, and with nothing above it the label keeps one offset from the head.
#include "presentation/length_label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "field/auto_destroy.h"
#include "field/blocks_manager.h"
#include "game_fixture.h"
#include "platform/render/sprite_renderer.h"

namespace sc::testing {
namespace {

class LengthLabelTest : public GameFixture {
 protected:
  struct Climb {
    float lowestClearance = std::numeric_limits<float>::infinity();  // digits' bottom less pill's top
    float deepestHead = -std::numeric_limits<float>::infinity();     // head centre less block centre
    float lowestFreeOffset = std::numeric_limits<float>::infinity(), highestFreeOffset = 0;
  };

  // A long snake climbing at its own speed into a block `rise` above the head, for `seconds`
  // of frames `dt` long, on a `width` x `height` screen.
  Climb ClimbInto(int width, int height, float dt, float rise = 2.5f, float seconds = 2.0f) {
    Climb out;
    StartStillGame(40);
    world().SetScreenSize(width, height);
    Frame();
    GameObject& head = *snake().head();
    const Vec3 at = head.position() + Vec3{0, rise, 0};
    GameObject& block = world().Instantiate(*gc().BM->BlockPrefab, at, 0);
    Frame();
    auto& box = *block.GetComponent<AutoDestroy>();
    box.life = box.blockLife = box.blockLife1 = 60;
    box.UpdateText();
    const Ref<GameObject> alive = &block;
    snake().speed = DefaultSettings().snake.speed;
    const TextMesh& label = *snake().PartsAmountTextMesh;
    for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
      Frame(1, dt);
      if (!alive || box.life <= 0 || !snake().head()) break;
      const GameObject& h = *snake().head();
      const Vec2 labelAt = label.gameObject().position().xy();
      const TextMesh& digits = *box.thisTextMesh;
      const auto pill = LengthLabel::DrawnExtent(label, labelAt);
      const auto number = LengthLabel::DrawnExtent(digits, digits.gameObject().position().xy());
      out.lowestClearance = std::min(out.lowestClearance, number.bottom - pill.top);
      out.deepestHead = std::max(out.deepestHead, h.position().y - at.y);
      // Far below the block the label rides its plain lift.
      if (at.y - h.position().y > 1.2f) {
        const float offset = labelAt.y - h.position().y;
        out.lowestFreeOffset = std::min(out.lowestFreeOffset, offset);
        out.highestFreeOffset = std::max(out.highestFreeOffset, offset);
      }
    }
    return out;
  }
};

TEST_F(LengthLabelTest, NeverCoversABlocksNumberAtAnyFrameTimeOrScreen) {
  const struct { int width, height; } screens[] = {{540, 960}, {720, 1280}, {1080, 1080}, {2560, 1080}};
  const float frameTimes[] = {1.0f / 144, 1.0f / 120, 1.0f / 60, 1.0f / 48, 1.0f / 30, 1.0f / 20};
  for (const auto& screen : screens)
    for (const float dt : frameTimes) {
      SCOPED_TRACE(::testing::Message() << screen.width << "x" << screen.height << " at 1/" << 1 / dt << " s");
      const Climb c = ClimbInto(screen.width, screen.height, dt);
      std::printf("%5dx%-5d 1/%-4.0f clearance %+.3f  head to block %+.3f\n", screen.width, screen.height, 1 / dt,
                  c.lowestClearance, c.deepestHead);
      // The head reached the block's lower edge, so the grind was seen.
      EXPECT_GT(c.deepestHead, -0.8f);
      EXPECT_GE(c.lowestClearance, LengthLabel::kGap - 1e-4f);
      EXPECT_FLOAT_EQ(c.lowestFreeOffset, LengthLabel::kLift);
      EXPECT_FLOAT_EQ(c.highestFreeOffset, LengthLabel::kLift);
    }
}

// The placement itself: a number above the head lowers the label, one beside it or below
// the head's centre does not.
TEST(LengthLabelHeight, OnlyNumbersAboveAndInReachLowerIt) {
  const Vec2 head{0, 0};
  const LengthLabel::Extent pill{-0.3f, 0.3f, -0.16f, 0.16f};  // at the head, as DrawnExtent gives
  const float plain = LengthLabel::kLift;
  const struct {
    const char* what;
    LengthLabel::Extent number;
    float expected;
  } cases[] = {
      {"far above", {-0.2f, 0.2f, 3.0f, 3.3f}, plain},
      {"just above the plain place", {-0.2f, 0.2f, 0.7f, 1.0f}, 0.7f - 0.16f - LengthLabel::kGap},
      {"overlapping the plain place", {-0.2f, 0.2f, 0.5f, 0.8f}, 0.5f - 0.16f - LengthLabel::kGap},
      {"touching only its left edge", {0.25f, 0.6f, 0.5f, 0.8f}, 0.5f - 0.16f - LengthLabel::kGap},
      {"beside it", {0.31f, 0.7f, 0.5f, 0.8f}, plain},
      {"below the head's centre", {-0.2f, 0.2f, -0.5f, -0.1f}, plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(LengthLabel::Height(head, pill, {c.number}), c.expected, 1e-5f);
  }
  EXPECT_FLOAT_EQ(LengthLabel::Height({2, 5}, pill, {}), 5 + plain);
}

}  // namespace
}  // namespace sc::testing
