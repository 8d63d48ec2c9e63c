// The camera follow and the scenery: each component's formula over a few frames on the
// fixed clock, then the scenery as the game scene builds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/game_controller.h"
#include "game_fixture.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/auto_scroll_bg.h"
#include "presentation/bg_color_gradient.h"
#include "presentation/bg_movement.h"
#include "presentation/camera_movement.h"
#include "presentation/cs_light_control.h"
#include "snake/snake_movement.h"
#include "world_fixture.h"

namespace sc {
namespace {

using State = GameController::GameState;

// A bare world with a main camera of orthographic size 5 at (0, 0, -10).
class SceneryTest : public testing::WorldFixture {
 protected:
  void SetUp() override {
    MakeWorld();
    cameraObject_ = &world_->CreateObject("Main Camera");
    cameraObject_->tag = "MainCamera";
    cameraObject_->localPosition = {0, 0, -10};
    camera_ = &cameraObject_->AddComponent<Camera>();
    camera_->orthographicSize = 5;
  }

  GameObject& Sprite(const std::string& name, Vec3 at, Vec2 size) {
    GameObject& o = world_->CreateObject(name);
    o.localPosition = at;
    o.AddComponent<SpriteRenderer>().size = size;
    return o;
  }

  // A snake whose head the test places by hand: its object stays inactive, so the snake's
  // own routines never run.
  GameObject& HandPlacedHead(SnakeMovement*& snake) {
    GameObject& manager = world_->CreateObject("Snake Manager");
    snake = &manager.AddComponent<SnakeMovement>();
    manager.SetActive(false);
    GameObject& head = world_->CreateObject("Head");
    snake->BodyParts.emplace_back(&head);
    return head;
  }

  GameObject* cameraObject_ = nullptr;
  Camera* camera_ = nullptr;
};

// Slerp against the same turn worked out in double precision, from large angles down to the
// hundredth-of-a-unit steps of the follow at the camera's distance from the origin.
TEST(CameraSlerp, MatchesTheTurnInDoublePrecision) {
  const struct {
    Vec3 from, to;
    float t;
  } cases[] = {
      {{0, 5, -10}, {0, 5.001f, -10}, 0.1f},    {{0, 5, -10}, {0, 40, -10}, 0.1f}, {{3, 0, -10}, {0, 7, -10}, 0.5f},
      {{0, 250, -10}, {0, 250.01f, -10}, 0.1f}, {{1, 2, 3}, {1, 2, 3}, 0.1f},      {{0, 1, 0}, {0, 3, 0}, 0.1f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.from.x, c.from.y, c.from.z, c.to.x, c.to.y, c.to.z}));
    const double fx = c.from.x, fy = c.from.y, fz = c.from.z, tx = c.to.x, ty = c.to.y, tz = c.to.z;
    const double la = std::sqrt(fx * fx + fy * fy + fz * fz), lb = std::sqrt(tx * tx + ty * ty + tz * tz);
    const double ax = fx / la, ay = fy / la, az = fz / la, bx = tx / lb, by = ty / lb, bz = tz / lb;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    const double cosine = ax * bx + ay * by + az * bz;
    const double angle = std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), cosine) * c.t;
    double ox = bx - ax * cosine, oy = by - ay * cosine, oz = bz - az * cosine;
    const double lo = std::sqrt(ox * ox + oy * oy + oz * oz);
    if (lo > 0) ox /= lo, oy /= lo, oz /= lo;
    const double length = la + (lb - la) * c.t;
    const double want[3] = {(ax * std::cos(angle) + ox * std::sin(angle)) * length,
                            (ay * std::cos(angle) + oy * std::sin(angle)) * length,
                            (az * std::cos(angle) + oz * std::sin(angle)) * length};
    const Vec3 got = CameraMovement::Slerp(c.from, c.to, c.t);
    const double tolerance = 4e-6 * std::max(1.0, length);
    EXPECT_NEAR(got.x, want[0], tolerance);
    EXPECT_NEAR(got.y, want[1], tolerance);
    EXPECT_NEAR(got.z, want[2], tolerance);
  }
}

