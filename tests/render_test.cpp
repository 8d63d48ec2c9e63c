// Drawing and the window's events, all without a display: frames are drawn offscreen and
// read back, and the window runs on SDL's dummy video driver.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/video_texture.h"
#include "platform/ui/ui.h"
#include "world_fixture.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

// The three channels differ and none is bright, so a background pixel fails IsColour against red,
// green, blue and white, and Bright does not count it.
constexpr Color kBackground = Color::FromBytes(10, 20, 30);
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

using Pixel = std::array<std::uint8_t, 4>;

::testing::AssertionResult IsColour(Pixel p, Color c, int tolerance = 3) {
  // Adding 0.5 before the cut to int rounds to the nearest byte: a channel of 0.5 gives 127.5,
  // then 128. The tolerance is inclusive, so a difference of exactly 3 passes by default. Alpha is
  // not compared; a test that cares about it has to look at p[3] itself.
  const int want[3] = {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - want[i]) > tolerance)
      return ::testing::AssertionFailure() << "pixel (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
                                           << ") is not (" << want[0] << ", " << want[1] << ", " << want[2] << ")";
  // The failure above carries the pixel found and the colour wanted, which is why callers seldom
  // add the values to their own messages.
  return ::testing::AssertionSuccess();
}

// White passes, while pure red, green and blue and the background fail because at least one
// channel is low. Dim, blended pixels at a glyph's edge fail too, so a box built from this can be
// slightly smaller than the glyph.
bool Bright(Pixel p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

// The bounding box of the bright pixels inside a region.
struct Box {
  // The start values are inside out, so the first pixel found replaces all four limits. With a
  // count of 0 they mean nothing: minX stays 1048576 and maxX stays -1. Check count before using
  // the limits.
  int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1, count = 0;
};
// The region is cut to the image, so it may reach past the edges. x1 and y1 are exclusive, but the
// box's maxX and maxY are the last bright pixels themselves.
Box BrightBox(const RgbaImage& image, int x0, int y0, int x1, int y1) {
  Box b;
  for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x)
      if (Bright(image.At(x, y))) {
        // Both limits are updated for each pixel, since a single bright pixel has to set the
        // minimum and the maximum at once.
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
        ++b.count;
      }
  return b;
}

// Base for the drawing tests. SetUp makes a standard world, camera and offscreen renderer; the
// helpers add objects to that world and hand back the new component so a test can change it;
// Render draws a frame and reads its pixels. Tests that go through several cases call MakeScreen
// again for an empty world, after which references and pointers from the earlier one must no
// longer be used.
class RenderTest : public testing::WorldFixture {
 protected:
  // WindowTest overrides this and calls MakeScreen itself, because it has to choose SDL's video
  // driver first.
  void SetUp() override { MakeScreen(540, 960); }

  // A world of the given screen size with a camera showing 10 world units top to bottom
  // (96 pixels a unit on a 960 pixel high screen), and an offscreen renderer of that size.
  void MakeScreen(int width, int height) {
    // The old renderer was built on the old world's assets, so it goes before MakeWorld puts a new
    // world in place. On the first call there is none and this does nothing.
    renderer_.reset();
    WorldServices services;
    services.assets = GameAssets();
    services.screenWidth = width;
    services.screenHeight = height;
    MakeWorld(std::move(services));
    // Taken anew on each call, since the camera belongs to the world just made.
    camera_ = &testing::AddMainCamera(*world_);
    camera_->backgroundColor = kBackground;
    // Comes last because it takes the assets of the new world. Its size matches the services'
    // screen size, so world and UI positions can be worked out in pixels of the frame.
    renderer_ = std::make_unique<SdlRenderer>(width, height, world_->assets());
  }

  // Draws the world as it stands without advancing it, so a change to a component shows in the
  // next call with no game frame in between.
  RgbaImage Render() {
    renderer_->Draw(*world_);
    std::optional<RgbaImage> frame = renderer_->ReadFrame();
    // EXPECT and not ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. A missing frame is recorded as a failure and an empty image is returned, so
    // the empty optional is not dereferenced.
    EXPECT_TRUE(frame.has_value());
    return frame ? *frame : RgbaImage{};
  }

  // Position and side are in world units: on the standard screen a side of 2 is 192 px. Without a
  // sprite the square is drawn in its plain colour.
  SpriteRenderer& Square(const std::string& name, Vec3 at, float size, Color color, int order = 0) {
    GameObject& o = world_->CreateObject(name);
    o.localPosition = at;
    auto& s = o.AddComponent<SpriteRenderer>();
    s.size = {size, size};
    s.color = color;
    s.sortingOrder = order;
    return s;
  }

  // The position is in UI pixels from the centre of the parent, or of the screen when the parent
  // is null, with y upwards: {0, 300} on a 960 px high screen lands at row 480 - 300 = 180.
  UiImage& Image(const std::string& name, GameObject* parent, Vec2 at, Vec2 size, Color color) {
    GameObject& o = world_->CreateObject(name, parent);
    o.localPosition = {at.x, at.y, 0};
    auto& image = o.AddComponent<UiImage>();
    image.size = size;
    image.color = color;
    return image;
  }

  // The text is white so that BrightBox can find it. The box's size is left at its default; a test
  // of alignment sets it afterwards.
  UiText& Text(const std::string& text, Vec2 at, float fontSize, TextAlign align = TextAlign::Center) {
    GameObject& o = world_->CreateObject("Text " + text);
    o.localPosition = {at.x, at.y, 0};
    auto& t = o.AddComponent<UiText>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = kWhite;
    t.align = align;
    return t;
  }

  // A temporary folder for files the test writes.
  fs::path TempDir() {
    // Test name and process id together keep tests that run at the same time in separate processes
    // out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() /
        ("snake-render-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
         std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left. It also means that a second
    // call in one test returns the same folder, emptied.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Remembered here so that TearDown removes the folder even when an ASSERT ends the test early.
    dirs_.push_back(dir);
    return dir;
  }
  void TearDown() override {
    for (const fs::path& d : dirs_) fs::remove_all(d);
  }

  // Not owned: it points into the current world and is set by MakeScreen.
  Camera* camera_ = nullptr;
  // Declared in this class, it is destroyed before the base fixture's members, so before the world
  // whose assets it was given.
  std::unique_ptr<SdlRenderer> renderer_;
  std::vector<fs::path> dirs_;
};

// Probes sit a few pixels either side of each expected edge, so a wrong scale, a shifted origin or
// a flipped y axis shows up as a wrong colour.
TEST_F(RenderTest, SpriteUiImageAndTextLandWhereExpected) {
  Square("Red", {0, 0, 0}, 2, kRed);                      // 192 px square at the centre
  Image("Green", nullptr, {0, 300}, {100, 100}, kGreen);  // screen centre (270, 180)
  Text("HELLO", {0, -300}, 48);                           // screen centre (270, 780)
  const RgbaImage image = Render();
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);

  EXPECT_TRUE(IsColour(image.At(270, 480), kRed));
  // The square reaches 96 px from the centre: 90 is inside it and 100 is outside.
  EXPECT_TRUE(IsColour(image.At(270 + 90, 480 + 90), kRed));
  EXPECT_TRUE(IsColour(image.At(270 + 100, 480), kBackground));
  EXPECT_TRUE(IsColour(image.At(270, 480 - 100), kBackground));
  EXPECT_TRUE(IsColour(image.At(270, 180), kGreen));
  // The image reaches 50 px from its centre, so 45 is inside and 55 is outside.
  EXPECT_TRUE(IsColour(image.At(270 + 45, 180 - 45), kGreen));
  EXPECT_TRUE(IsColour(image.At(270 + 55, 180), kBackground));
  EXPECT_TRUE(IsColour(image.At(5, 5), kBackground));

