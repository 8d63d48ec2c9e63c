// Materials on textured quads, and the UI's clipping mask and faded controls, drawn
// offscreen and read back (no display needed).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/ui/ui.h"
#include "world_fixture.h"

namespace sc {
namespace {

namespace fs = std::filesystem;
using Pixel = std::array<std::uint8_t, 4>;

constexpr Color kBackground = Color::FromBytes(10, 20, 30);
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

bool Near(Pixel p, Color c, int tolerance = 6) {
  const int want[3] = {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - want[i]) > tolerance) return false;
  return true;
}

class QuadRenderTest : public testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldServices services;
    services.assets = GameAssets();
    MakeWorld(std::move(services));
    Camera& camera = testing::AddMainCamera(*world_);  // 96 pixels a unit on the 960 pixel high screen
    camera.backgroundColor = kBackground;
    renderer_ = std::make_unique<SdlRenderer>(540, 960, world_->assets());
    dir_ = fs::temp_directory_path() / ("snake-quad-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Quarters: red top-left, green top-right, blue bottom-left, white bottom-right.
    const fs::path file = dir_ / "quarters.png";
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(
        SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface);
    ASSERT_NE(s, nullptr);
    const Color quarters[4] = {kRed, kGreen, kBlue, kWhite};
    for (int q = 0; q < 4; ++q) {
      SDL_Rect r{(q % 2) * 32, (q / 2) * 32, 32, 32};
      const Color c = quarters[q];
      SDL_FillRect(s.get(), &r, SDL_MapRGBA(s->format, Uint8(c.r * 255), Uint8(c.g * 255), Uint8(c.b * 255), 255));
    }
    ASSERT_EQ(IMG_SavePNG(s.get(), file.string().c_str()), 0) << IMG_GetError();
    quarters_ = Sprite{"quarters", file, 64, 64, 32};
  }
  void TearDown() override { fs::remove_all(dir_); }

  RgbaImage Render() {
    renderer_->Draw(*world_);
    std::optional<RgbaImage> frame = renderer_->ReadFrame();
    EXPECT_TRUE(frame.has_value());
    return frame ? *frame : RgbaImage{};
  }

  // A 4 x 4 unit quad (384 pixels) in the middle of the screen.
  QuadRenderer& Quad() {
    GameObject& o = world_->CreateObject("Quad");
    o.localScale = {4, 4, 1};
    auto& q = o.AddComponent<QuadRenderer>();
    q.sharedMaterial = std::make_shared<Material>();
    q.sharedMaterial->SetTexture(Material::kMainTexture, &quarters_);
    return q;
  }

  std::unique_ptr<SdlRenderer> renderer_;
  fs::path dir_;
  Sprite quarters_;
};

TEST_F(QuadRenderTest, TheMainTextureRepeatsAndScrollsByItsTilingAndOffset) {
  QuadRenderer& quad = Quad();
  // Centres of the quad's four quarters, each 192 pixels: with a tiling of 2 each holds a
  // whole copy, whose own quarters sit 48 pixels around that centre.
  const struct {
    Vec2 tiling, offset;
    Color at[4];  // the top-left quarter of the top-left copy, its top-right, the same of the
                  // top-right copy, and the bottom-left quarter of the bottom-left copy
  } cases[] = {
      {{1, 1}, {0, 0}, {kRed, kRed, kGreen, kBlue}},       {{2, 2}, {0, 0}, {kRed, kGreen, kRed, kBlue}},
      {{2, 2}, {0.5f, 0}, {kGreen, kRed, kGreen, kWhite}}, {{2, 2}, {0, 0.5f}, {kBlue, kWhite, kBlue, kRed}},
      {{2, 2}, {0, 1.5f}, {kBlue, kWhite, kBlue, kRed}},  // wraps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tiling.x) + " tiles, offset " + std::to_string(c.offset.x) + "," +
                 std::to_string(c.offset.y));
    quad.material().SetTextureScale(Material::kMainTexture, c.tiling);
    quad.material().SetTextureOffset(Material::kMainTexture, c.offset);
    const RgbaImage image = Render();
    const int left = 270 - 96, right = 270 + 96, top = 480 - 96, bottom = 480 + 96;
    EXPECT_TRUE(Near(image.At(left - 48, top - 48), c.at[0]));
    EXPECT_TRUE(Near(image.At(left + 48, top - 48), c.at[1]));
    EXPECT_TRUE(Near(image.At(right - 48, top - 48), c.at[2]));
    EXPECT_TRUE(Near(image.At(left - 48, bottom + 48), c.at[3]));
  }
}