TEST_F(SceneryTest, CameraStandsWhileTheContainerIsEmptyThenFollowsTheHead) {
  cameraObject_->localPosition = {0.4f, 5, -10};
  GameObject& container = world_->CreateObject("Snake Manager");
  auto& follow = cameraObject_->AddComponent<CameraMovement>();
  follow.SnakeContainer = &container;
  Frame(30);
  EXPECT_EQ(cameraObject_->position(), (Vec3{0.4f, 5, -10})) << "no parts: the camera does not move";
  EXPECT_EQ(follow.initialCameraPos, (Vec3{0.4f, 5, -10}));

  GameObject& head = world_->CreateObject("Head", &container);
  head.localPosition = {2, 20, 0};
  cameraObject_->localPosition = {-1, 5, -12};  // off its start sideways and in depth
  Frame(200);
  // The target is the start plus (0, headY - half the orthographic size, 0).
  const Vec3 at = cameraObject_->position();
  EXPECT_NEAR(at.x, 0.4f, 1e-3f);
  EXPECT_NEAR(at.y, 5 + 20 - 2.5f, 1e-3f);
  EXPECT_NEAR(at.z, -10, 1e-3f);

  // A tenth of the way a frame, whatever the frame time: one frame of a long clock moves
  // as far as one short frame.
  head.localPosition = {2, 30, 0};
  const float before = cameraObject_->position().y;
  Frame(1, 0.1f);
  const float step = cameraObject_->position().y - before;
  EXPECT_NEAR(step, 0.1f * 10, 0.05f) << "about a tenth of the 10 units to go";
}

TEST_F(SceneryTest, ScrollingSpriteWrapsByTwiceItsHeightOnlyPastOneHeight) {
  const struct {
    float cameraAbove;  // camera y minus the sprite's y, before the frame
    float moved;        // how far the sprite jumps up
  } cases[] = {{5, 0}, {12, 0}, {12.01f, 24}, {30, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cameraAbove);
    GameObject& strip = Sprite("Strip", {1, 0, 3}, {6, 12});
    strip.AddComponent<AutoScrollBG>().velocity = {0, 0};
    cameraObject_->localPosition = {0, c.cameraAbove, -10};
    Frame();
    EXPECT_EQ(strip.position(), (Vec3{1, c.moved, 3}));
    world_->Destroy(strip);
    Frame();
  }
}

TEST_F(SceneryTest, ScrollingSpriteTakesItsHeightAndDriftsOnItsBody) {
  GameObject& strip = Sprite("Strip", {0, 4, 0}, {6, 11});
  strip.localScale = {1, 3, 1};  // the own sprite's height counts, not the scaled one
  auto& body = strip.AddComponent<RigidBody2D>();
  body.bodyType = RigidBody2D::BodyType::Kinematic;
  auto& scroll = strip.AddComponent<AutoScrollBG>();
  EXPECT_EQ(scroll.velocity, (Vec2{0, -2})) << "drifts down at 2 by default";
  EXPECT_EQ(scroll.spriteHeight, 10);
  Frame();
  EXPECT_EQ(scroll.spriteHeight, 11);
  EXPECT_EQ(scroll.cameraTransform.get(), cameraObject_);
  Frame(59);
  EXPECT_NEAR(strip.position().y, 4 - 2.0f, 1e-3f) << "a second of drift at 2 a second";

  // Disabled and enabled again: it takes its values afresh.
  strip.SetActive(false);
  scroll.velocity = {0, -1};
  strip.SetActive(true);
  EXPECT_EQ(body.velocity(), (Vec2{0, -1}));
}

