// The renderer's view test: what reaches into the camera's view is drawn, what lies wholly
// outside is skipped, on every side of the view, for sprites and for single particles (each
// particle is tested on its own). Drawn offscreen, no window needed.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "world_fixture.h"

namespace sc {
namespace {

constexpr Color kBackground = Color::FromBytes(10, 20, 30), kRed{1, 0, 0, 1};
constexpr int kWidth = 540, kHeight = 960;
// The camera shows 10 units top to bottom: 96 pixels a unit, the view 5.625 x 10.
constexpr float kHalfW = 5.625f / 2, kHalfH = 5;

bool Red(std::array<std::uint8_t, 4> p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; }

class WorldViewTest : public testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldServices services;
    services.assets = GameAssets();
    services.screenWidth = kWidth;
    services.screenHeight = kHeight;
    MakeWorld(std::move(services));
    camera_ = &testing::AddMainCamera(*world_, {0, 0, 0});
    camera_->backgroundColor = kBackground;
    renderer_ = std::make_unique<SdlRenderer>(kWidth, kHeight, world_->assets());
  }
  void LookAt(Vec2 eye) { camera_->gameObject().localPosition = {eye.x, eye.y, -10}; }

  std::optional<RgbaImage> Render() {
    renderer_->Draw(*world_);
    return renderer_->ReadFrame();
  }

  Camera* camera_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
};

// The view's four sides, as the offset of a point just past each edge and the pixel just
// inside that edge.
struct Side {
  const char* name;
  Vec2 out;  // unit direction out of the view
  int px, py;
};
constexpr Side kSides[] = {{"left", {-1, 0}, 1, kHeight / 2},
                           {"right", {1, 0}, kWidth - 2, kHeight / 2},
                           {"top", {0, 1}, kWidth / 2, 1},
                           {"bottom", {0, -1}, kWidth / 2, kHeight - 2}};

// A unit square whose centre is 0.3 past an edge shows its inner part there; one whose
// bounding circle (0.71 across the centre) lies wholly past the edge is not drawn. The
// camera looks at a point off the origin, so the view is taken around the eye.
TEST_F(WorldViewTest, ASpriteAcrossAnySideOfTheViewIsDrawnOneBeyondIsNot) {
  const Vec2 eye{1.5f, -20};
  LookAt(eye);
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    const float edge = side.out.x != 0 ? kHalfW : kHalfH;
    GameObject& across = world().CreateObject("Across");
    across.localPosition = {eye.x + side.out.x * (edge + 0.3f), eye.y + side.out.y * (edge + 0.3f), 0};
    auto& sprite = across.AddComponent<SpriteRenderer>();
    sprite.size = {1, 1};
    sprite.color = kRed;
    GameObject& beyond = world().CreateObject("Beyond");
    beyond.localPosition = {eye.x + side.out.x * (edge + 0.75f), eye.y + side.out.y * (edge + 0.75f), 0};
    beyond.AddComponent<SpriteRenderer>().size = {1, 1};
    const std::optional<RgbaImage> image = Render();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(renderer_->drawnWorldItems(), 1u) << "the one across, not the one beyond";
    EXPECT_TRUE(Red(image->At(side.px, side.py))) << "its inner part shows at the edge";
    world().Destroy(across);
    world().Destroy(beyond);
    Frame();
  }
}

// A particle takes the same test, each on its own: one across an edge shows there.
TEST_F(WorldViewTest, AParticleAcrossAnySideOfTheViewIsDrawn) {
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    const float edge = side.out.x != 0 ? kHalfW : kHalfH;
    GameObject& o = world().CreateObject("Burst");
    o.localPosition = {side.out.x * (edge + 0.2f), side.out.y * (edge + 0.2f), 0};
    auto& burst = o.AddComponent<ParticleBurst>();
    burst.count = 1;
    burst.speed = 0;
    burst.size = 0.6f;
    burst.lifetime = 10;
    burst.color = kRed;
    burst.Play();
    const std::optional<RgbaImage> image = Render();
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(Red(image->At(side.px, side.py))) << "its inner part shows at the edge";
    world().Destroy(o);
    Frame();
  }
}

}  // namespace
}  // namespace sc
