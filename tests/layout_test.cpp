// The layout on windows of any size and shape: the field in its 9:16 play area, the UI
// pinned to the window's edges (the game's corner controls to the play area's sides on a
// wide window) and scaled to fit, and the pointer, the keys' virtual
// finger and the bot mapped through both, for a table of window sizes. Pictures of a few
// sizes are kept as test outputs (build/*/test-output/layout_*.png) and checked for cut
// controls.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bot/bot.h"
#include "field/blocks_manager.h"
#include "flow/pref_keys.h"
#include "game_fixture.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/io/prefs_store.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/play_area.h"
#include "platform/ui/ui.h"
#include "platform/ui/virtual_finger.h"
#include "scenes/control_names.h"
#include "services/ad_controls.h"

namespace sc::testing {
namespace {

namespace fs = std::filesystem;
using State = GameController::GameState;

struct WindowSize {
  int width, height;
};
std::string Name(WindowSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
void PrintTo(WindowSize s, std::ostream* os) { *os << Name(s); }

// Phones both ways round, a square, desktop windows, and the extremes of a very wide and
// a very narrow window.
constexpr WindowSize kSizes[] = {{360, 640},  {400, 900},   {540, 960},   {720, 1280},  {1080, 1080},
                                 {1280, 720}, {1920, 1080}, {1080, 1920}, {2560, 1080}, {300, 1000}};

// Windows whose exact fit falls between two pixels, either way round, on both sides of the
// half (1009 high: 567.56 wide; 1000 high: 562.5; 641 wide: 1139.56 high), and two whose
// bands differ by a pixel.
constexpr WindowSize kBetweenPixels[] = {{1200, 1009}, {1200, 1000}, {641, 1300}, {1081, 1080}, {1080, 1921}};

TEST(PlayAreaFit, IsTheLargestCentredNineBySixteenRectangle) {
  std::vector<WindowSize> sizes(std::begin(kSizes), std::end(kSizes));
  sizes.insert(sizes.end(), std::begin(kBetweenPixels), std::end(kBetweenPixels));
  for (const WindowSize s : sizes) {
    SCOPED_TRACE(Name(s));
    const PlayArea a = FitPlayArea(s.width, s.height);
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(a.x + a.width, s.width);
    EXPECT_LE(a.y + a.height, s.height);
    EXPECT_TRUE(a.width == s.width || a.height == s.height) << "it fills the window one way";
    EXPECT_LE(std::abs(2 * a.x + a.width - s.width), 1) << "centred across";
    EXPECT_LE(std::abs(2 * a.y + a.height - s.height), 1) << "centred up and down";
    // The side that does not fill the window is the exact fit rounded to the nearest pixel.
    if (a.height == s.height) {
      EXPECT_LE(std::abs(a.width * 16.0 - a.height * 9.0), 8.0) << "the width within half a pixel";
    } else {
      EXPECT_LE(std::abs(a.height * 9.0 - a.width * 16.0), 4.5) << "the height within half a pixel";
    }
  }
  EXPECT_EQ(FitPlayArea(1200, 1009).width, 568) << "567.56 rounds up";
  EXPECT_EQ(FitPlayArea(1200, 1000).width, 563) << "562.5 rounds half up";
  EXPECT_EQ(FitPlayArea(641, 1300).height, 1140) << "1139.56 rounds up";
  // A screen of the field's shape is its own play area; no screen has none.
  for (const WindowSize s : {WindowSize{540, 960}, WindowSize{360, 640}, WindowSize{1080, 1920}}) {
    const PlayArea a = FitPlayArea(s.width, s.height);
    EXPECT_TRUE(a.x == 0 && a.y == 0 && a.width == s.width && a.height == s.height) << Name(s);
  }
  for (const WindowSize s : {WindowSize{0, 960}, WindowSize{540, 0}, WindowSize{-5, 10}}) {
    const PlayArea a = FitPlayArea(s.width, s.height);
    EXPECT_TRUE(a.width == 0 && a.height == 0) << Name(s);
  }
}

// The camera's view is the whole window, bands included: on a window whose two bands differ
// by a pixel the play area's centre sits half a pixel off the window's, and the view still
// reaches both edges (so what stands in the wider band is drawn).
TEST(PlayAreaView, ReachesBothEdgesOfAWindowWithUnequalBands) {
  for (const WindowSize s : {WindowSize{1081, 1080}, WindowSize{1080, 1921}, WindowSize{1920, 1080},
                             WindowSize{540, 960}, WindowSize{1200, 1009}}) {
    SCOPED_TRACE(Name(s));
    WorldServices services;
    services.prefs = std::make_unique<MemoryPrefsStore>();
    services.screenWidth = s.width;
    services.screenHeight = s.height;
    World world(std::move(services));
    Camera& camera = AddMainCamera(world, {1, 2, -10});
    const PlayArea a = world.playArea();
    if (s.width == 1081) {
      ASSERT_NE(a.x, s.width - a.x - a.width) << "the bands differ";
    }
    const Vec2 half = camera.ViewSize() * 0.5f;
    const Vec2 topLeft = camera.WorldToScreenPoint({1 - half.x, 2 + half.y, 0});
    const Vec2 bottomRight = camera.WorldToScreenPoint({1 + half.x, 2 - half.y, 0});
    constexpr float kSlack = 1e-2f;  // float rounding, far below a pixel
    EXPECT_LE(topLeft.x, kSlack) << "the left edge";
    EXPECT_GE(bottomRight.x, static_cast<float>(s.width) - kSlack) << "the right edge";
    EXPECT_LE(topLeft.y, kSlack) << "the top edge";
    EXPECT_GE(bottomRight.y, static_cast<float>(s.height) - kSlack) << "the bottom edge";
    // And not much more than the window: at most the half pixel each way.
    EXPECT_LE(bottomRight.x - topLeft.x, static_cast<float>(s.width) + 1 + kSlack);
    EXPECT_LE(bottomRight.y - topLeft.y, static_cast<float>(s.height) + 1 + kSlack);
  }
}

// The camera draws the world through the play area: a square a column unit wide at the
// field's edge lands at the play area's edge, and on a wider window the bands beside the
// play area are shaded (a designer colour) while a 9:16 window has no band to shade.
TEST(PlayAreaDrawing, TheFieldLandsInThePlayAreaAndTheBandsAreShaded) {
  const Color background = Color::FromBytes(10, 20, 30), shade = Color::FromBytes(200, 0, 0), green{0, 1, 0, 1};
  for (const WindowSize s : {WindowSize{1280, 720}, WindowSize{540, 960}, WindowSize{400, 900}}) {
    SCOPED_TRACE(Name(s));
    WorldServices services;
    services.assets = std::make_shared<Assets>(SNAKE_SOURCE_DIR "/assets");
    services.prefs = std::make_unique<MemoryPrefsStore>();
    services.screenWidth = s.width;
    services.screenHeight = s.height;
    World world(std::move(services));
    Camera& camera = AddMainCamera(world);
    camera.backgroundColor = background;
    camera.bandShade = shade;
    // The field is 10 units high and 5.625 wide: a unit square at its right edge, inside it.
    GameObject& square = world.CreateObject("Square");
    square.localPosition = {5.625f / 2 - 0.5f, 0, 0};
    auto& sprite = square.AddComponent<SpriteRenderer>();
    sprite.size = {1, 1};
    sprite.color = green;
    SdlRenderer renderer(s.width, s.height, world.assets());
    renderer.Draw(world);
    const std::optional<RgbaImage> image = renderer.ReadFrame();
    ASSERT_TRUE(image.has_value());
    const auto is = [](std::array<std::uint8_t, 4> p, Color c) {
      return std::abs(p[0] - c.r * 255) < 3 && std::abs(p[1] - c.g * 255) < 3 && std::abs(p[2] - c.b * 255) < 3;
    };
    const PlayArea a = world.playArea();
    const int mid = a.y + a.height / 2, unit = a.height / 10;
    const int right = a.x + a.width;
    EXPECT_TRUE(is(image->At(right - 3, mid), green)) << "the square reaches the play area's edge";
    EXPECT_TRUE(is(image->At(right - unit + 3, mid), green));
    EXPECT_TRUE(is(image->At(right - unit - 3, mid), background)) << "and is a unit wide";
    EXPECT_TRUE(is(image->At(a.x + 3, mid), background)) << "inside the play area";
    const bool bands = a.width < s.width;
    EXPECT_EQ(is(image->At(1, mid), shade), bands) << "the left band";
    EXPECT_EQ(is(image->At(s.width - 2, mid), shade), bands) << "the right band";
    EXPECT_TRUE(is(image->At(s.width / 2, 1), background)) << "a band above the field stays clear";
  }
}

// An anchored object keeps its offset from its point of the canvas at the same point of
// the window, at the UI's scale; children follow their anchored parent; without an anchor
// an object is placed from the centre.
TEST(UiAnchorPlacement, KeepsTheOffsetFromItsPointOfTheWindow) {
  const struct {
    Vec2 anchor;
    Vec2 at;        // canvas position: 20 units in from the anchor's corner or edge
    Vec2 expected;  // the 40 x 40 element's top-left corner on a 1920 x 1080 window (scale 1.125)
  } cases[] = {
      {UiAnchor::kTopLeft, {-250, 460}, {22.5f - 22.5f, 0}},
      {UiAnchor::kTopRight, {250, 460}, {1920 - 22.5f - 22.5f, 0}},
      {UiAnchor::kBottomLeft, {-250, -460}, {0, 1080 - 45}},
      {UiAnchor::kBottomRight, {250, -460}, {1920 - 45, 1080 - 45}},
      {UiAnchor::kTop, {0, 460}, {960 - 22.5f, 0}},
      {UiAnchor::kCentre, {250, 460}, {960 + 281.25f - 22.5f, 0}},
  };
  WorldServices services;
  services.prefs = std::make_unique<MemoryPrefsStore>();
  services.screenWidth = 1920;
  services.screenHeight = 1080;
  World world(std::move(services));
  EXPECT_FLOAT_EQ(UiSystem::Scale(world), 1.125f);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.anchor.x << "," << c.anchor.y);
    GameObject& parent = world.CreateObject("Parent");
    parent.localPosition = {c.at.x - 10, c.at.y, 0};
    if (c.anchor != UiAnchor::kCentre) UiAnchor::Pin(parent, c.anchor);
    GameObject& child = world.CreateObject("Child", &parent);
    child.localPosition = {10, 0, 0};
    float x, y, w, h;
    ASSERT_TRUE(UiSystem::ScreenRect(world, child, {40, 40}, x, y, w, h));
    EXPECT_NEAR(x, c.expected.x, 0.01f);
    EXPECT_NEAR(y, c.expected.y, 0.01f);
    EXPECT_FLOAT_EQ(w, 45);
    EXPECT_FLOAT_EQ(h, 45);
  }
}

// Below a UiPlayAreaFrame, left and right anchors measure from the play area's sides on a
// wide window (1920 x 1080: the area is 608 wide from x = 656); the centre column and the
// top and bottom edges are the window's as without it.
TEST(UiAnchorPlacement, AFramedTreeKeepsToThePlayAreasSides) {
  const struct {
    Vec2 anchor;
    Vec2 at;
    Vec2 expected;  // the 40 x 40 element's top-left corner
  } cases[] = {
      {UiAnchor::kTopLeft, {-250, 460}, {656, 0}},
      {UiAnchor::kTopRight, {250, 460}, {656 + 608 - 45, 0}},
      {UiAnchor::kBottomRight, {250, -460}, {656 + 608 - 45, 1080 - 45}},
      {UiAnchor::kRight, {250, 0}, {656 + 608 - 45, 540 - 22.5f}},
      {UiAnchor::kTop, {0, 460}, {960 - 22.5f, 0}},
      {UiAnchor::kCentre, {250, 460}, {960 + 281.25f - 22.5f, 0}},
  };
  WorldServices services;
  services.prefs = std::make_unique<MemoryPrefsStore>();
  services.screenWidth = 1920;
  services.screenHeight = 1080;
  World world(std::move(services));
  ASSERT_EQ(world.playArea().x, 656);
  ASSERT_EQ(world.playArea().width, 608);
  GameObject& screen = world.CreateObject("Screen");
  screen.AddComponent<UiPlayAreaFrame>();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.anchor.x << "," << c.anchor.y);
    GameObject& parent = world.CreateObject("Parent", &screen);
    parent.localPosition = {c.at.x, c.at.y, 0};
    if (c.anchor != UiAnchor::kCentre) UiAnchor::Pin(parent, c.anchor);
    GameObject& child = world.CreateObject("Child", &parent);  // follows its anchored parent
    float x, y, w, h;
    ASSERT_TRUE(UiSystem::ScreenRect(world, child, {40, 40}, x, y, w, h));
    EXPECT_NEAR(x, c.expected.x, 0.01f);
    EXPECT_NEAR(y, c.expected.y, 0.01f);
  }
}