TEST_F(SceneryTest, TilesStepAsTheHeadClimbs) {
  SnakeMovement* snake = nullptr;
  GameObject& head = HandPlacedHead(snake);
  GameObject& tiles = world_->CreateObject("Tiles");
  GameObject& first = Sprite("Tile 1", {}, {6, 13});
  GameObject& second = Sprite("Tile 2", {}, {6, 13});
  auto& movement = tiles.AddComponent<bgMovement>();
  movement.SnakeContainer = &first;
  movement.SnakeContainer2 = &second;
  movement.SM = snake;

  // Head heights frame by frame (plus half the orthographic size, 2.5, is the test value),
  // and where the tiles are after each frame.
  const struct {
    float headY;
    std::int64_t i;
    Vec3 first, second;
  } frames[] = {
      {-3, 0, {0, 10, 5}, {0, 23, 5}},       // -0.5 is not above 0: no step
      {-2.5f, 0, {0, 10, 5}, {0, 23, 5}},    // exactly 0: no step
      {0, 1, {0, 10, 5}, {0, 23, 5}},        // the first step moves nothing
      {5, 1, {0, 10, 5}, {0, 23, 5}},        // 7.5 is not above 13
      {11, 2, {0, 26, 10}, {0, 13, 10}},     // 13.5 > 13: i = 1 places (i+1)h and ih
      {40, 3, {0, 39, 10}, {0, 26, 10}},     // one step a frame however far the head went
      {40, 4, {0, 52, 10}, {0, 39, 10}},     // the example: i 3, h 13, 42.5 > 39
      {36.5f, 4, {0, 52, 10}, {0, 39, 10}},  // 39 is not above 52
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.headY);
    head.localPosition = {0, f.headY, 0};
    Frame();
    EXPECT_EQ(movement.i, f.i);
    EXPECT_EQ(first.position(), f.first);
    EXPECT_EQ(second.position(), f.second);
  }

  // At exactly h x i nothing moves.
  movement.i = 3;
  head.localPosition = {0, 39 - 2.5f, 0};
  Frame();
  EXPECT_EQ(movement.i, 3);

  // Enabled again: back to the start positions and the counter to 0.
  tiles.SetActive(false);
  tiles.SetActive(true);
  EXPECT_EQ(movement.i, 0);
  EXPECT_EQ(first.position(), (Vec3{0, 10, 5}));
  EXPECT_EQ(second.position(), (Vec3{0, 23, 5}));

  // No head: nothing happens.
  snake->BodyParts.clear();
  head.localPosition = {0, 100, 0};
  Frame(3);
  EXPECT_EQ(movement.i, 0);
}

constexpr Color kC1{0.1f, 0, 0, 1}, kC2{0, 0.2f, 0, 1}, kC3{0, 0, 0.3f, 1}, kC4{0.4f, 0.4f, 0.4f, 0};

TEST(ColourCycle, TheCountdownPicksThePair) {
  bgColorGradient g;
  g.color1 = kC1, g.color2 = kC2, g.color3 = kC3, g.color4 = kC4;
  const struct {
    float timer;
    bool coloured;
    Color from, to;
  } cases[] = {
      {-0.01f, true, kC1, kC2}, {0, true, kC1, kC2},  {14.99f, true, kC1, kC2}, {15, true, kC2, kC3},
      {29.9f, true, kC2, kC3},  {30, true, kC3, kC4}, {44.9f, true, kC3, kC4},  {45, true, kC4, kC1},
      {59.99f, true, kC4, kC1}, {60, false, {}, {}},  {1000, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timer);
    Color from{9, 9, 9, 9}, to{9, 9, 9, 9};
    EXPECT_EQ(bgColorGradient::Pair(c.timer, g, from, to), c.coloured);
    if (c.coloured) {
      EXPECT_EQ(from, c.from);
      EXPECT_EQ(to, c.to);
    }
  }
}

TEST(ColourCycle, PingPongSwingsOverTwiceTheDuration) {
  const struct {
    double t, length, want;
  } cases[] = {{0, 2, 0}, {0.5, 2, 0.5}, {2, 2, 2}, {3, 2, 1}, {4, 2, 0}, {5.5, 2, 1.5}, {12.5, 5, 2.5}};
  for (const auto& c : cases) EXPECT_NEAR(bgColorGradient::PingPong(c.t, c.length), c.want, 1e-9) << c.t;
}

class ColourCycleTest : public SceneryTest {
 protected:
  bgColorGradient& Cycle(float timer, float duration = 2) {
    auto& g = cameraObject_->AddComponent<bgColorGradient>();
    g.color1 = kC1, g.color2 = kC2, g.color3 = kC3, g.color4 = kC4;
    g.timer = timer;
    g.duration = duration;
    world_->time().fixedDeltaTime = 0.5f;  // the countdown's step, whatever the frame time
    return g;
  }
  static Color Blend(Color a, Color b, float f) {
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
  }
  static void ExpectColour(Color got, Color want) {
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);
  }
};