  // Rows 700 to 859 hold the text, and the last check looks for bright pixels above them. Red and
  // green shapes do not count as bright, so they do not disturb either search.
  const Box text = BrightBox(image, 0, 700, 540, 860);
  EXPECT_GT(text.count, 100);
  // Ink need not sit exactly in the middle of its text box, so the centre has a few pixels of
  // leeway.
  EXPECT_NEAR((text.minX + text.maxX) / 2.0, 270, 6);
  EXPECT_NEAR((text.minY + text.maxY) / 2.0, 780, 8);
  EXPECT_GT(text.maxX - text.minX, 100);  // five capitals at 48 px
  EXPECT_EQ(BrightBox(image, 0, 0, 540, 700).count, 0);
}

TEST_F(RenderTest, WorldDrawablesGoThroughTheCamera) {
  // One unit is 96 px and world y points up while rows count down: x is 270 + 96 = 366, y is 480 -
  // 192 = 288.
  Square("Off centre", {1, 2, 0}, 0.5f, kGreen);  // (366, 288) with the camera at the origin
  RgbaImage image = Render();
  EXPECT_TRUE(IsColour(image.At(366, 288), kGreen));
  EXPECT_TRUE(IsColour(image.At(270, 480), kBackground));

  camera_->gameObject().localPosition = {1, 2, -10};  // now it sits in the middle
  image = Render();
  EXPECT_TRUE(IsColour(image.At(270, 480), kGreen));
  EXPECT_TRUE(IsColour(image.At(366, 288), kBackground));

  // The next Draw clears with the new colour, so the camera's background is read for each frame.
  camera_->backgroundColor = kBlue;
  EXPECT_TRUE(IsColour(Render().At(5, 5), kBlue));
}

// Drawables outside the camera's view cost nothing: the draw list holds only what reaches
// into it, so a field with many objects far away draws as fast as an empty one.
TEST_F(RenderTest, OnlyDrawablesReachingIntoTheViewAreDrawn) {
  // The view is 5.625 x 10 units around the camera at the origin.
  Square("Inside", {0, 0, 0}, 1, kGreen);
  // It covers y 4.8 to 5.8 and the view ends at 5, so 0.2 units, about 19 rows, are visible. Row
  // 2, probed below, falls in that strip.
  Square("Across the top edge", {0, 5.3f, 0}, 1, kRed);  // its lower half shows
  // Centres run from y 40 to 139 in steps of 1, which gives a known number of squares for any
  // place the camera is moved to.
  for (int i = 0; i < 100; ++i) Square("Far " + std::to_string(i), {0, 40.0f + i, 0}, 1, kBlue);
  GameObject& label = world_->CreateObject("Far label");
  label.localPosition = {0, -60, 0};
  label.AddComponent<TextMesh>().text = "12";
  // Rendering a text into a picture is counted apart from drawing it. The count runs on from frame
  // to frame, so the test compares against this start value.
  const std::size_t textsBefore = renderer_->textRenderCount();
  const RgbaImage image = Render();
  EXPECT_EQ(renderer_->drawnWorldItems(), 2u);
  EXPECT_EQ(renderer_->textRenderCount(), textsBefore) << "far text is not rendered";
  EXPECT_TRUE(IsColour(image.At(270, 480), kGreen));
  EXPECT_TRUE(IsColour(image.At(270, 2), kRed));

  camera_->gameObject().localPosition = {0, 60, -10};  // the far ones come into view
  Render();
  // A square reaches half a unit past its centre. Those centred at 55 and 65 still reach into the
  // view and 54 and 66 do not, which leaves 65 - 55 + 1 = 11.
  EXPECT_EQ(renderer_->drawnWorldItems(), 11u);  // y 55 to 65
  camera_->gameObject().localPosition = {0, -60, -10};
  Render();
  // Only the label is near y -60. Coming into view costs its first text render, hence the one more
  // below.
  EXPECT_EQ(renderer_->drawnWorldItems(), 1u);
  EXPECT_EQ(renderer_->textRenderCount(), textsBefore + 1);
}

// A sprite whose colour is fully transparent would blend to nothing: it is not drawn, and
// one whose alpha is just above that still is.
TEST_F(RenderTest, FullyTransparentSpritesAreNotDrawn) {
  Square("Clear", {0, 0, 0}, 1, Color{1, 0, 0, 0});
  // 1/255 is the smallest alpha above zero that an 8 bit channel can hold. The square at x 1 is
  // well inside the view, so the count of 1 comes from transparency and not from culling.
  Square("Faint", {1, 0, 0}, 1, Color{1, 0, 0, 1.0f / 255});
  Render();
  EXPECT_EQ(renderer_->drawnWorldItems(), 1u);
}

TEST_F(RenderTest, SortingOrderThenCreationOrder) {
  // The higher order ends on top; on a tie the object made later does. With -5 against -6 the
  // second is drawn first and red covers it.
  const struct {
    int firstOrder, secondOrder;
    Color expected;  // first is red, second green, both over the centre
  } cases[] = {{0, 0, kGreen}, {1, 0, kRed}, {0, 1, kGreen}, {-5, -6, kRed}};
  for (const auto& c : cases) {
    // A new world for each case, or the squares of the earlier cases would still be drawn.
    MakeScreen(540, 960);
    Square("First", {0, 0, 0}, 1, kRed, c.firstOrder);
    Square("Second", {0, 0, 0}, 1, kGreen, c.secondOrder);
    EXPECT_TRUE(IsColour(Render().At(270, 480), c.expected)) << c.firstOrder << " vs " << c.secondOrder;
  }
}

// Quads in a row that share a texture go to SDL in one call; a change of texture starts a
// new call and the later quad still lands on top.
TEST_F(RenderTest, QuadsOfOneTextureShareACallAndKeepTheirOrder) {
  // Five squares side by side with no sprite, all at order 0, so nothing separates them in the
  // draw list.
  for (int i = 0; i < 5; ++i) Square("Plain " + std::to_string(i), {-2.0f + i, 3, 0}, 0.8f, kBlue);
  Render();
  EXPECT_EQ(renderer_->geometryCalls(), 1u) << "five plain quads";

  const Sprite& button = world_->assets().GetSprite("button");
  // Order 1 puts this square right after the five at order 0. It has no texture either, so all six
  // form one run, followed by the textured one and the plain one on top: three calls. The count is
  // for one frame; added to the earlier frame's call it would be 4.
  Square("Under", {0, 0, 0}, 2, kRed, 1);
  Square("Textured", {0, 0, 0}, 1.5f, kWhite, 2).sprite = &button;
  Square("Over", {0, 0, 0}, 0.5f, kGreen, 3);
  const RgbaImage image = Render();
  EXPECT_EQ(renderer_->geometryCalls(), 3u) << "plain, textured, plain";
  EXPECT_TRUE(IsColour(image.At(270, 480), kGreen)) << "the last quad is drawn last";
  // 90 px out is inside the first square, which reaches 96, but beyond the textured one, which
  // reaches 72.
  EXPECT_TRUE(IsColour(image.At(270 - 90, 480 - 90), kRed)) << "the first quad's corner shows";
}

TEST_F(RenderTest, OnlyActiveEnabledLiveObjectsDraw) {
  // Each object here would cover one of the probed points if it were drawn: 1.5 units are 144 px
  // to either side, and the template's 2 units up are row 480 - 192.
  SpriteRenderer& disabled = Square("Disabled", {-1.5f, 0, 0}, 1, kRed);
  disabled.enabled = false;
  SpriteRenderer& inactive = Square("Inactive", {0, 0, 0}, 1, kRed);
  inactive.gameObject().SetActive(false);
  GameObject& parent = world_->CreateObject("Inactive parent");
  parent.SetActive(false);
  // The child is itself active and enabled, so what hides it is the parent's state.
  Square("Child of inactive", {1.5f, 0, 0}, 1, kRed).gameObject().SetParent(&parent, false);
  GameObject& prototype = world_->CreateTemplate("Template");
  prototype.localPosition = {0, 2, 0};
  prototype.AddComponent<SpriteRenderer>().size = {1, 1};
  const RgbaImage image = Render();
  for (int x : {270 - 144, 270, 270 + 144}) EXPECT_TRUE(IsColour(image.At(x, 480), kBackground)) << x;
  EXPECT_TRUE(IsColour(image.At(270, 480 - 192), kBackground));
}