class LayoutTest : public GameFixture, public ::testing::WithParamInterface<WindowSize> {
 protected:
  void Configure(WorldServices& services) override {
    services.screenWidth = GetParam().width;
    services.screenHeight = GetParam().height;
    // Ads that fill after two seconds (so the quit panel comes without its interstitial),
    // for an ad's card shown over the game.
    const Settings s = DefaultSettings();
    LocalAdService::Config c;
    c.ids = s.ads.ids();
    c.readyDelay = c.bannerDelay = 2;
    c.cardLength = 5;
    c.skipAfter = 3;
    c.fillChance = 1;
    c.mode = AdMode::Fill;
    services.ads = std::make_unique<LocalAdService>(std::move(c));
  }
  void Open() {
    Start();
    FramesFor(0.2f);
  }
  void StartGame() {
    Open();
    ClickNamed(control::kStart);  // a click through the layout's mapping
    ASSERT_EQ(GameController::gameState, State::GAME);
  }

  // Names of the visible UI elements that reach outside the window, and how many were
  // looked at. Backdrops larger than the canvas (dims, the top bar's band, an ad's screen)
  // cover the window on purpose and are left out; a mask's rectangle stands for what it clips.
  struct Check {
    std::vector<std::string> cut;
    int seen = 0;
  };
  Check Inside() {
    Check check;
    const float sw = static_cast<float>(GetParam().width), sh = static_cast<float>(GetParam().height);
    auto visit = [&](auto& self, const GameObject& o) -> void {
      if (!o.activeSelf() || o.isTemplate() || UiSystem::GroupAlpha(o) <= 0) return;
      const auto test = [&](const char* what, Vec2 size) {
        const Vec3 s = o.lossyScale();
        if (size.x * s.x > kCanvasWidth || size.y * s.y > kCanvasHeight) return;
        float x, y, w, h;
        ASSERT_TRUE(UiSystem::ScreenRect(world(), o, size, x, y, w, h));
        ++check.seen;
        constexpr float kSlack = 0.5f;  // rounding
        if (x < -kSlack || y < -kSlack || x + w > sw + kSlack || y + h > sh + kSlack)
          check.cut.push_back(o.name + " (" + what + ")");
      };
      if (auto* i = o.GetComponent<UiImage>(); i && i->enabled) test("image", i->size);
      if (auto* r = o.GetComponent<UiRawImage>(); r && r->enabled) test("picture", r->size);
      if (auto* t = o.GetComponent<UiText>(); t && t->enabled && !t->text.empty()) test("text", t->size);
      if (auto* b = o.GetComponent<UiButton>(); b && b->enabled) test("control", b->size);
      if (auto* m = o.GetComponent<UiRectMask>(); m && m->enabled) {
        test("mask", m->size);
        return;
      }
      for (const GameObject* c : o.children()) self(self, *c);
    };
    for (const auto& o : world().objects())
      if (!o->parent()) visit(visit, *o);
    return check;
  }
  void ExpectAllInside(const char* screen, int atLeast) {
    const Check c = Inside();
    EXPECT_GE(c.seen, atLeast) << screen << ": fewer elements than the screen has";
    std::string cut;
    for (const std::string& name : c.cut) cut += " " + name;
    EXPECT_TRUE(c.cut.empty()) << screen << " cut at the window's edge:" << cut;
  }