TEST_F(ColourCycleTest, CountsDownByTheFixedStepAndReloadsBelowZero) {
  GameController::gameState = State::GAME;
  constexpr Color kStart{0.5f, 0.5f, 0.5f, 1};
  camera_->backgroundColor = kStart;
  auto& g = Cycle(60.5f);
  // Frames of 0.25 s; the countdown drops by the fixed step, 0.5, each frame.
  Frame(1, 0.25f);  // 60.0: no colour yet
  EXPECT_EQ(g.originalTime, 60.5f);
  EXPECT_EQ(g.timer, 60.0f);
  EXPECT_EQ(camera_->backgroundColor, kStart);
  Frame(1, 0.25f);  // 59.5: colour4 to colour1
  EXPECT_EQ(g.timer, 59.5f);
  ExpectColour(camera_->backgroundColor, Blend(kC4, kC1, static_cast<float>(Now()) / 2));

  // From 0.25 the next frame goes below 0: it still colours with the first pair, then reloads.
  g.timer = 0.25f;
  Frame(1, 0.25f);
  EXPECT_EQ(g.timer, 60.5f);
  const double f = bgColorGradient::PingPong(Now(), 2) / 2;
  ExpectColour(camera_->backgroundColor, Blend(kC1, kC2, static_cast<float>(f)));
}