TEST_F(RenderTest, TintAlphaBlendsOverTheBackground) {
  Square("Half", {0, 0, 0}, 1, Color{1, 1, 1, 0.5f});
  const Pixel p = Render().At(270, 480);
  // Half of white and half of the background: (255 + 10) / 2 is about 133 for red, then about 138
  // and 143. The wider tolerance allows for an alpha of 0.5 not being exact in 8 bits.
  const Color expected{(1 + kBackground.r) / 2, (1 + kBackground.g) / 2, (1 + kBackground.b) / 2, 1};
  EXPECT_TRUE(IsColour(p, expected, 4));
}

// A light adds its colour over what is below, strongest at its centre, fading smoothly to
// nothing at its range (2 units = 192 px here), scaled by its intensity.
TEST_F(RenderTest, LightAddsASoftGlowUpToItsRange) {
  GameObject& lamp = world_->CreateObject("Lamp");
  auto& light = lamp.AddComponent<Light>();
  light.color = kRed;
  light.range = 2;
  const struct {
    // Intensity 3 gives the same centre as 1, because the glow is capped at 255 before it is
    // added. At 0.5 the centre's red is 10 + 128 = 138.
    float intensity;
    int centreRed;  // added to the background's red at the centre, about
  } cases[] = {{1, 255}, {0.5f, 128}, {3, 255}, {0, 0}};
  const int background = static_cast<int>(kBackground.r * 255 + 0.5f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intensity);
    light.intensity = c.intensity;
    const RgbaImage image = Render();
    const Pixel centre = image.At(270, 480);
    EXPECT_NEAR(centre[0], std::min(255, background + c.centreRed), 6);
    // The red expected here is the red just measured, so that channel matches itself and the check
    // is about green and blue alone.
    EXPECT_TRUE(
        IsColour({centre[0], centre[1], centre[2], 255}, Color{centre[0] / 255.0f, kBackground.g, kBackground.b}))
        << "only red is added";
    const Pixel half = image.At(270 + 96, 480);  // half the range: (1 - 1/4)^2 of the glow
    // For intensity 1 this is 10 + 143 = 153. Intensity 3 expects the same 153, which shows that
    // the cap comes before the falloff; capped afterwards, the glow here would be full.
    EXPECT_NEAR(half[0], std::min(255, background + static_cast<int>(c.centreRed * 0.5625f)), 8);
    // The range ends 192 px from the centre, 8 px short of this point.
    EXPECT_TRUE(IsColour(image.At(270 + 200, 480), kBackground)) << "nothing beyond the range";
  }
  // The null renderer reports what would glow.
  NullRenderer null;
  // Here the strength is the intensity as set. The list is made anew by each Draw, so switching
  // the lamp off empties it.
  light.intensity = 0.25f;
  null.Draw(*world_);
  ASSERT_EQ(null.lights().size(), 1u);
  EXPECT_EQ(null.lights()[0].range, 2);
  EXPECT_EQ(null.lights()[0].strength, 0.25f);
  lamp.SetActive(false);
  null.Draw(*world_);
  EXPECT_TRUE(null.lights().empty());
}

TEST_F(RenderTest, RotatedSprite) {
  SpriteRenderer& bar = Square("Bar", {0, 0, 0}, 1, kRed);
  // The bar reaches 192 px along its length and 24 px across. A probe at 150 px is therefore
  // inside it along one axis and outside along the other, and the two swap after the quarter turn.
  bar.size = {4, 0.5f};  // 384 x 48 px, lying flat
  RgbaImage image = Render();
  EXPECT_TRUE(IsColour(image.At(270 + 150, 480), kRed));
  EXPECT_TRUE(IsColour(image.At(270, 480 - 150), kBackground));
  bar.gameObject().localRotation = 90;  // now standing
  image = Render();
  EXPECT_TRUE(IsColour(image.At(270 + 150, 480), kBackground));
  EXPECT_TRUE(IsColour(image.At(270, 480 - 150), kRed));
  EXPECT_TRUE(IsColour(image.At(270, 480 + 150), kRed));
}

TEST_F(RenderTest, ParticlesDrawAtTheirPositions) {
  GameObject& o = world_->CreateObject("Burst");
  o.localPosition = {-1, 1, 0};  // (174, 384)
  auto& burst = o.AddComponent<ParticleBurst>();
  // With no speed the particles stay at the burst's own position, so one pixel tells whether they
  // are drawn.
  burst.speed = 0;
  burst.size = 0.5f;
  burst.color = kGreen;
  EXPECT_TRUE(IsColour(Render().At(174, 384), kBackground));  // nothing before Play()
  burst.Play();
  // No game frame runs between Play and this draw: the particles exist as soon as Play returns.
  EXPECT_TRUE(IsColour(Render().At(174, 384), kGreen));
}

TEST_F(RenderTest, TextMeshIsCentredAndSizedInWorldUnits) {
  GameObject& o = world_->CreateObject("Label");
  o.localPosition = {0, -2, 0};  // (270, 672)
  auto& t = o.AddComponent<TextMesh>();
  t.text = "12";
  t.color = kWhite;
  // The vertical limits below follow from this size: digits about 0.6 of a 96 px line are some 58
  // px high, more than 45 and less than the whole line.
  t.characterSize = 1;  // a 96 px line
  const Box b = BrightBox(Render(), 0, 0, 540, 960);
  ASSERT_GT(b.count, 50);
  EXPECT_NEAR((b.minX + b.maxX) / 2.0, 270, 6);
  EXPECT_NEAR((b.minY + b.maxY) / 2.0, 672, 14);
  EXPECT_GT(b.maxY - b.minY, 45);  // digits stand about 0.6 of a line
  EXPECT_LT(b.maxY - b.minY, 96);
}

// An outline rings the glyphs in its own colour and a backing plate sits behind the text,
// so a label reads on any ground; without them only the glyphs draw.
TEST_F(RenderTest, TextMeshOutlineAndBackingFrameTheGlyphs) {
  GameObject& o = world_->CreateObject("Label");
  auto& t = o.AddComponent<TextMesh>();
  t.text = "38";
  t.color = kWhite;
  t.characterSize = 1;
  // Counts pixels within 40 of a colour on each channel. That is loose enough for slight blending
  // and tight enough to keep red, blue, white and the background apart.
  const auto count = [](const RgbaImage& image, Color c) {
    const int want[3] = {int(c.r * 255), int(c.g * 255), int(c.b * 255)};
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const Pixel p = image.At(x, y);
        if (std::abs(p[0] - want[0]) < 40 && std::abs(p[1] - want[1]) < 40 && std::abs(p[2] - want[2]) < 40) ++n;
      }
    return n;
  };
  // The frame without outline or backing is the reference: it holds no red or blue, and its glyph
  // box is what the framed text is compared with.
  const RgbaImage plain = Render();
  EXPECT_EQ(count(plain, kRed), 0);
  EXPECT_EQ(count(plain, kBlue), 0);
  const Box glyphs = BrightBox(plain, 0, 0, 540, 960);

  t.outlineColor = kRed;
  t.outlineWidth = 0.06f;  // about 6 px
  t.backingColor = kBlue;
  t.backing = &world_->assets().GetSprite("button");
  // In world units, so about 19 px are added at the sides and 10 px above and below.
  t.backingPadding = {0.2f, 0.1f};
  const RgbaImage framed = Render();
  EXPECT_GT(count(framed, kRed), 300) << "the outline shows";
  EXPECT_GT(count(framed, kBlue), 3000) << "the backing shows";
  const Box inside = BrightBox(framed, 0, 0, 540, 960);
  // The allowance is a fifth of the glyph pixels, in whole numbers. Outline and backing may change
  // blended edge pixels, but must not cover the white.
  EXPECT_NEAR(inside.count, glyphs.count, glyphs.count / 5) << "the glyphs stay as they were";
  EXPECT_NEAR((inside.minX + inside.maxX) / 2.0, (glyphs.minX + glyphs.maxX) / 2.0, 2);
  // The backing spans the text and its padding, centred on the label: blue just beyond
  // the glyphs' sides, background well beyond.
  EXPECT_TRUE(IsColour(framed.At(glyphs.minX - 12, 480), kBlue, 40));
  // 12 px from the glyphs is past the outline of about 6 px and still within the side padding of
  // about 19 px. The probe at 60 px lies beyond both.
  EXPECT_TRUE(IsColour(framed.At(glyphs.maxX + 12, 480), kBlue, 40));
  EXPECT_TRUE(IsColour(framed.At(glyphs.minX - 60, 480), kBackground));
}