  struct Rect {
    float x, y, w, h;
  };
  Rect RectOf(std::string_view name) {
    Rect r{};
    const GameObject* o = world().Find(name);
    EXPECT_NE(o, nullptr) << name;
    if (!o) return r;
    const auto* b = o->GetComponent<UiButton>();
    const auto* i = o->GetComponent<UiImage>();
    EXPECT_TRUE(UiSystem::ScreenRect(world(), *o, b ? b->size : i->size, r.x, r.y, r.w, r.h));
    return r;
  }
};

// Every control of the menu, its quit panel, the game's top bar and pause control, the
// pause panel, the revive offer and the game-over screen lies fully inside the window.
TEST_P(LayoutTest, EveryVisibleControlLiesInsideTheWindow) {
  Open();
  ExpectAllInside("menu", 25);
  BackKey();
  ASSERT_TRUE(gc().quitPanel->activeSelf());
  ExpectAllInside("quit panel", 30);
  ClickNamed("Quit No");
  ASSERT_FALSE(gc().quitPanel->activeSelf()) << "NO is pressed where it is drawn";

  ClickNamed(control::kStart);
  ASSERT_EQ(GameController::gameState, State::GAME);
  ExpectAllInside("game", 15);
  // The top bar runs along the window's top edge, the pause control sits in the top-right
  // corner of the play area (the window's own on a window no wider than it).
  const float sw = static_cast<float>(GetParam().width), scale = UiSystem::Scale(world());
  const Rect bar = RectOf("HUD Bar");
  EXPECT_NEAR(bar.y, 0, 0.5f);
  EXPECT_LE(bar.x, 0);
  EXPECT_GE(bar.x + bar.w, sw);
  const Rect pause = RectOf("Pause");
  const PlayArea area = world().playArea();
  const float right = static_cast<float>(area.x + area.width);
  EXPECT_LT(right - (pause.x + pause.w), 20 * scale) << "at the right edge";
  EXPECT_GE(right - (pause.x + pause.w), 0) << "inside the play area";
  EXPECT_LT(pause.y, 20 * scale) << "at the top edge";

  ClickNamed("Pause");
  ASSERT_TRUE(gc().paused());
  ExpectAllInside("pause panel", 8);
  ClickNamed(control::kResume);
  ASSERT_FALSE(gc().paused()) << "RESUME is pressed where it is drawn";

  gc().OpenRevieveScreen();
  FramesFor(0.5f);
  ASSERT_EQ(GameController::gameState, State::REVIVE);
  ExpectAllInside("revive offer", 5);

  GameController::SCORE = 1234;
  gc().SetGameover();
  Frame();
  ASSERT_EQ(GameController::gameState, State::GAMEOVER);
  ExpectAllInside("game over", 12);

  // An ad's card over everything, its close control in the window's top-right corner.
  FramesFor(2);
  world().ads().show(DefaultSettings().ads.placementId_Video);
  Frame();
  ASSERT_NE(world().Find(adcard::kCard), nullptr);
  ExpectAllInside("ad card", 20);
  const Rect close = RectOf(adcard::kClose);
  EXPECT_LT(sw - (close.x + close.w), 30 * scale) << "at the right edge";
  EXPECT_LT(close.y, 30 * scale) << "at the top edge";
}

