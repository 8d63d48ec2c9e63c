// The renderer's fill meter: the blended screen area of a frame, clipped to where pixels
// can land. Drawn offscreen (no display needed).
#include <gtest/gtest.h>

#include <memory>

#include "platform/backend/sdl/quad_batch.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "world_fixture.h"

namespace sc {
namespace {

TEST(ClippedArea, KeepsThePartOfATriangleInsideTheBounds) {
  const SDL_Rect bounds{0, 0, 100, 50};
  const struct Case {
    const char* what;
    SDL_FPoint t[3];
    double area;
  } cases[] = {
      {"inside", {{10, 10}, {30, 10}, {10, 30}}, 200},
      {"either winding", {{10, 10}, {10, 30}, {30, 10}}, 200},
      {"across the left edge", {{-10, 0}, {10, 0}, {-10, 20}}, 50},
      {"over every edge", {{-100, -100}, {400, -100}, {-100, 400}}, 5000},
      {"outside", {{200, 10}, {220, 10}, {200, 30}}, 0},
      {"a line", {{10, 10}, {20, 20}, {30, 30}}, 0},
      {"a right triangle over the whole bounds", {{0, 0}, {200, 0}, {0, 100}}, 5000},
  };
  for (const Case& c : cases) EXPECT_NEAR(QuadBatch::ClippedArea(c.t, bounds), c.area, 1e-3) << c.what;
  EXPECT_EQ(QuadBatch::ClippedArea(cases[0].t, SDL_Rect{0, 0, 0, 0}), 0) << "nowhere to land";
}

class FillMeterTest : public testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldServices services;
    services.assets = GameAssets();
    MakeWorld(std::move(services));
    testing::AddMainCamera(*world_);  // 96 pixels a unit on the 960 pixel high screen
    renderer_ = std::make_unique<SdlRenderer>(540, 960, world_->assets());
  }
  double Drawn() {
    renderer_->Draw(*world_);
    return renderer_->blendedArea();
  }
  SpriteRenderer& Square(Vec3 at, float size) {
    auto& s = world_->CreateObject("Square").AddComponent<SpriteRenderer>();
    s.gameObject().localPosition = at;
    s.size = {size, size};
    return s;
  }
  std::unique_ptr<SdlRenderer> renderer_;
};

// The clear is not counted; a sprite counts its pixels, and only those on screen; a masked
// picture only the part inside its mask; a frame starts the count afresh.
TEST_F(FillMeterTest, CountsTheBlendedPixelsThatLandOnTheFrame) {
  EXPECT_EQ(Drawn(), 0);
  EXPECT_EQ(renderer_->overdraw(), 0);

  SpriteRenderer& square = Square({0, 0, 0}, 2);  // 192 px
  EXPECT_NEAR(Drawn(), 192.0 * 192, 1);
  EXPECT_NEAR(Drawn(), 192.0 * 192, 1) << "each frame counts its own";
  square.gameObject().localPosition = {0, 5, 0};  // its lower half shows
  EXPECT_NEAR(Drawn(), 192.0 * 96, 1);
  square.gameObject().localScale = {10, 10, 1};  // over the whole screen
  EXPECT_NEAR(Drawn(), 540.0 * 960, 1);
  EXPECT_NEAR(renderer_->overdraw(), 1, 1e-6);
  square.enabled = false;

  GameObject& window = world_->CreateObject("Window");
  window.AddComponent<UiRectMask>().size = {100, 100};
  GameObject& strip = world_->CreateObject("Strip", &window);
  auto& picture = strip.AddComponent<UiImage>();
  picture.size = {400, 60};
  EXPECT_NEAR(Drawn(), 100.0 * 60, 1);
  window.GetComponent<UiRectMask>()->enabled = false;
  EXPECT_NEAR(Drawn(), 400.0 * 60, 1);
}

}  // namespace
}  // namespace sc