// A real sprite picture: quarters red (top left), green (top right), blue (bottom left)
// and white, so a flipped or shifted texture shows.
TEST_F(RenderTest, SpriteTexturesKeepTheirOrientationAndScroll) {
  // Written as a real PNG, so the check covers loading the file as well as drawing it.
  const fs::path file = TempDir() / "quarters.png";
  {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(
        SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface);
    ASSERT_NE(s, nullptr);
    const Color quarters[4] = {kRed, kGreen, kBlue, kWhite};
    // The remainder gives the column and the quotient the row: q = 1 fills (32, 0), top right, and
    // q = 2 fills (0, 32), bottom left.
    for (int q = 0; q < 4; ++q) {
      SDL_Rect r{(q % 2) * 32, (q / 2) * 32, 32, 32};
      const Color c = quarters[q];
      SDL_FillRect(s.get(), &r, SDL_MapRGBA(s->format, Uint8(c.r * 255), Uint8(c.g * 255), Uint8(c.b * 255), 255));
    }
    ASSERT_EQ(IMG_SavePNG(s.get(), file.string().c_str()), 0) << IMG_GetError();
  }
  // 64 px at 32 px a unit. The components below hold the address of this local object, so nothing
  // may draw them once the test body has ended.
  const Sprite sprite{"quarters", file, 64, 64, 32};  // 2 x 2 world units, 192 px
  SpriteRenderer& s = Square("Picture", {0, 0, 0}, 0, kWhite);
  // With no size given, the sprite's own size in world units is used. The picture then covers 192
  // px and its quarters are centred 48 px from the middle.
  s.size = {};
  s.sprite = &sprite;
  // Offsets are fractions of the picture. Half a picture sideways puts the green right half on the
  // left; 1.5 wraps round to the same view as 0.5.
  const struct {
    Vec2 offset;
    Color topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {
      {{0, 0}, kRed, kGreen, kBlue, kWhite},
      {{0.5f, 0}, kGreen, kRed, kWhite, kBlue},
      {{0, 0.5f}, kBlue, kWhite, kRed, kGreen},
      {{1.5f, 0}, kGreen, kRed, kWhite, kBlue},  // wraps
  };
  for (const auto& c : cases) {
    s.textureOffset = c.offset;
    const RgbaImage image = Render();
    EXPECT_TRUE(IsColour(image.At(270 - 48, 480 - 48), c.topLeft, 6)) << c.offset.x << "," << c.offset.y;
    EXPECT_TRUE(IsColour(image.At(270 + 48, 480 - 48), c.topRight, 6)) << c.offset.x << "," << c.offset.y;
    EXPECT_TRUE(IsColour(image.At(270 - 48, 480 + 48), c.bottomLeft, 6)) << c.offset.x << "," << c.offset.y;
    EXPECT_TRUE(IsColour(image.At(270 + 48, 480 + 48), c.bottomRight, 6)) << c.offset.x << "," << c.offset.y;
  }
  // The same picture as a UI image, tinted green: white parts turn green, red goes dark.
  s.enabled = false;
  UiImage& ui = Image("UI picture", nullptr, {0, 0}, {200, 200}, kGreen);
  ui.sprite = &sprite;
  const RgbaImage image = Render();
  // The tint multiplies each channel: white times green is green, and red times green leaves
  // nothing, so black.
  EXPECT_TRUE(IsColour(image.At(270 + 50, 480 + 50), kGreen, 6));
  EXPECT_TRUE(IsColour(image.At(270 - 50, 480 - 50), Color{0, 0, 0, 1}, 6));
}

TEST_F(RenderTest, RadialFillSweepsClockwiseFromTheTop) {
  // Each flag tells whether that quarter is filled. An amount above 1 counts as full, as the 1.5
  // case shows.
  const struct {
    float amount;
    bool topRight, bottomRight, bottomLeft, topLeft;
  } cases[] = {
      {0, false, false, false, false},  {0.25f, true, false, false, false}, {0.5f, true, true, false, false},
      {0.75f, true, true, true, false}, {1, true, true, true, true},        {1.5f, true, true, true, true},
  };
  // A square and a wide rectangle: a quarter turn is a quarter of the rectangle either way.
  for (Vec2 size : {Vec2{200, 200}, Vec2{400, 100}}) {
    // Starts again for the second shape, or the first one's fill would still be on screen beneath
    // it.
    MakeScreen(540, 960);
    UiImage& fill = Image("Fill", nullptr, {0, 0}, size, kRed);
    fill.radialFill = true;
    // For 400 x 100 the quarter centres are 100 px across and 25 px up or down from the middle;
    // for the square they are 50 and 50.
    const float qx = size.x / 4, qy = size.y / 4;  // quarter centres
    for (const auto& c : cases) {
      fill.fillAmount = c.amount;
      const RgbaImage image = Render();
      const std::string what = std::to_string(size.x) + " wide at " + std::to_string(c.amount);
      auto at = [&](float dx, float dy) { return image.At(int(270 + dx), int(480 + dy)); };
      EXPECT_TRUE(IsColour(at(qx, -qy), c.topRight ? kRed : kBackground)) << what;
      EXPECT_TRUE(IsColour(at(qx, qy), c.bottomRight ? kRed : kBackground)) << what;
      EXPECT_TRUE(IsColour(at(-qx, qy), c.bottomLeft ? kRed : kBackground)) << what;
      EXPECT_TRUE(IsColour(at(-qx, -qy), c.topLeft ? kRed : kBackground)) << what;
      // Next to the rectangle's corners, inside it.
      EXPECT_TRUE(IsColour(at(size.x / 2 - 3, -size.y / 2 + 3), c.topRight ? kRed : kBackground)) << what;
      // The probes 3 px in from the corners show that a quarter is filled right out to its corner
      // and not just within a circle.
      EXPECT_TRUE(IsColour(at(-size.x / 2 + 3, -size.y / 2 + 3), c.topLeft ? kRed : kBackground)) << what;
    }
  }
}

TEST_F(RenderTest, CanvasGroupsAndInactiveObjectsShapeTheirSubtree) {
  // Red at half strength over the background: red is the mean of 1 and the background's, while
  // green and blue fall to half.
  const Color half{(1 + kBackground.r) / 2, kBackground.g / 2, kBackground.b / 2, 1};
  const struct {
    const char* what;
    float alpha;
    bool groupActive, imageEnabled;
    Color expected;
  } cases[] = {
      {"opaque group", 1, true, true, kRed},           {"invisible group", 0, true, true, kBackground},
      {"half group", 0.5f, true, true, half},          {"inactive group", 1, false, true, kBackground},
      {"disabled image", 1, true, false, kBackground},
  };
  for (const auto& c : cases) {
    MakeScreen(540, 960);
    GameObject& group = world_->CreateObject("Group");
    group.AddComponent<CanvasGroup>().alpha = c.alpha;
    // A plain object with no group or image of its own, so alpha and active state have to carry
    // through it to reach the grandchild.
    GameObject& middle = world_->CreateObject("Middle", &group);
    UiImage& image = Image("Grandchild", &middle, {0, 0}, {100, 100}, kRed);
    image.enabled = c.imageEnabled;
    group.SetActive(c.groupActive);
    // A control: it must stay fully green in each case, whatever the group does to its own
    // subtree.
    Image("Outside", nullptr, {0, 300}, {100, 100}, kGreen);  // not under the group
    const RgbaImage frame = Render();
    EXPECT_TRUE(IsColour(frame.At(270, 480), c.expected, 4)) << c.what;
    EXPECT_TRUE(IsColour(frame.At(270, 180), kGreen)) << c.what;
  }
}

TEST_F(RenderTest, UiDrawsInHierarchyOrder) {
  // The parent's image is drawn before its child's; a later root covers both.
  UiImage& parent = Image("Parent", nullptr, {0, 0}, {200, 200}, kRed);
  // On screen the parent covers x 170 to 370, the child 270 to 370 and the later root 170 to 270.
  // The last probe, 80 px above the centre, is over the parent alone, as the other two reach up
  // just 50 px.
  Image("Child", &parent.gameObject(), {50, 0}, {100, 100}, kGreen);
  Image("Later root", nullptr, {-50, 0}, {100, 100}, kBlue);
  const RgbaImage image = Render();
  EXPECT_TRUE(IsColour(image.At(270 + 50, 480), kGreen));
  EXPECT_TRUE(IsColour(image.At(270 - 50, 480), kBlue));
  EXPECT_TRUE(IsColour(image.At(270, 480 - 80), kRed));
}

// What is drawn is what can be clicked: the rectangle from UiSystem::ScreenRect, for
// screens of other sizes and shapes and scaled, moved parents.
TEST_F(RenderTest, DrawnUiRectanglesMatchTheHitTest) {
  // The standard screen, a wide one, one of half the size and one of the same shape but larger.
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 960}, std::pair{270, 480}, std::pair{720, 1280}}) {
    MakeScreen(w, h);
    GameObject& parent = world_->CreateObject("Parent");
    parent.localPosition = {60, -100, 0};
    parent.localScale = {1.5f, 0.5f, 1};
    UiImage& image = Image("Image", &parent, {20, 40}, {120, 200}, kRed);
    float x, y, rw, rh;
    // The last four arguments are outputs. ASSERT stops the test when no rectangle is given, since
    // they would then hold nothing usable.
    ASSERT_TRUE(UiSystem::ScreenRect(*world_, image.gameObject(), image.size, x, y, rw, rh));
    const RgbaImage frame = Render();
    const std::string what = std::to_string(w) + "x" + std::to_string(h);
    auto at = [&](float px, float py) { return frame.At(int(std::floor(px)), int(std::floor(py))); };
    // Probes lie 2 px inside the corners and 2 px outside the middles of the sides, which leaves
    // room for edges that fall between pixels at the uneven scales.
    for (const auto& [ix, iy] : {std::pair{x + 2, y + 2}, std::pair{x + rw - 2, y + 2}, std::pair{x + 2, y + rh - 2},
                                 std::pair{x + rw - 2, y + rh - 2}})
      EXPECT_TRUE(IsColour(at(ix, iy), kRed)) << what << " inside at " << ix << "," << iy;
    for (const auto& [ox, oy] : {std::pair{x - 2, y + rh / 2}, std::pair{x + rw + 2, y + rh / 2},
                                 std::pair{x + rw / 2, y - 2}, std::pair{x + rw / 2, y + rh + 2}})
      EXPECT_TRUE(IsColour(at(ox, oy), kBackground)) << what << " outside at " << ox << "," << oy;
  }
}