// The five columns span the play area edge to edge, the side limit lies inside them, and
// a drag of a share of the play area's width moves the head as far in the field as it does
// on the reference screen: the pointer maps through the same transform as the drawing.
TEST_P(LayoutTest, FieldAndPointerMapThroughThePlayArea) {
  StartGame();
  const PlayArea a = world().playArea();
  const Camera& camera = *world().mainCamera();
  const float u = BlocksManager::ColumnUnit(camera.orthographicSize, a.width, a.height);
  EXPECT_NEAR(u, 0.5625f, 0.001f) << "the same lanes as on 540 x 960, to a pixel's rounding";
  const float y = camera.gameObject().position().y;
  const float left = camera.WorldToScreenPoint({-5 * u, y, 0}).x;
  const float right = camera.WorldToScreenPoint({5 * u, y, 0}).x;
  EXPECT_NEAR(left, static_cast<float>(a.x), 1.0f) << "the first column's outer edge";
  EXPECT_NEAR(right, static_cast<float>(a.x + a.width), 1.0f) << "the last column's outer edge";
  const float limit = SnakeMovement::SideLimit(camera.orthographicSize, a.width, a.height);
  EXPECT_GT(limit, 4 * u);
  EXPECT_LT(limit, 5 * u) << "the head stays in the outer columns";
  // World to screen and back is the identity, and a pixel is as tall as it is wide.
  const Vec2 p = camera.WorldToScreenPoint({1.5f, y + 2, 0});
  const Vec3 back = camera.ScreenToWorldPoint(p);
  EXPECT_NEAR(back.x, 1.5f, 1e-3f);
  EXPECT_NEAR(back.y, y + 2, 1e-3f);

  // A drag of a tenth of the play area's width: one column unit in the field.
  GameObject& head = *snake().BodyParts[0];
  Input& input = world().input();
  const Vec2 start{a.centreX(), static_cast<float>(a.y) + 0.83f * static_cast<float>(a.height)};
  input.Press(start);
  Frame();
  const float x0 = head.position().x;
  input.Move({start.x + 0.1f * static_cast<float>(a.width), start.y});
  FramesFor(1);
  EXPECT_NEAR(head.position().x - x0, u, 0.05f * u);
  input.Release();
  Frame();

  // The keys' finger presses in the play area, clear of the controls, and drags at its rate.
  VirtualFinger finger;
  input.HoldKey("right");
  finger.Step(world(), input, 1.0f / 60);
  EXPECT_TRUE(input.pointerDown && input.virtualPointer);
  EXPECT_FLOAT_EQ(input.pointerPosition.x, a.centreX());
  EXPECT_FLOAT_EQ(input.pointerPosition.y, static_cast<float>(a.y) + VirtualFinger::kFingerY * a.height);
  EXPECT_EQ(UiSystem::ButtonAt(world(), input.pointerPosition), nullptr);
  Frame();
  for (int i = 0; i < 30; ++i) {
    finger.Step(world(), input, 1.0f / 60);
    Frame();
  }
  EXPECT_NEAR(input.pointerPosition.x, a.centreX() + 0.3f * static_cast<float>(a.width), 1.0f)
      << "half a second at 0.6 play-area widths a second";
  input.LiftKey("right");
  finger.Step(world(), input, 1.0f / 60);
  Frame();
}

