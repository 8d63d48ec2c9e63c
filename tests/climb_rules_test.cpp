// The game's rules at any speed and frame time: the head never climbs past a live block,
// and the snake grows by the food it eats and nothing else. The bot plays short games on
// the fixed clock with settings at the edges of their documented ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bot/bot.h"
#include "field/auto_destroy.h"
#include "field/food_manager.h"
#include "game_fixture.h"
#include "platform/physics/physics.h"
#include "snake/climb_guard.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;
using nlohmann::json;

// The shipped settings with `patch` merged in (an RFC 7386 merge), read as the game reads
// a settings file, so every value must be in its documented range.
Settings Patched(const json& patch) {
  std::ifstream in(SNAKE_SOURCE_DIR "/assets/settings.json");
  json doc = json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
  doc.merge_patch(patch);
  return ParseSettings(doc.dump(), "patched settings");
}

// The values of the hostile-input run that grew the snake to 10,300 segments in 5,000
// frames at a 0.1 s frame time (each within its range; ui, ads and sound left out).
json GrowthSettings() {
  return json::parse(R"({
    "camera": {"orthographicSize": 85.95920746027635, "startHeight": -100.0},
    "scenery": {"drift": {"height": 171.9184149205527}},
    "physics": {"fixedStep": 0.010778568385182489, "maxFrameTime": 0.17701756512431746},
    "controller": {"timer": 2160.250876878427, "setMagnetTimer": 77.23118200881656,
                   "setDestroyerTime": 324.6599162191838, "set2xSpeedTime": 103.81555393343749,
                   "set2xScoreTime": 230.15254019324854},
    "snake": {"initialAmount": 23, "speed": 100.0, "minDistance": 6.45167173623782,
              "rotationSpeed": 4901.18667634254, "segmentRadius": 0.01, "density": 1000.0,
              "linearDamping": 1000.0, "labelHeight": 3.0866414120133037},
    "field": {"distanceSnakeBarrier": 81.06847448601742, "minSpawnDist": 53, "minSpawnTime": 0.05,
              "maxSpawnTime": 96.08320116481393, "blockSize": 10.0, "barWidth": 2.0,
              "barLength": 7.96344053159177, "labelHeight": 0.05},
    "food": {"appearanceFrequency": 100, "timeBetweenFoodSpawn": 0.05, "timeToSpawnDPower": 99.46766898434934,
             "pelletSize": 5.0, "pickupSize": 0.35914667439120646, "labelHeight": 5.0}
  })");
}

// Where a block is solid: its own solid box collider, as the physics builds it.
bool SolidBox(const GameObject& block, Box2& out) {
  for (const auto& part : block.components())
    if (const auto* c = ComponentCast<Collider2D>(part.get()); c && !c->isTrigger && c->enabled) {
      const Vec3 at = block.position(), scale = block.lossyScale();
      const Vec2 size = c->size;
      const Vec2 half{std::fabs(size.x * scale.x) / 2, std::fabs(size.y * scale.y) / 2};
      out = {Vec2{at.x, at.y} - half, Vec2{at.x, at.y} + half};
      return true;
    }
  return false;
}

// A block the head must not pass: not spent (one not started yet draws a life of at least
// 1 before the next step) and not on its way out.
bool Live(const GameObject& block) {
  const auto* rules = block.GetComponent<AutoDestroy>();
  return rules && (!rules->started() || rules->life > 0) && !block.destroyPending();
}

// ---- the guard's geometry ------------------------------------------------------------

// A block one unit wide and 0.94 high, its bottom at y 1.
constexpr Box2 kBlock{{-0.5f, 1.0f}, {0.5f, 1.94f}};

struct Way {
  const char* name;
  Vec2 from, delta;
  float radius;
  float allowed;  // the part of the move the head may make
};

void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

class ClimbWays : public ::testing::TestWithParam<Way> {};