TEST_F(RenderTest, TextAlignsInsideItsBox) {
  const struct {
    TextAlign align;
    int expectedLeft, expectedRight;  // -1 when not checked
  } cases[] = {{TextAlign::Left, 70, -1}, {TextAlign::Right, -1, 470}};
  for (const auto& c : cases) {
    MakeScreen(540, 960);
    UiText& t = Text("WIDE", {0, 0}, 40, c.align);
    t.size = {400, 60};  // x from 70 to 470
    const Box b = BrightBox(Render(), 0, 400, 540, 560);
    ASSERT_GT(b.count, 50);
    if (c.expectedLeft >= 0) {
      // A glyph's ink may start a few pixels in from the edge of its box, so 8 px are allowed.
      EXPECT_NEAR(b.minX, c.expectedLeft, 8);
    }
    if (c.expectedRight >= 0) {
      EXPECT_NEAR(b.maxX, c.expectedRight, 8);
    }
  }
}

// A closed panel's texts are rendered ahead, one a frame, and kept while it stays closed:
// the frame that opens it renders none of them, and draws the same picture as a renderer
// that renders them then.
TEST_F(RenderTest, AHiddenPanelsTextsAreRenderedAheadAndKept) {
  UiImage& panel = Image("Panel", nullptr, {0, 0}, {400, 400}, kGreen);
  const char* const lines[] = {"GAME OVER", "BEST", "RESTART"};
  for (int i = 0; i < 3; ++i) {
    GameObject& o = world_->CreateObject(lines[i], &panel.gameObject());
    // Rows at 100, 0 and -100, so the three texts lie apart inside the 400 px panel.
    o.localPosition = {0, 100.0f - 100.0f * i, 0};
    auto& t = o.AddComponent<UiText>();
    t.text = lines[i];
    t.fontSize = 40;
    t.color = kWhite;
  }
  // Switched off before the first draw, so none of the texts has ever been shown when the counting
  // starts.
  panel.gameObject().SetActive(false);
  const std::size_t first = renderer_->textRenderCount();
  renderer_->Draw(*world_);
  EXPECT_EQ(renderer_->textRenderCount(), first + 1) << "a bounded amount a frame";
  // The next two draws render the other two texts and the rest must add nothing. A text that is no
  // longer used is gone after 100 draws, as the next test shows, so 200 tell whether hidden ones
  // are really kept.
  for (int i = 0; i < 200; ++i) renderer_->Draw(*world_);  // well past the cache's keep time
  EXPECT_EQ(renderer_->textRenderCount(), first + 3);
  EXPECT_EQ(renderer_->cachedTextCount(), 3u);

  panel.gameObject().SetActive(true);
  const RgbaImage warmed = Render();
  EXPECT_EQ(renderer_->textRenderCount(), first + 3) << "opening the panel renders nothing";
  // A renderer with an empty cache has to render the three texts within this one frame, which
  // makes it the reference for the picture.
  SdlRenderer fresh(540, 960, world_->assets());
  fresh.Draw(*world_);
  const std::optional<RgbaImage> cold = fresh.ReadFrame();
  ASSERT_TRUE(cold.has_value());
  // Compared exactly, with no tolerance: rendering ahead must not change a single byte.
  EXPECT_TRUE(warmed.pixels == cold->pixels);
}