TEST_F(ColourCycleTest, RunsOnlyInAGame) {
  auto& g = Cycle(40, 3);
  Frame();
  const struct {
    State state;
    bool cycles;
  } cases[] = {{State::MENU, false}, {State::GAME, true}, {State::REVIVE, false}, {State::GAMEOVER, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(GameStateName(c.state));
    GameController::gameState = c.state;
    camera_->backgroundColor = Color{1, 1, 1, 1};
    const float timer = g.timer;
    Frame(7);
    EXPECT_EQ(g.timer != timer, c.cycles);
    EXPECT_EQ(camera_->backgroundColor != (Color{1, 1, 1, 1}), c.cycles);
  }
}

TEST_F(SceneryTest, LightKeepsItsIntensityForTheDelayThenFadesToExactlyZero) {
  GameObject& lamp = world_->CreateObject("Lamp");
  auto& light = lamp.AddComponent<Light>();
  light.intensity = 0.3f;
  auto& fade = lamp.AddComponent<csLightControl>();
  fade._lihgt = &light;
  EXPECT_EQ(fade.Delay, 0.5f);
  EXPECT_EQ(fade.Down, 1.0f);
  NullRenderer renderer;
  // Frames of 1/64 s, exact in binary: the half second is 32 frames, then 0.3 takes 19.2.
  constexpr float kStep = 1.0f / 64;
  const struct {
    int frames;
    float intensity;
  } steps[] = {{32, 0.3f}, {1, 0.3f - kStep}, {18, 0.3f - 19 * kStep}, {1, 0.0f}, {10, 0.0f}};
  for (const auto& s : steps) {
    Frame(s.frames, kStep);
    SCOPED_TRACE(fade._time);
    EXPECT_NEAR(light.intensity, s.intensity, 1e-5f);
    EXPECT_GE(light.intensity, 0);
    renderer.Draw(*world_);
    if (s.intensity > 0) {
      ASSERT_EQ(renderer.lights().size(), 1u) << "the null renderer reports the glow it would draw";
      EXPECT_NEAR(renderer.lights()[0].strength, s.intensity, 1e-5f);
    } else {
      EXPECT_EQ(light.intensity, 0.0f) << "set to exactly 0";
      EXPECT_TRUE(renderer.lights().empty()) << "a spent light draws nothing";
    }
  }
}

// The scenery as the game scene builds it, on the designer values of the settings.
class GameScenery : public testing::GameFixture {};

TEST_F(GameScenery, TheSceneCarriesTheScenery) {
  const Settings settings = testing::DefaultSettings();
  Start(settings);
  Camera& camera = *world_->mainCamera();
  const auto* cycle = camera.gameObject().GetComponent<bgColorGradient>();
  ASSERT_NE(cycle, nullptr);
  EXPECT_EQ(cycle->color1, settings.scenery.color1);
  EXPECT_EQ(cycle->originalTime, settings.scenery.timer);
  ASSERT_NE(world_->FindObjectOfType<bgMovement>(), nullptr);
  int strips = 0;
  for (const auto& o : world_->objects())
    if (!o->isTemplate() && o->GetComponent<AutoScrollBG>()) ++strips;
  EXPECT_EQ(strips, 2);

  // The menu: the light shines, then fades after its delay; the backdrop stands.
  NullRenderer renderer;
  renderer.Draw(*world_);
  ASSERT_EQ(renderer.lights().size(), 1u);
  EXPECT_NEAR(renderer.lights()[0].strength, std::min(settings.scenery.lightIntensity, 1.0f), 1e-5f);
  const Color menuColour = camera.backgroundColor;
  FramesFor(settings.scenery.lightDelay + settings.scenery.lightIntensity / settings.scenery.lightDown + 0.2);
  renderer.Draw(*world_);
  EXPECT_TRUE(renderer.lights().empty());
  EXPECT_EQ(camera.backgroundColor, menuColour);

  // In a game the backdrop cycles and the tiles step up with the head.
  gc().SetGame();
  const auto& tiles = *world_->FindObjectOfType<bgMovement>();
  FramesFor(6);
  EXPECT_NE(camera.backgroundColor, menuColour);
  EXPECT_GE(tiles.i, 2) << "the head has climbed past a tile height";
  gc().gamePause();
  ASSERT_TRUE(gc().PuaseText->activeSelf());
  const Color pausedColour = camera.backgroundColor;
  FramesFor(0.5);
  EXPECT_NE(camera.backgroundColor, pausedColour) << "a paused game keeps cycling";
  const float h = tiles.SnakeContainer->GetComponent<SpriteRenderer>()->worldSize().y;
  EXPECT_EQ(h, settings.scenery.tileHeight);
  const float cameraY = camera.gameObject().position().y;
  EXPECT_LE(tiles.SnakeContainer2->position().y - h / 2, cameraY - camera.orthographicSize)
      << "the view's foot is covered";
  EXPECT_GE(tiles.SnakeContainer->position().y + h / 2, cameraY + camera.orthographicSize) << "and its top";
}

// The two strips of motes stand one strip height apart, the lower one's foot at or below
// the view's foot and the upper one's head above the view's top: from the first frame the
// motes cover the view, with no gap between the strips.
TEST_F(GameScenery, TheDriftStripsStandOneHeightApartAndCoverTheView) {
  const struct {
    const char* name;
    float driftHeight, startHeight;
  } cases[] = {{"designer values", 0, 0}, {"as high as the view", 10, 5}, {"tall, camera lower", 30, -20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings = testing::DefaultSettings();
    if (c.driftHeight > 0) {
      settings.scenery.driftHeight = c.driftHeight;
      settings.camera.startHeight = c.startHeight;
    }
    world_.reset();
    prefs_ = std::make_unique<MemoryPrefsStore>();
    ResetClassWideState();
    Start(settings);
    const float h = settings.scenery.driftHeight;
    const GameObject* first = world_->Find("Drift 1");
    const GameObject* second = world_->Find("Drift 2");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetComponent<SpriteRenderer>()->worldSize().y, h);
    EXPECT_EQ(second->GetComponent<SpriteRenderer>()->worldSize().y, h);
    const float lower = std::min(first->position().y, second->position().y);
    const float upper = std::max(first->position().y, second->position().y);
    EXPECT_NEAR(upper - lower, h, 1e-4f) << "one height apart";
    const Camera& camera = *world_->mainCamera();
    const float eye = camera.gameObject().position().y;
    EXPECT_LE(lower - h / 2, eye - camera.orthographicSize) << "the lower one's foot at or below the view's";
    EXPECT_GE(upper + h / 2, eye + camera.orthographicSize) << "the upper one's head above the view's top";
  }
}

}  // namespace
}  // namespace sc