// The bot, through the same pointer input, starts a game from the menu and plays it at
// every size: it scores and keeps the head inside the field.
TEST_P(LayoutTest, TheBotPlays) {
  Open();
  Bot bot;
  std::int64_t best = 0;
  const PlayArea a = world().playArea();
  const float limit = SnakeMovement::SideLimit(world().mainCamera()->orthographicSize, a.width, a.height);
  for (int i = 0; i < 60 * 25; ++i) {
    bot.Step(world(), world().input());
    Frame();
    best = std::max(best, GameController::SCORE);
    if (GameController::gameState == State::GAME && !snake().BodyParts.empty()) {
      ASSERT_LE(std::fabs(snake().BodyParts[0]->position().x), limit + 0.05f);
    }
  }
  EXPECT_GT(best, 0) << "the bot pressed PLAY and hit blocks";
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutTest, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return "w" + Name(info.param); });

// The corner controls of the menu (the sound and music switches) and of the game (BEST and
// the pause control) for a table of windows: on one wider than 9:16 each lies inside the
// play area's columns, as far in from its side as it is from the side of a 9:16 window;
// on the others it keeps its place at the window's side, as before the play area had any
// say. A press at the drawn centre of each control reaches it.
class CornerControls : public LayoutTest {
 protected:
  struct Corner {
    const char* screen;
    const char* name;
    float side;  // canvas units from the element's outer side to its frame's side (left or right)
    float top;   // canvas units from the element's top to the top edge
    bool right;
  };
  // Where the builders put them: switches 76 wide at x = +-205, 54 below the top; BEST's
  // texts 120 wide at x = -200; the pause control 76 wide at x = 220, 50 below the top.
  static constexpr Corner kMenu[] = {{"Menu", "Sound Switch", 270 - 205 - 38, 54 - 38, false},
                                     {"Menu", "Music Switch", 270 - 205 - 38, 54 - 38, true}};
  static constexpr Corner kGame[] = {{"Game Screen", "Best Label", 270 - 200 - 60, 50 - 16 - 15, false},
                                     {"Game Screen", "Best Score", 270 - 200 - 60, 50 + 16 - 20, false},
                                     {"Game Screen", "Pause", 270 - 220 - 38, 50 - 38, true}};