TEST_F(RenderTest, SteadyTextIsRenderedOnceAndUnusedTextIsDropped) {
  UiText& score = Text("0", {0, 0}, 40);
  Render();
  // Read after the first frame, so the checks below count what later frames add and do not depend
  // on how many texts that frame needed.
  const std::size_t first = renderer_->textRenderCount();
  EXPECT_GE(first, 1u);
  for (int i = 0; i < 5; ++i) renderer_->Draw(*world_);
  EXPECT_EQ(renderer_->textRenderCount(), first);

  score.text = "1";
  renderer_->Draw(*world_);
  EXPECT_EQ(renderer_->textRenderCount(), first + 1);
  // The old "0" stays cached for a while after its last use, so a text that comes back soon need
  // not be rendered again.
  EXPECT_EQ(renderer_->cachedTextCount(), 2u);
  for (int i = 0; i < 100; ++i) renderer_->Draw(*world_);
  EXPECT_EQ(renderer_->cachedTextCount(), 1u);  // "0" went
  EXPECT_EQ(renderer_->textRenderCount(), first + 1);

  // The colour is part of what identifies a cached text, so the same "1" in red costs one more
  // render.
  score.color = kRed;  // another colour is another picture
  const RgbaImage image = Render();
  EXPECT_EQ(renderer_->textRenderCount(), first + 2);
  int red = 0;
  // Counts pure red pixels in an 80 px square round the centre, where the digit stands. The check
  // after it finds no white left, so the old picture is not drawn as well.
  for (int y = 440; y < 520; ++y)
    for (int x = 230; x < 310; ++x) red += IsColour(image.At(x, y), kRed) ? 1 : 0;
  EXPECT_GT(red, 20);
  EXPECT_EQ(BrightBox(image, 0, 0, 540, 960).count, 0);
}

TEST_F(RenderTest, ProfileOverlayDrawsInTheCorner) {
  // The world has no texts here, so bright pixels in the corner can come from nothing but the
  // overlay.
  EXPECT_EQ(BrightBox(Render(), 0, 0, 200, 200).count, 0);
  renderer_->showProfile = true;
  EXPECT_GT(BrightBox(Render(), 0, 0, 200, 200).count, 50);
}

// The overlay renders only the lines whose value changed: a frame where one phase moved
// renders that line and the total, not the whole block again.
TEST_F(RenderTest, ProfileOverlayRendersOnlyChangedLines) {
  renderer_->showProfile = true;
  // Set to known values first, so that the two frames that follow show the same lines.
  world_->profile() = FrameProfile{};
  Render();
  const std::size_t first = renderer_->textRenderCount();
  Render();
  EXPECT_EQ(renderer_->textRenderCount(), first) << "nothing changed";
  world_->profile().load = 42;
  Render();
  // The load value also counts towards the total, so one changed phase costs two renders.
  EXPECT_EQ(renderer_->textRenderCount(), first + 2) << "the load line and the total";
}

TEST_F(RenderTest, ExternalTexturesFeedRawImages) {
  const int id = renderer_->RegisterTexture(2, 2);
  ASSERT_GE(id, 0);
  // Begins as 16 zero bytes, four RGBA pixels. The loop below sets bytes 2 and 3 of each pixel,
  // making them opaque blue.
  const std::vector<std::uint8_t> blue(2 * 2 * 4, 0);
  std::vector<std::uint8_t> pixels = blue;
  for (int i = 0; i < 4; ++i) pixels[i * 4 + 2] = pixels[i * 4 + 3] = 255;
  // The last argument is the length of a row in bytes: 2 pixels of 4 bytes make 8. A shorter row
  // is refused, and so is an id that was not registered.
  EXPECT_TRUE(renderer_->UpdateTexture(id, pixels.data(), 8));
  EXPECT_FALSE(renderer_->UpdateTexture(id, pixels.data(), 4)) << "rows shorter than the picture";
  EXPECT_FALSE(renderer_->UpdateTexture(id + 1, pixels.data(), 8)) << "unknown id";
  EXPECT_FALSE(renderer_->UpdateTexture(-1, pixels.data(), 8));
  // A texture without any width is refused with -1, the same value that is turned down as an id
  // just above.
  EXPECT_EQ(renderer_->RegisterTexture(0, 10), -1);

  GameObject& video = world_->CreateObject("Video");
  auto& raw = video.AddComponent<UiRawImage>();
  raw.size = {200, 200};
  raw.textureId = id;
  GameObject& plain = world_->CreateObject("Plain");
  plain.localPosition = {0, 300, 0};
  // Given no texture at all, so it shows as a plain rectangle in its own colour.
  auto& rect = plain.AddComponent<UiRawImage>();
  rect.size = {100, 100};
  rect.color = kGreen;
  RgbaImage image = Render();
  EXPECT_TRUE(IsColour(image.At(270, 480), kBlue));
  EXPECT_TRUE(IsColour(image.At(270, 180), kGreen));

  // The raw image keeps the released id. Drawing must cope with it and falls back to the
  // component's colour, here left at its default white.
  renderer_->ReleaseTexture(id);  // a released id draws as a plain rectangle
  EXPECT_FALSE(renderer_->UpdateTexture(id, pixels.data(), 8));
  EXPECT_TRUE(IsColour(Render().At(270, 480), kWhite));
}

// A video player's texture on a raw image: one streaming texture per video, a picture
// uploaded when its serial moves on, a plain rectangle while the video holds none.
TEST_F(RenderTest, VideoTexturesStreamIntoRawImages) {
  auto video = std::make_shared<VideoTexture>();
  GameObject& object = world_->CreateObject("Video");
  auto& raw = object.AddComponent<UiRawImage>();
  raw.size = {200, 200};
  raw.color = kGreen;
  raw.texture = video;
  EXPECT_TRUE(IsColour(Render().At(270, 480), kGreen)) << "no picture yet";

  // Replaces the 2 x 2 picture but leaves the serial alone, so a test decides separately when the
  // renderer is told of a change.
  const auto fill = [&](Color c) {
    video->width = video->height = 2;
    video->pixels.assign(16, 0);
    for (int i = 0; i < 4; ++i) {
      video->pixels[i * 4 + 0] = static_cast<std::uint8_t>(c.r * 255);
      video->pixels[i * 4 + 1] = static_cast<std::uint8_t>(c.g * 255);
      video->pixels[i * 4 + 2] = static_cast<std::uint8_t>(c.b * 255);
      video->pixels[i * 4 + 3] = 255;
    }
  };
  // The colour tints the picture as well, so it has to be white for the video's own colours to
  // come through.
  raw.color = kWhite;
  fill(kBlue);
  video->serial = 1;
  EXPECT_TRUE(IsColour(Render().At(270, 480), kBlue));
  const int id = renderer_->VideoTextureId(video);
  // The pixels are red now, but with the serial still at 1 the renderer keeps the blue it
  // uploaded. Whoever changes the pixels must move the serial on too.
  fill(kRed);  // same serial: not uploaded again
  EXPECT_TRUE(IsColour(Render().At(270, 480), kBlue));
  video->serial = 2;
  EXPECT_TRUE(IsColour(Render().At(270, 480), kRed));
  EXPECT_EQ(renderer_->VideoTextureId(video), id) << "the same texture, streamed into";
  // 2 x 2 pixels need 16 bytes and 8 are there. Even with a new serial the video then counts as
  // holding no picture, and its id is -1.
  video->pixels.resize(8);  // shorter than its size says: never read
  video->serial = 3;
  EXPECT_EQ(renderer_->VideoTextureId(video), -1);
}