// A texture cut where it wraps and repeats: the pieces meet without a gap between them.
TEST_F(QuadRenderTest, PiecesOfAWrappedQuadMeetWithoutASeam) {
  QuadRenderer& quad = Quad();
  for (const float offset : {0.37f, 0.5f, 0.8125f}) {
    quad.material().SetTextureOffset(Material::kMainTexture, {0, offset});
    quad.material().SetTextureScale(Material::kMainTexture, {1, 3.3f});
    const RgbaImage image = Render();
    // Down the quad's left half no row lets the background through.
    int gaps = 0;
    for (int y = 480 - 190; y < 480 + 190; ++y) gaps += Near(image.At(150, y), kBackground, 3) ? 1 : 0;
    EXPECT_EQ(gaps, 0) << "offset " << offset;
  }
}

TEST_F(QuadRenderTest, ARendererGetsAMaterialOfItsOwnWhenItChangesIt) {
  QuadRenderer& a = Quad();
  GameObject& other = world_->CreateObject("Other");
  auto& b = other.AddComponent<QuadRenderer>();
  b.sharedMaterial = a.sharedMaterial;
  a.material().SetTextureOffset(Material::kMainTexture, {0, 0.25f});
  EXPECT_EQ(b.sharedMaterial->mainTextureOffset(), (Vec2{0, 0})) << "the shared one is left as it was";
  EXPECT_EQ(a.sharedMaterial->mainTexture(), &quarters_) << "the copy keeps what the shared one had";
  Material& own = a.material();
  EXPECT_EQ(&own, &a.material()) << "made once";
  // A copy of the object shares the original's material until it changes its own.
  GameObject& copy = world_->Instantiate(a.gameObject());
  auto* c = copy.GetComponent<QuadRenderer>();
  EXPECT_EQ(c->sharedMaterial, a.sharedMaterial);
  c->material().SetTexture(Material::kMainTexture, nullptr);
  EXPECT_EQ(a.sharedMaterial->mainTexture(), &quarters_);
  EXPECT_EQ(Material{}.GetTextureScale("_Other"), (Vec2{1, 1}));
}

TEST_F(QuadRenderTest, AMaskClipsWhatIsBelowIt) {
  GameObject& window = world_->CreateObject("Window");
  window.AddComponent<UiRectMask>().size = {100, 100};
  GameObject& strip = world_->CreateObject("Strip", &window);
  auto& picture = strip.AddComponent<UiImage>();
  picture.size = {400, 60};
  picture.color = kRed;
  const RgbaImage image = Render();
  EXPECT_TRUE(Near(image.At(270, 480), kRed));
  EXPECT_TRUE(Near(image.At(270 + 45, 480), kRed));
  EXPECT_TRUE(Near(image.At(270 + 60, 480), kBackground)) << "outside the window";
  EXPECT_TRUE(Near(image.At(270 - 150, 480), kBackground));
  window.GetComponent<UiRectMask>()->enabled = false;
  EXPECT_TRUE(Near(Render().At(270 + 150, 480), kRed));
}

TEST_F(QuadRenderTest, AControlThatCannotBePressedIsFaded) {
  GameObject& o = world_->CreateObject("Control");
  auto& image = o.AddComponent<UiImage>();
  image.size = {100, 100};
  image.color = kWhite;
  auto& button = o.AddComponent<UiButton>();
  EXPECT_TRUE(Near(Render().At(270, 480), kWhite));
  button.interactable = false;
  const Pixel faded = Render().At(270, 480);
  EXPECT_FALSE(Near(faded, kWhite, 20));
  EXPECT_GT(faded[0], 40) << "still visible";
}

}  // namespace
}  // namespace sc