  void ExpectInPlace(const Corner& c) {
    SCOPED_TRACE(c.name);
    // Looked for on its own screen: the game-over panel has a "Best Label" of its own.
    const GameObject* screen = world().Find(c.screen);
    ASSERT_NE(screen, nullptr);
    const GameObject* o = nullptr;
    for (const GameObject* child : screen->children())
      if (child->name == c.name) o = child;
    ASSERT_NE(o, nullptr);
    Vec2 size;
    if (auto* b = o->GetComponent<UiButton>())
      size = b->size;
    else if (auto* t = o->GetComponent<UiText>())
      size = t->size;
    float x, y, w, h;
    ASSERT_TRUE(UiSystem::ScreenRect(world(), *o, size, x, y, w, h));
    const WindowSize s = GetParam();
    const PlayArea a = world().playArea();
    const bool wide = static_cast<std::int64_t>(s.width) * 960 > static_cast<std::int64_t>(s.height) * 540;
    // The frame's sides: the play area's on a wide window, the window's otherwise.
    const float left = wide ? static_cast<float>(a.x) : 0;
    const float right = wide ? static_cast<float>(a.x + a.width) : static_cast<float>(s.width);
    const float scale = UiSystem::Scale(world());
    constexpr float kSlack = 0.51f;  // the play area's whole pixels
    if (c.right)
      EXPECT_NEAR(right - (x + w), c.side * scale, kSlack);
    else
      EXPECT_NEAR(x - left, c.side * scale, kSlack);
    EXPECT_NEAR(y, c.top * scale, kSlack);
    if (wide) {
      EXPECT_GE(x, static_cast<float>(a.x)) << "inside the play area's columns";
      EXPECT_LE(x + w, static_cast<float>(a.x + a.width)) << "inside the play area's columns";
    }
    if (auto* b = o->GetComponent<UiButton>()) {
      EXPECT_EQ(UiSystem::ButtonAt(world(), {x + w / 2, y + h / 2}), b) << "a press at its drawn centre";
      if (wide) {  // nothing of it is left at the window's corner
        const float cx = c.right ? static_cast<float>(s.width) - 2 : 2;
        EXPECT_NE(UiSystem::ButtonAt(world(), {cx, y + h / 2}), b) << "still pressed at the window's side";
      }
    }
  }
};