TEST_F(RenderTest, ScreenshotsAreWrittenWholeOrReportedAsFailed) {
  Square("Red", {0, 0, 0}, 2, kRed);
  renderer_->Draw(*world_);
  const fs::path dir = TempDir();
  const fs::path shot = dir / "shot.png";
  ASSERT_TRUE(renderer_->SaveScreenshot(shot));
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(shot.string().c_str()), SDL_FreeSurface);
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // A loaded PNG may come in another pixel layout. Converting to RGBA32 fixes the byte order that
  // the lambda below relies on.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  ASSERT_NE(rgba, nullptr);
  ASSERT_EQ(rgba->w, 540);
  ASSERT_EQ(rgba->h, 960);
  auto at = [&](int x, int y) {
    // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond width * 4.
    const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
  };
  EXPECT_TRUE(IsColour(at(270, 480), kRed));
  EXPECT_TRUE(IsColour(at(5, 5), kBackground));
  EXPECT_EQ(at(5, 5)[3], 255);

  // Two ways to fail: a folder that does not exist, and a path that is itself a folder.
  const fs::path bad[] = {dir / "no such folder" / "shot.png", dir};
  for (const fs::path& p : bad) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(renderer_->SaveScreenshot(p)) << p;
    // Ends the capture begun above. gtest allows one capture of stderr at a time, so it has to be
    // collected before the next turn starts another. The message must name the path that failed.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(p.string()), std::string::npos) << err;
  }
  std::vector<std::string> left;
  // Lists the folder after the good save and both failed ones, so a leftover under any other name
  // would show.
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"shot.png"}) << "no partial files stay behind";

  NullRenderer null;
  null.Draw(*world_);
  ::testing::internal::CaptureStderr();
  // The null renderer has no pixels to save: it returns false, names the file on stderr and
  // creates nothing.
  EXPECT_FALSE(null.SaveScreenshot(dir / "null.png"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("null.png"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "null.png"));
}

// ---- the window on SDL's dummy video driver -----------------------------------------

struct FocusProbe : ComponentOf<FocusProbe> {
  // Focus changes in the order they arrived, true for gained. SetUp empties it once the window is
  // open, so a test sees just its own.
  std::vector<bool> seen;
  void OnApplicationFocus(bool focused) override { seen.push_back(focused); }
};

// Adds a window on the dummy driver to the drawing fixture. Tests put made-up SDL events in the
// queue with Push, call Pump to run one turn of the loop, then look at the world's Input. Press
// and release flags last until the next Pump, so they have to be checked in between.
class WindowTest : public RenderTest {
 protected:
  void SetUp() override {
    // SDL picks its driver when video starts, so this comes before the window is made. The
    // override priority makes it win over a driver set in the environment.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    MakeScreen(540, 960);
    window_ = std::make_unique<SdlWindow>("test", 540, 960);
    probe_ = &world_->CreateObject("Probe").AddComponent<FocusProbe>();
    Frame();                 // starts the probe
    window_->Pump(*world_);  // whatever opening the window queued
    // Opening a window can itself bring focus events. Dropping them here lets a test compare the
    // whole list.
    probe_->seen.clear();
  }
  void TearDown() override {
    // The order matters: the renderers go before the world whose assets they use, and
    // windowRenderer_ also before the window it draws to. The base class then removes the
    // temporary folders.
    renderer_.reset();
    windowRenderer_.reset();
    world_.reset();
    window_.reset();
    RenderTest::TearDown();
  }
  // One turn of the game's loop: the last frame runs (ending its input edges), then the
  // window's events come in.
  bool Pump() {
    // Running the frame first clears the flags of the turn before. Were it to run after the
    // window's Pump, the new presses would be gone before the test could see them.
    Frame();
    // False means that the window was asked to quit.
    return window_->Pump(*world_);
  }
  // SDL_PushEvent copies the event, so passing a temporary is fine. It returns 1 when the event
  // was queued and 0 when a filter dropped it. The ASSERT leaves this helper, not the test that
  // called it.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static SDL_Event Mouse(Uint32 type, Uint32 which, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the member to fill has to be the one that goes with the type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = button;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  // The position is given as fractions of the window from 0 to 1, as SDL reports touches. The
  // default touch id is not SDL_MOUSE_TOUCHID, so the event passes as a real finger.
  static SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // Builds key presses only; the keyboard and gamepad test has its own builder, which also makes
  // releases and sets modifiers.
  static SDL_Event Key(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
  }
  static SDL_Event WindowEvent(Uint8 event, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    // The meaning of the two values depends on the event; for a change of size they are the new
    // width and height.
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
  }

  std::unique_ptr<SdlWindow> window_;
  // Null except in the test that draws to the window itself; the other tests use the offscreen
  // renderer_.
  std::unique_ptr<SdlRenderer> windowRenderer_;
  // Owned by the world, so it is not to be used after the world is reset in TearDown.
  FocusProbe* probe_ = nullptr;
};

TEST_F(WindowTest, MouseAndTouchDriveThePointer) {
  Input& in = world_->input();
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 0, 100, 200));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 0, 300, 300, SDL_BUTTON_RIGHT));  // not the primary button
  Push(Mouse(SDL_MOUSEMOTION, SDL_TOUCH_MOUSEID, 400, 400));        // a touch seen twice
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(in.pointerDown);
  EXPECT_TRUE(in.pointerHeld);
  // The right button at (300, 300) and the touch-made motion to (400, 400) came later in the
  // queue, yet the position is still that of the left press.
  EXPECT_EQ(in.pointerPosition, (Vec2{100, 200}));

  Push(Mouse(SDL_MOUSEMOTION, 0, 120, 220));
  ASSERT_TRUE(Pump());
  // The press flag lasted one turn while held stays on until the release.
  EXPECT_FALSE(in.pointerDown);
  EXPECT_TRUE(in.pointerHeld);
  EXPECT_EQ(in.pointerPosition, (Vec2{120, 220}));

  Push(Mouse(SDL_MOUSEBUTTONUP, 0, 120, 220));
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(in.pointerUp);
  EXPECT_FALSE(in.pointerHeld);

  // Touch coordinates are fractions of the window; only the first finger counts, and
  // touches that SDL made from mouse clicks are not taken twice.
  Push(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f));
  Push(Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f));
  Push(Finger(SDL_FINGERDOWN, 3, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(in.pointerDown);
  // Finger 1 at fractions (0.5, 0.25) of 540 x 960 gives (270, 240). Fingers 2 and 3 went down
  // after it and changed nothing.
  EXPECT_EQ(in.pointerPosition, (Vec2{270, 240}));
  Push(Finger(SDL_FINGERMOTION, 2, 0.9f, 0.9f));
  Push(Finger(SDL_FINGERMOTION, 1, 0.25f, 0.5f));
  Push(Finger(SDL_FINGERUP, 2, 0.9f, 0.9f));
  ASSERT_TRUE(Pump());
  // The move of finger 1 to (0.25, 0.5) gives (135, 480). Finger 2's move and lift in the same
  // batch neither drag nor release the pointer.
  EXPECT_EQ(in.pointerPosition, (Vec2{135, 480}));
  EXPECT_TRUE(in.pointerHeld);
  EXPECT_FALSE(in.pointerUp);
  Push(Finger(SDL_FINGERUP, 1, 0.25f, 0.5f));
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(in.pointerUp);
  EXPECT_FALSE(in.pointerHeld);
  // The next finger takes over.
  Push(Finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f));
  // Once finger 1 was lifted no finger was being followed, so a new id can press again.
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(in.pointerDown);
}