TEST_P(ClimbWays, StopAtTheFirstTouchOfABlockPassed) {
  const Way& w = GetParam();
  const Box2 boxes[] = {kBlock};
  EXPECT_NEAR(ClimbAllowance(w.from, w.delta, w.radius, boxes), w.allowed, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, ClimbWays,
    ::testing::Values(
        // Through the block from below: stops with the head's top on its bottom face.
        Way{"ThroughFromBelow", {0, 0}, {0, 4}, 0.25f, 0.75f / 4},
        // Into the block: the step reports the contact, the move stands.
        Way{"EndsInside", {0, 0}, {0, 1.2f}, 0.25f, 1}, Way{"FallsShort", {0, 0}, {0, 0.5f}, 0.25f, 1},
        // Beside it, or level with it at a distance: nothing in the way.
        Way{"InAnotherLane", {1, 0}, {0, 4}, 0.25f, 1}, Way{"Above", {0, 2.5f}, {0, 4}, 0.25f, 1},
        // Clipping its corner: stopped where the head first meets the corner.
        Way{"ClipsTheCorner", {0.7f, 0}, {0, 4}, 0.25f, (1 - std::sqrt(0.25f * 0.25f - 0.2f * 0.2f)) / 4},
        // Pressed against it already: it may not go through, but it may slide up its side.
        Way{"PressedFromBelow", {0, 0.75f}, {0, 4}, 0.25f, 0}, Way{"SlidesUpTheSide", {0.75f, 1.5f}, {0, 4}, 0.25f, 1},
        // Left within the contact skin above it is past it all the same.
        Way{"EndsJustAbove", {0, 0}, {0, 1.94f + 0.255f}, 0.25f, 0.75f / 2.195f},
        // A fast sideways drift through it is cut too.
        Way{"Sideways", {-2, 1.5f}, {4, 0}, 0.25f, 1.25f / 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClimbGuard, TheNearestBlockPassedStopsTheHead) {
  const Box2 boxes[] = {{{-0.5f, 3}, {0.5f, 3.94f}}, kBlock};
  EXPECT_NEAR(ClimbAllowance({0, 0}, {0, 10}, 0.25f, boxes), 0.075f, 1e-5f);
  // No block: the whole move.
  EXPECT_EQ(ClimbAllowance({0, 0}, {0, 10}, 0.25f, {}), 1);
}

// ---- the rules in play -----------------------------------------------------------------

// Looks at the field right after the snake's frame routine: made after the scene, its own
// routine runs after the snake's and before that of any block made later (a block left
// behind takes itself away in its routine).
class AfterClimb final : public ComponentOf<AfterClimb> {
 public:
  std::function<void()> look;
  void Update() override {
    if (look) look();
  }
};

class ClimbRules : public GameFixture {
 protected:
  using Blocks = std::vector<std::pair<const GameObject*, Box2>>;  // live blocks and where they are solid

  static Blocks LiveBlocks(const World& world) {
    Blocks blocks;
    std::vector<GameObject*> found;
    world.FindAllWithTag("SimpleBox", found);
    for (const GameObject* block : found)
      if (Box2 box; Live(*block) && SolidBox(*block, box)) blocks.emplace_back(block, box);
    return blocks;
  }

  // What the rules are checked against, taken before a frame.
  struct Before {
    State state;
    std::map<const GameObject*, Vec3> segments;  // the listed segments and where they stood
    std::map<const GameObject*, int> food;       // the pellets and what each is worth (at most 9 before it drew)
    Blocks blocks;
  };
  // The head and the live blocks once the head has climbed.
  struct Climbed {
    const GameObject* head = nullptr;
    Vec3 at;
    Blocks blocks;
  };

  Before Look() {
    Before b{GameController::gameState, {}, {}, LiveBlocks(*world_)};
    for (const auto& s : snake().BodyParts)
      if (s) b.segments[s.get()] = s->position();
    std::vector<GameObject*> found;
    world_->FindAllWithTag("Food", found);
    for (const GameObject* f : found)
      if (const auto* pellet = f->GetComponent<FoodBehavior>()) b.food[f] = pellet->started() ? pellet->foodAmount : 9;
    return b;
  }

  void WatchClimbs() {
    if (probe_) return;
    probe_ = &world_->CreateObject("After Climb").AddComponent<AfterClimb>();
    probe_->look = [this] {
      climbed_ = {};
      const auto& parts = snake().BodyParts;
      if (parts.empty() || !parts[0]) return;
      climbed_ = {parts[0].get(), parts[0]->position(), LiveBlocks(*world_)};
    };
  }

  // A head that climbed this frame passed no block that was live before and after it.
  void CheckClimb(const Before& before) {
    const auto was = before.segments.find(climbed_.head);
    // A new body (the game's own request) makes its head this frame: nothing to compare.
    if (!climbed_.head || was == before.segments.end()) return;
    ++checked_;
    const float r = climbed_.head->GetComponent<Collider2D>()->radius;
    const Vec3 from = was->second, to = climbed_.at;
    for (const auto& [block, then] : before.blocks) {
      const auto now = std::find_if(climbed_.blocks.begin(), climbed_.blocks.end(),
                                    [block = block](const auto& b) { return b.first == block; });
      if (now == climbed_.blocks.end()) continue;  // spent or taken away meanwhile: passable
      // A pushed block moves: the head is in its lane where it was and where it is.
      const Box2& is = now->second;
      const bool inLane = from.x > then.min.x && from.x < then.max.x && to.x > is.min.x && to.x < is.max.x;
      const bool passed = from.y + r < std::min(then.min.y, is.min.y) && to.y - r > std::max(then.max.y, is.max.y);
      if (inLane && passed)
        ADD_FAILURE() << "frame " << frames_ << ": the head climbed from y " << from.y << " to " << to.y
                      << " past a block from " << is.min.y << " to " << is.max.y;
    }
  }

  // What the snake gained is at most what the pellets gone this frame give.
  void CheckFood(const Before& before) {
    const auto& parts = snake().BodyParts;
    int gained = 0;
    for (const auto& s : parts)
      if (s && !before.segments.contains(s.get())) ++gained;
    std::vector<GameObject*> pellets;
    world_->FindAllWithTag("Food", pellets);
    int worth = 0;
    for (const auto& [pellet, amount] : before.food)
      if (std::find(pellets.begin(), pellets.end(), pellet) == pellets.end() || pellet->destroyPending())
        worth += amount;
    EXPECT_LE(gained, worth) << "frame " << frames_ << ": " << gained << " segments for food worth " << worth;
    maxLength_ = std::max(maxLength_, parts.size());
  }

  // One frame of play by the bot, then the rules, for frames played from start to end.
  void PlayFrame(float dt) {
    WatchClimbs();
    const Before before = Look();
    climbed_ = {};
    bot_.Step(*world_, world_->input());
    world_->Frame(dt);
    ++frames_;
    if (before.state != State::GAME || GameController::gameState != State::GAME) return;
    // Requested segments come with a new head, which the climb check already passes by.
    const auto& parts = snake().BodyParts;
    if (parts.empty() || !parts[0] || !before.segments.contains(parts[0].get())) return;
    CheckClimb(before);
    CheckFood(before);
  }

  void Play(const Settings& settings, float dt, int frames) {
    Start(settings);
    for (int i = 0; i < frames && !HasFailure(); ++i) PlayFrame(dt);
  }

  Bot bot_;
  Ref<AfterClimb> probe_;
  Climbed climbed_;
  int frames_ = 0;
  int checked_ = 0;  // frames whose climb was compared
  std::size_t maxLength_ = 0;
};

struct RuleCase {
  const char* name;
  const char* patch;  // merged into the shipped settings
  float dt;
  int frames;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ClimbRulesAt : public ClimbRules, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ClimbRulesAt, HeadMeetsEveryBlockAndGrowsOnlyByFood) {
  const RuleCase& c = GetParam();
  Play(Patched(json::parse(c.patch)), c.dt, c.frames);
  EXPECT_GT(checked_, c.frames / 2) << "too few frames of play to judge";
}

INSTANTIATE_TEST_SUITE_P(
    SpeedsAndFrameTimes, ClimbRulesAt,
    ::testing::Values(
        RuleCase{"Shipped", "{}", 1.0f / 60, 1200}, RuleCase{"ShippedOneSecondFrames", "{}", 1.0f, 300},
        // 10 units a frame against blocks under one unit thick.
        RuleCase{"FastSnake", R"({"snake": {"speed": 100}})", 0.1f, 600},
        RuleCase{"FastThinSnake", R"({"snake": {"speed": 100, "segmentRadius": 0.01}})", 1.0f / 60, 900},
        // 100 units a frame; one physics step of 0.1 s per frame at most ten.
        RuleCase{"FastSnakeLongFrames",
                 R"({"snake": {"speed": 100}, "physics": {"fixedStep": 0.1, "maxFrameTime": 1}})", 1.0f, 300},
        // Eight steps of a millisecond cover 0.008 s of a 1 s frame: the rest is dropped.
        RuleCase{"ShortStepsLongFrames",
                 R"({"snake": {"speed": 20}, "physics": {"fixedStep": 0.001, "maxFrameTime": 1}})", 1.0f, 300},
        // Frames far shorter than a step: most frames run no physics at all.
        RuleCase{"LongStepsShortFrames", R"({"snake": {"speed": 100}, "physics": {"fixedStep": 0.1}})", 0.001f, 3000},
        // No drag on the head: a knock from a bar sends it up at 20 units a second and more,
        // past blocks between two steps, while the climb itself stays slow.
        RuleCase{"DriftingHead", R"({"controller": {"timer": 1973.2}, "snake": {"initialAmount": 12,
                                     "segmentRadius": 0.01, "linearDamping": 0},
                                     "field": {"distanceSnakeBarrier": 0, "maxSpawnTime": 546.9, "barWidth": 1.104},
                                     "food": {"appearanceFrequency": 55, "timeBetweenFoodSpawn": 0.05,
                                              "pelletSize": 0.05}})",
                 0.1f, 600},
        // A head wider than a lane, 50 units a frame.
        RuleCase{"WideFastHead", R"({"snake": {"speed": 100, "segmentRadius": 5}, "camera": {"orthographicSize": 20},
                                     "scenery": {"drift": {"height": 40}}, "physics": {"maxFrameTime": 1}})",
                 0.5f, 600}),
    [](const auto& info) { return std::string(info.param.name); });

// The run that showed the fault: the head went through every row at 10 units a frame and
// ate on, 481 segments after 300 frames.
TEST_F(ClimbRules, GrowthReproducerKeepsTheRules) {
  Play(Patched(GrowthSettings()), 0.1f, 300);
  EXPECT_GT(checked_, 150);
  EXPECT_LT(maxLength_, 200u);
}

}  // namespace
}  // namespace sc::testing