TEST_P(CornerControls, KeepToThePlayAreaOnWideWindowsAndToTheWindowOtherwise) {
  Open();
  for (const Corner& c : kMenu) ExpectInPlace(c);
  // The switches answer presses where they are drawn: SOUND stores the silence.
  ASSERT_EQ(prefs().GetInt(keys::Sound, 1), 1);
  ClickNamed("Sound Switch");
  EXPECT_EQ(prefs().GetInt(keys::Sound, 1), 0) << "SOUND pressed where it is drawn";
  ClickNamed("Sound Switch");
  EXPECT_EQ(prefs().GetInt(keys::Sound, 0), 1);

  ClickNamed(control::kStart);
  ASSERT_EQ(GameController::gameState, State::GAME);
  for (const Corner& c : kGame) ExpectInPlace(c);
  ClickNamed("Pause");
  EXPECT_TRUE(gc().paused()) << "the pause control pressed where it is drawn";
}

INSTANTIATE_TEST_SUITE_P(Windows, CornerControls,
                         ::testing::Values(WindowSize{2560, 1080}, WindowSize{1920, 1080}, WindowSize{1280, 720},
                                           WindowSize{1081, 1080}, WindowSize{540, 960}, WindowSize{720, 1280},
                                           WindowSize{360, 640}),
                         [](const auto& info) { return "w" + Name(info.param); });