TEST_F(WindowTest, KeysWindowChangesAndQuit) {
  Input& in = world_->input();
  Push(Key(SDLK_ESCAPE));
  Push(Key(SDLK_F3));
  Push(Key(SDLK_F5, true));  // held down, repeating
  ASSERT_TRUE(Pump());
  // Escape sets the back flag and is not listed among the keys. F5 is missing from the list
  // because repeats of a held key are dropped.
  EXPECT_TRUE(in.backDown);
  EXPECT_EQ(in.keysDown, std::vector<std::string>{"f3"});

  // The Android back key sets the same flag as Escape.
  Push(Key(SDLK_AC_BACK));
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(in.backDown);
  EXPECT_TRUE(in.keysDown.empty());
  ASSERT_TRUE(Pump());
  EXPECT_FALSE(in.backDown) << "edges last one frame";

  Push(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 800));
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  ASSERT_TRUE(Pump());
  // The size passes from the window event to the world, where the game reads it.
  EXPECT_EQ(world_->screenWidth(), 600);
  EXPECT_EQ(world_->screenHeight(), 800);
  // Lost and gained came in one turn. Both are passed on, in order, and not merged into the final
  // state.
  EXPECT_EQ(probe_->seen, (std::vector<bool>{false, true}));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_FALSE(Pump());
}

// Keys and gamepad buttons, as the game sees them: presses, held keys, the back key.
TEST_F(WindowTest, KeysAndGamepadBecomeTheGamesInput) {
  // Sets the type and modifiers as well, which the fixture's Key helper cannot do.
  const auto key = [](Uint32 type, SDL_Keycode k, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    return e;
  };
  const auto button = [](Uint32 type, Uint8 b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = b;
    return e;
  };
  const auto axis = [](Uint8 a, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = a;
    e.caxis.value = v;
    return e;
  };
  constexpr Uint32 kDown = SDL_KEYDOWN, kUp = SDL_KEYUP, kPadDown = SDL_CONTROLLERBUTTONDOWN,
                   kPadUp = SDL_CONTROLLERBUTTONUP;
  // The cases are steps of one story on the same window: each starts with the keys and stick the
  // step before left behind, and a case with no events checks that a held key stays held.
  // Reordering or removing one changes what the later ones should see.
  const struct {
    const char* name;
    std::vector<SDL_Event> events;
    // keysDown lists new presses of this turn and keysHeld what is still down. Pad A, the pad's up
    // and down and the stick pushed down give a press without a hold. A direction held by both pad
    // and keyboard gives one press and stays until both let go.
    std::vector<std::string> keysDown, keysHeld;
    bool back;
  } cases[] = {
      {"a held arrow", {key(kDown, SDLK_LEFT)}, {"left"}, {"left"}, false},
      {"still held, no new press", {}, {}, {"left"}, false},
      {"let go", {key(kUp, SDLK_LEFT)}, {}, {}, false},
      {"letters steer too", {key(kDown, SDLK_d)}, {"d"}, {"d"}, false},
      {"up", {key(kUp, SDLK_d)}, {}, {}, false},
      {"F11 and Alt+Enter are the window's, not the game's",
       {key(kDown, SDLK_F11), key(kDown, SDLK_RETURN, KMOD_LALT)},
       {},
       {},
       false},
      {"Enter and Space",
       {key(kDown, SDLK_RETURN), key(kDown, SDLK_SPACE)},
       {"return", "space"},
       {"return", "space"},
       false},
      {"their release", {key(kUp, SDLK_RETURN), key(kUp, SDLK_SPACE)}, {}, {}, false},
      {"pad A presses return", {button(kPadDown, SDL_CONTROLLER_BUTTON_A)}, {"return"}, {}, false},
      {"pad B is the back key", {button(kPadDown, SDL_CONTROLLER_BUTTON_B)}, {}, {}, true},
      {"pad Start is the back key", {button(kPadDown, SDL_CONTROLLER_BUTTON_START)}, {}, {}, true},
      {"pad d-pad up and down press",
       {button(kPadDown, SDL_CONTROLLER_BUTTON_DPAD_UP), button(kPadDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN)},
       {"up", "down"},
       {},
       false},
      {"pad d-pad right holds right",
       {button(kPadDown, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
       {"right"},
       {"right"},
       false},
      {"the keyboard's right joins it", {key(kDown, SDLK_RIGHT)}, {}, {"right"}, false},
      {"the pad lets go: the key still holds",
       {button(kPadUp, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
       {},
       {"right"},
       false},
      {"the key lets go", {key(kUp, SDLK_RIGHT)}, {}, {}, false},
      {"stick past 60 % left holds left", {axis(SDL_CONTROLLER_AXIS_LEFTX, -25000)}, {"left"}, {"left"}, false},
      {"back to 40 %: still held", {axis(SDL_CONTROLLER_AXIS_LEFTX, -13000)}, {}, {"left"}, false},
      {"under 30 %: let go", {axis(SDL_CONTROLLER_AXIS_LEFTX, -5000)}, {}, {}, false},
      {"stick pushed down presses down", {axis(SDL_CONTROLLER_AXIS_LEFTY, 30000)}, {"down"}, {}, false},
  };
  // Full stick travel is about 32767: -25000 is 76 %, past the 60 % that starts a hold; -13000 is
  // 40 %, not enough to start one but enough to keep it; -5000 is 15 %, under the 30 % that ends
  // it. The gap stops a stick resting near one limit from flickering.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const SDL_Event& e : c.events) Push(e);
    ASSERT_TRUE(Pump());
    const Input& in = world_->input();
    // Compared as whole lists, so an extra key or another order fails too.
    EXPECT_EQ(in.keysDown, c.keysDown);
    EXPECT_EQ(in.keysHeld, c.keysHeld);
    EXPECT_EQ(in.backDown, c.back);
  }
}

// A mouse cannot move or lift the virtual finger's pointer; its press takes the pointer back.
TEST_F(WindowTest, TheMouseLeavesTheVirtualFingerAlone) {
  Input& in = world_->input();
  // Pressed straight on the Input and not through a window event, then marked as virtual.
  in.Press({270, 768});
  in.virtualPointer = true;
  Push(Mouse(SDL_MOUSEMOTION, 0, 5, 5));
  Push(Mouse(SDL_MOUSEBUTTONUP, 0, 5, 5));
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(in.pointerHeld);
  // Neither the mouse's move nor its release at (5, 5) had any effect. A real press is what clears
  // the virtual flag and moves the pointer, as checked next.
  EXPECT_EQ(in.pointerPosition, (Vec2{270, 768}));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 0, 50, 60));
  ASSERT_TRUE(Pump());
  EXPECT_FALSE(in.virtualPointer);
  EXPECT_EQ(in.pointerPosition, (Vec2{50, 60}));
}

// The window's frame stays readable after it was presented, as screenshots need.
TEST_F(WindowTest, WindowFramesCanBeReadAfterPresenting) {
  windowRenderer_ = std::make_unique<SdlRenderer>(*window_, world_->assets());
  Square("Red", {0, 0, 0}, 2, kRed);
  Image("Green", nullptr, {0, 300}, {100, 100}, kGreen);
  windowRenderer_->Draw(*world_);
  // SDL does not promise that the back buffer keeps its contents after a present, so a read that
  // follows needs a picture the renderer has kept.
  window_->Present(*windowRenderer_);
  std::optional<RgbaImage> frame = windowRenderer_->ReadFrame();
  ASSERT_TRUE(frame.has_value());
  ASSERT_EQ(frame->width, 540);
  ASSERT_EQ(frame->height, 960);
  EXPECT_TRUE(IsColour(frame->At(270, 480), kRed));
  EXPECT_TRUE(IsColour(frame->At(270, 180), kGreen));
  EXPECT_TRUE(IsColour(frame->At(5, 5), kBackground));

  // A resized window draws at its new size.
  world_->SetScreenSize(300, 600);
  // Only the world's screen size was changed, and the renderer follows it. At 600 px high a unit
  // is 60 px, so the red square is 120 px wide round the new centre (150, 300).
  windowRenderer_->Draw(*world_);
  window_->Present(*windowRenderer_);
  frame = windowRenderer_->ReadFrame();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->width, 300);
  EXPECT_EQ(frame->height, 600);
  EXPECT_TRUE(IsColour(frame->At(150, 300), kRed));
}

}  // namespace
}  // namespace sc