// Pictures of the menu, a game, the pause panel and the game-over screen at a few sizes,
// kept as test outputs; the main control of each is drawn whole inside the picture.
class LayoutPictures : public LayoutTest {
 protected:
  // No ads: no card comes over the moments pictured.
  void Configure(WorldServices& services) override {
    services.screenWidth = GetParam().width;
    services.screenHeight = GetParam().height;
  }
  // Share of the control's rectangle drawn in the primary buttons' yellow; a control cut
  // by the window's edge has part of its rectangle outside the picture, which counts as
  // not drawn.
  double Drawn(const RgbaImage& image, std::string_view name) {
    const Rect r = RectOf(name);
    int yellow = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
        const auto p = image.At(x, y);
        if (p[0] > 200 && p[1] > 150 && p[2] < 90) ++yellow;
      }
    return yellow / std::max(1.0, static_cast<double>(r.w) * r.h);
  }
  RgbaImage Picture(const std::string& moment) {
    SdlRenderer renderer(world().screenWidth(), world().screenHeight(), world().assets());
    renderer.Draw(world());
    const fs::path dir = fs::path(SNAKE_BUILD_DIR) / "test-output";
    fs::create_directories(dir);
    EXPECT_TRUE(renderer.SaveScreenshot(dir / ("layout_" + moment + "_" + Name(GetParam()) + ".png")));
    std::optional<RgbaImage> frame = renderer.ReadFrame();
    EXPECT_TRUE(frame.has_value());
    return frame ? *frame : RgbaImage{};
  }
};

TEST_P(LayoutPictures, ControlsAreDrawnWhole) {
  Open();
  // PLAY is a rounded bar, the pause control a disc: each fills well over half its rectangle.
  EXPECT_GT(Drawn(Picture("menu"), control::kStart), 0.6) << "PLAY";
  ClickNamed(control::kStart);
  ASSERT_EQ(GameController::gameState, State::GAME);
  FramesFor(2);
  EXPECT_GT(Drawn(Picture("game"), "Pause"), 0.6) << "the pause control";
  ClickNamed("Pause");
  EXPECT_GT(Drawn(Picture("pause"), control::kResume), 0.6) << "RESUME";
  ClickNamed(control::kResume);
  GameController::SCORE = 1234;
  gc().SetGameover();
  FramesFor(0.5f);
  EXPECT_GT(Drawn(Picture("gameover"), control::kContinue), 0.6) << "CONTINUE";
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutPictures,
                         ::testing::Values(WindowSize{360, 640}, WindowSize{400, 900}, WindowSize{1080, 1080},
                                           WindowSize{1920, 1080}, WindowSize{1280, 720}),
                         [](const auto& info) { return "w" + Name(info.param); });

}  // namespace
}  // namespace sc::testing
