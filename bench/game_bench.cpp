// Frame and start-up costs of the headless game.
//
// Compare in one run: snake-climb-bench --benchmark_format=json
//   BM_GameFrame/10 and /1000  one frame of a running game, snake of 10 / 1000 segments,
//                              a full field of blocks and bars
//   BM_GameFrame/PowersOn      the /10 frame with all five powers on, the magnet pulling food
//   BM_GameFrame/FocusShown    the /10 frame with the focus ring shown (the scene walked for it)
//   BM_PhysicsFloor            the same bodies stepped by Box2D alone
//   BM_PlayFrame/10 and /1000  one frame of a game in play: the bot steers the snake of
//                              10 / 1000 segments climbing at its speed through rows,
//                              pellets and bars, all the scenery on; segments lost to
//                              blocks are given back after the frame so the length holds,
//                              and the game starts over (untimed) every 12,000 frames or
//                              when it is stuck (see PlayingGame). The game logs a line
//                              per block hit: send stderr to /dev/null, or a terminal's
//                              writes show in the frame.
//   BM_PlayPhysicsFloor/10 and /1000  the Box2D step alone inside those same frames (the
//                              world in the same states): the b2World::Step calls, as
//                              the engine times them while profiling
//   BM_Startup                 scene build to the first frame
//   BM_MenuFrame               one frame of the idle menu
//   BM_MenuFrame/Window        drawing and presenting that menu's frame in a 540x960 window
//   BM_RenderFrame             drawing and presenting one window frame at 540x960 of the
//                              /10 game (full field, scenery, the light still glowing);
//                              needs a display: xvfb-run -a snake-climb-bench
//                              --benchmark_filter=BM_RenderFrame. "frame_share" is the
//                              time as a share of a 60 Hz frame (16.7 ms).
//   BM_RenderFrame/NoScenery   the same with the scenery switched off: its floor
//   BM_GameOverFrames          a bot game played to its first game over with the desktop's
//                              preference file and leaderboard, frame by frame: the longest
//                              frame from kGameOverLead frames before the snake's end until
//                              kGameOverTail frames after play resumes (the revive offer, the
//                              end screens, the new game's start), against the median frame
//                              of the play before it. One iteration per game; the counters
//                              are medians over the games: "longest_us", "median_us",
//                              "ratio" (longest over median), the worst "max_ratio",
//                              "longest_at" (frames from the snake's end to the longest),
//                              "end_ratio" (the frame that leaves play over the median), and
//                              the same two ratios in the process's CPU time over every
//                              thread, "cpu_ratio" and "cpu_end_ratio" (steadier on a busy
//                              machine).
//   BM_GameOverFrames/Window   the same game drawn and shown in a 540x960 window, from
//                              kGameOverPlay frames before the snake's end (the frames before
//                              them played undrawn); needs a display
//   BM_RenderFloor             clearing and presenting the same window, nothing drawn:
//                              the floor of any window frame. Compare BM_RenderFrame with
//                              it in one run: xvfb-run -a snake-climb-bench
//                              --benchmark_filter='BM_Render'
//   The window benchmarks draw into the back buffer, as the game's window does; they report
//   the last frame's "geometry_calls" (quads of one texture in a row share one) and
//   "world_items", "overdraw" (the screen area drawn with blending, clear not counted, in
//   window areas: what the frame costs to fill) and "all_threads_us": the process CPU time
//   per frame over every thread, the software GL's pixel-filling threads included (steadier
//   than the real time on a busy machine).
// Heap allocations per frame are counted by the replaced global allocator (counting_allocator.h) and
// reported as the counter "allocs_per_frame". The frame benchmarks also report the world's
// frame profile, microseconds per frame: "input", "starts", "physics", "contacts",
// "update", "delayed", "flush", "load" and "frame_total" (headless: no render), taken over
// 300 frames run with profiling on after the timed ones (the timed frames read no clock).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench_world.h"
#include "bot/bot.h"
#include "counting_allocator.h"
#include "field/blocks_manager.h"
#include "field/food_manager.h"
#include "flow/class_wide_state.h"
#include "flow/game_controller.h"
#include "flow/power_kinds.h"
#include "flow/pref_keys.h"
#include "menus/ui_manager.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/virtual_finger.h"
#include "scenes/game_scene.h"
#include "scenes/settings.h"
#include "services/local_ad_service.h"
#include "services/sqlite_leaderboard.h"
#include "snake/snake_movement.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kRows = 6;

sc::Settings BenchSettings() {
  sc::Settings s = sc::LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json");
  // A field that stays as built: no new rows, single blocks, pellets or pickups.
  s.field.minSpawnTime = s.field.maxSpawnTime = 1e9f;
  s.field.minSpawnDist = 1000000;
  s.food.timeBetweenFoodSpawn = 1e9f;
  s.food.timeToSpawnDPower = 1e9f;
  s.food.appearanceFrequency = 0;
  return s;
}

using sc::bench::MakeWorld;

// A running game: the snake of `segments` segments stands below six full rows of blocks
// (with the bars they kept), its speed 0 so the frame stays the same frame after frame.
std::unique_ptr<sc::World> RunningGame(int segments) {
  auto world = MakeWorld(BenchSettings());
  world->LoadScene(sc::kGameScene);
  for (int i = 0; i < 12; ++i) world->Frame(kDt);
  sc::GameController& gc = *sc::GameController::_instance;
  gc.SetGame();
  gc.timer = gc.oriTimer = 1e9f;  // no speed-up
  sc::SnakeMovement& snake = *gc.SM;
  snake.speed = 0;
  while (static_cast<int>(snake.BodyParts.size()) < segments) snake.AddBodyPart();
  for (std::size_t i = 0; i < snake.BodyParts.size(); ++i)
    snake.BodyParts[i]->SetPosition({0, -0.3f * static_cast<float>(i), 0});

  sc::BlocksManager& blocks = *gc.BM;
  const sc::Camera& camera = *world->mainCamera();
  const float u = sc::BlocksManager::ColumnUnit(camera.orthographicSize, world->screenWidth(), world->screenHeight());
  for (int r = 0; r < kRows; ++r)
    for (int c = -2; c <= 2; ++c) {
      sc::GameObject& b =
          world->Instantiate(*blocks.BlockPrefab, {2.0f * c * u, 3.0f + 2.0f * r, 0}, 0, &blocks.gameObject());
      b.name = "SimpleBox";
      blocks.BodyParts.emplace_back(&b);
    }
  for (int i = 0; i < 120; ++i) world->Frame(kDt);  // bars decided, bodies settled
  return world;
}

// The world's frame profile summed over frames, reported per frame. The world times its
// phases only while profiling, so the timed frames run without it and the counters come
// from kProfiledFrames more frames run after them with profiling on (see ReportPhases).
constexpr int kProfiledFrames = 300;
class PhaseCounters {
 public:
  void Add(const sc::FrameProfile& p) {
    sum_.input += p.input;
    sum_.starts += p.starts;
    sum_.physics += p.physics;
    sum_.contacts += p.contacts;
    sum_.update += p.update;
    sum_.delayed += p.delayed;
    sum_.flush += p.flush;
    sum_.load += p.load;
    sum_.render += p.render;
  }
  void Report(benchmark::State& state, int frames) const {
    const auto put = [&](const char* name, double micros) {
      state.counters[name] = benchmark::Counter(micros / frames);
    };
    put("input", sum_.input);
    put("starts", sum_.starts);
    put("physics", sum_.physics);
    put("contacts", sum_.contacts);
    put("update", sum_.update);
    put("delayed", sum_.delayed);
    put("flush", sum_.flush);
    put("load", sum_.load);
    put("frame_total", sum_.total());
  }

 private:
  sc::FrameProfile sum_;
};

// Runs `frame` kProfiledFrames times with the world's profiling on, after the timed loop,
// and reports the phases per frame.
template <class Frame>
void ReportPhases(benchmark::State& state, sc::World& world, Frame frame) {
  PhaseCounters phases;
  world.SetProfiling(true);
  for (int i = 0; i < kProfiledFrames; ++i) {
    frame();
    phases.Add(world.profile());
  }
  world.SetProfiling(false);
  phases.Report(state, kProfiledFrames);
}

void BM_GameFrame(benchmark::State& state) {
  auto world = RunningGame(static_cast<int>(state.range(0)));
  const std::size_t before = sc::testing::AllocationCount();
  for (auto _ : state) world->Frame(kDt);
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(sc::testing::AllocationCount() - before) /
                                                          static_cast<double>(state.iterations()));
  ReportPhases(state, *world, [&] { world->Frame(kDt); });  // after the count: adding counters allocates
  state.counters["bodies"] = static_cast<double>(world->physics().bodyCount());
}
BENCHMARK(BM_GameFrame)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// BM_GameFrame/10 with the focus ring shown (a player used a focus key), so every frame
// walks the scene for the focusable controls; its "input" counter is that walk.
void BM_GameFrameFocusShown(benchmark::State& state) {
  auto world = RunningGame(10);
  world->input().keysDown.emplace_back("tab");
  world->Frame(kDt);
  if (!world->focus().ringShown()) state.SkipWithError("the ring is not shown");
  for (auto _ : state) world->Frame(kDt);
  ReportPhases(state, *world, [&] { world->Frame(kDt); });
}
BENCHMARK(BM_GameFrameFocusShown)->Name("BM_GameFrame/FocusShown")->Unit(benchmark::kMicrosecond);

// BM_GameFrame/10 with all five powers on and the magnet pulling a field of pellets.
// Every 15 frames (outside the timing) the pellets go back to where they started, so
// none reaches the head and the frame stays the same frame.
void BM_GameFramePowersOn(benchmark::State& state) {
  auto world = RunningGame(10);
  sc::GameController& gc = *sc::GameController::_instance;
  sc::PrefsStore& prefs = world->prefs();
  // Every kind held, switched on and with time that never runs out.
  for (const sc::PowerKind& kind : sc::kPowerKinds) {
    prefs.SetInt(kind.countKey, 1);
    prefs.SetInt(kind.runKey(), 1);
    if (kind.running) kind.running() = true;
    if (kind.timed()) gc.*kind.timer = 1e9f;
  }
  sc::SnakeMovement& snake = *gc.SM;
  const sc::Vec3 head = snake.head()->position();
  std::vector<std::pair<sc::Ref<sc::GameObject>, sc::Vec3>> pellets;
  auto* food = world->FindObjectOfType<sc::FoodManager>();
  const auto place = [&](sc::Vec3 at) {
    sc::GameObject& p = world->Instantiate(*food->FoodPrefab, at, 0, &food->gameObject());
    pellets.emplace_back(&p, at);
  };
  // Two arcs within the magnet's reach above the head (below the first row), pellets apart
  // from each other...
  for (const auto& [radius, count] : {std::pair{1.95f, 12}, std::pair{1.5f, 9}})
    for (int i = 0; i < count; ++i) {
      const float angle = 3.14159f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
      place(head + sc::Vec3{radius * std::cos(angle), radius * std::sin(angle), 0});
    }
  // ... and a field of them out of its reach in the side lanes, which it still looks at.
  for (int i = 0; i < 28; ++i) place({(i % 2 ? 2.25f : -2.25f), head.y - 2.5f - 0.6f * static_cast<float>(i / 2), 0});
  for (int i = 0; i < 3; ++i) world->Frame(kDt);  // the bomb fires, double speed adds its 2
  snake.speed = 0;
  const auto reset = [&] {
    for (auto& [p, at] : pellets)
      if (p) p->SetPosition(at);
  };
  reset();
  const std::size_t before = sc::testing::AllocationCount();
  int frame = 0;
  for (auto _ : state) {
    world->Frame(kDt);
    if (++frame % 15 == 0) {
      state.PauseTiming();
      reset();
      state.ResumeTiming();
    }
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(sc::testing::AllocationCount() - before) /
                                                          static_cast<double>(state.iterations()));
  ReportPhases(state, *world, [&] {  // after the count: adding counters allocates
    world->Frame(kDt);
    if (++frame % 15 == 0) reset();
  });
  std::size_t alive = 0;
  for (auto& [p, at] : pellets) alive += p ? 1 : 0;
  state.counters["pellets"] = static_cast<double>(alive);
  world.reset();
  sc::ResetClassWideState();  // the powers switched on above are class-wide
}
BENCHMARK(BM_GameFramePowersOn)->Name("BM_GameFrame/PowersOn")->Unit(benchmark::kMicrosecond);

// The bodies of BM_GameFrame/10, stepped by Box2D alone at the same fixed step.
void BM_PhysicsFloor(benchmark::State& state) {
  auto world = RunningGame(10);
  b2World& b2 = world->physics().box2d();
  const float step = world->time().fixedDeltaTime;
  for (auto _ : state) b2.Step(step, 8, 3);
  state.counters["bodies"] = static_cast<double>(b2.GetBodyCount());
}
BENCHMARK(BM_PhysicsFloor)->Unit(benchmark::kMicrosecond);

// A game in play, driven the way a headless bot run drives it: the bot's input, the
// finger, the frame. Speed-ups are off so a long run measures one speed.
//
// A topped-up snake never dies, so a long enough game gets stuck against a block (its
// whole body touching it, no new head contact: the bot's game at 10 segments from frame
// ~17,000 on) and piles the pickups spawned ahead of it on one spot; the frames measured
// would be of that game, not of one climbing. So the game starts over (timing paused,
// its allocations not counted) once it has neither climbed nor scored for kStuckFrames,
// and every kFramesPerGame frames in any case, so that the frames measured are the same
// stretch of a game whatever the run's length: frames kWarmFrames to kWarmFrames +
// kFramesPerGame.
class PlayingGame {
 public:
  static constexpr int kFramesPerGame = 12000;
  static constexpr int kWarmFrames = 2000;
  static constexpr int kStuckFrames = 300;

  explicit PlayingGame(int segments, bool profiling = false) : segments_(segments), profiling_(profiling) { Start(); }
  ~PlayingGame() { End(); }
  PlayingGame(const PlayingGame&) = delete;
  PlayingGame& operator=(const PlayingGame&) = delete;

  // One frame and the top-up after it; a fresh game when this one has run its frames
  // (unless told not to: while a caller holds on to this game's world), its set-up left
  // out of the timing.
  void Step(benchmark::State& state, bool mayRestart = true) { Advance(&state, mayRestart); }
  // The same outside a benchmark's timed loop: the frames of a timed game played again.
  void Replay() { Advance(nullptr, true); }
  sc::World& world() { return *world_; }
  // Allocations made by the fresh games' set-ups, to leave out of a frame count.
  std::size_t restartAllocations() const { return restartAllocations_; }
  int stuckGames() const { return stuckGames_; }  // games started over for being stuck
  // Units the head climbed over every game so far, this one included.
  double climbed() const { return climbedBefore_ + Climbed(); }
  double restartSeconds() const { return restartSeconds_; }  // spent starting games over

 private:
  void Advance(benchmark::State* state, bool mayRestart) {
    Frame();
    TopUp();
    ++frames_;
    if (!mayRestart) return;
    const bool stuck = frames_ % kStuckFrames == 0 && Stuck();
    if (!stuck && frames_ < kFramesPerGame) return;
    stuckGames_ += stuck ? 1 : 0;
    if (state) state->PauseTiming();
    const auto paused = std::chrono::steady_clock::now();
    const std::size_t before = sc::testing::AllocationCount();
    const double climbed = Climbed();
    End();
    Start();
    climbedBefore_ += climbed;
    restartAllocations_ += sc::testing::AllocationCount() - before;
    restartSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - paused).count();
    if (state) state->ResumeTiming();
  }
  void Start() {
    world_ = MakeWorld(sc::LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json"));
    world_->SetProfiling(profiling_);
    world_->LoadScene(sc::kGameScene);
    using GC = sc::GameController;
    for (int i = 0; i < 3000 && GC::gameState != GC::GameState::GAME; ++i) Frame();
    if (GC::gameState != GC::GameState::GAME) throw std::runtime_error("the bot did not start a game");
    GC& gc = *GC::_instance;
    gc.timer = gc.oriTimer = 1e9f;  // no speed-up
    TopUp();
    for (int i = 0; i < kWarmFrames; ++i) {  // rows spawned, pellets and bars met, pools warm
      Frame();
      TopUp();
    }
    frames_ = 0;
    startHeight_ = lookHeight_ = HeadHeight();
    lookScore_ = sc::GameController::SCORE;
  }
  void End() {
    world_.reset();
    sc::ResetClassWideState();
    bot_ = sc::Bot();
    finger_ = sc::VirtualFinger();
  }
  void Frame() {
    bot_.Step(*world_, world_->input());
    finger_.Step(*world_, world_->input(), kDt);
    world_->Frame(kDt);
  }
  // Segments the blocks took are given back, so the length (and the game) holds.
  void TopUp() {
    sc::SnakeMovement& snake = *sc::GameController::_instance->SM;
    while (static_cast<int>(snake.BodyParts.size()) < segments_) snake.AddBodyPart();
  }
  static double HeadHeight() {
    const sc::SnakeMovement& snake = *sc::GameController::_instance->SM;
    return snake.BodyParts.empty() || !snake.BodyParts[0] ? 0.0 : snake.BodyParts[0]->position().y;
  }
  double Climbed() const { return HeadHeight() - startHeight_; }
  // Neither a unit climbed nor a point scored since the last look.
  bool Stuck() {
    const double height = HeadHeight();
    const std::int64_t score = sc::GameController::SCORE;
    const bool stuck = height - lookHeight_ < 1.0 && score == lookScore_;
    lookHeight_ = height;
    lookScore_ = score;
    return stuck;
  }

  std::unique_ptr<sc::World> world_;
  int segments_;
  bool profiling_;
  sc::Bot bot_;
  sc::VirtualFinger finger_;
  int frames_ = 0, stuckGames_ = 0;
  double startHeight_ = 0, climbedBefore_ = 0, lookHeight_ = 0;
  std::int64_t lookScore_ = 0;
  std::size_t restartAllocations_ = 0;
  double restartSeconds_ = 0;
};

// "climb_per_frame": units the head climbed per frame, so a reader sees the snake climb;
// "stuck_games": games started over early for being stuck; "box2d_us": Box2D's own step
// (the b2World::Step calls) per frame in the very same frames, and "per_box2d" the
// frame's time over it: the ratio to BM_PlayPhysicsFloor taken in one run (a busy machine
// moves two separate runs apart); "sync_us": the rest of the physics phase in those
// frames (the bodies kept in step with the transforms before each step, the game's moves
// passed to Box2D's broad phase among them, and the copy back after it). The timed frames
// read no clock, so these are timed in a replay of them once they are over: a second
// game, profiling, plays the same frames again (the bot's game is deterministic; a replay
// that climbs otherwise is an error). "parked": segments out of Box2D at the end.
void BM_PlayFrame(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  auto game = std::make_unique<PlayingGame>(segments);
  const std::size_t before = sc::testing::AllocationCount();
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) game->Step(state);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() - game->restartSeconds();
  const double frames = static_cast<double>(state.iterations());
  const std::size_t made = sc::testing::AllocationCount() - before - game->restartAllocations();
  const double climbed = game->climbed();
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(made) / frames);
  state.counters["climb_per_frame"] = climbed / frames;
  state.counters["stuck_games"] = game->stuckGames();
  // After the count: adding counters allocates.
  ReportPhases(state, game->world(), [&] { game->Step(state, /*mayRestart=*/false); });
  state.counters["bodies"] = static_cast<double>(game->world().physics().bodyCount());
  state.counters["updating"] = static_cast<double>(game->world().updatingObjects());
  std::size_t parked = 0;
  for (const auto& segment : sc::GameController::_instance->SM->BodyParts)
    if (const auto* body = segment ? segment->GetComponent<sc::RigidBody2D>() : nullptr)
      parked += body->parked() ? 1 : 0;
  state.counters["parked"] = static_cast<double>(parked);
  if (sc::GameController::gameState != sc::GameController::GameState::GAME) {
    state.SkipWithError("the game ended");
    return;
  }
  game.reset();  // one game at a time: the game's class-wide state is shared

  PlayingGame replay(segments, /*profiling=*/true);
  double box2dMicros = 0, physicsMicros = 0;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    replay.Replay();
    box2dMicros += replay.world().profile().box2d;
    physicsMicros += replay.world().profile().physics;
  }
  if (replay.climbed() != climbed) {
    state.SkipWithError("the replay of the timed frames went another way");
    return;
  }
  const double box2d = box2dMicros / frames;
  state.counters["box2d_us"] = box2d;
  state.counters["sync_us"] = (physicsMicros - box2dMicros) / frames;
  state.counters["per_box2d"] = box2d > 0 ? seconds * 1e6 / frames / box2d : 0;
}
BENCHMARK(BM_PlayFrame)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The frames of BM_PlayFrame run whole, but only Box2D's own step is counted: the floor
// the game's frame is set against.
void BM_PlayPhysicsFloor(benchmark::State& state) {
  // The engine times Box2D's step only while profiling.
  PlayingGame game(static_cast<int>(state.range(0)), /*profiling=*/true);
  for (auto _ : state) {
    game.Step(state);
    state.SetIterationTime(game.world().profile().box2d * 1e-6);
  }
  state.counters["bodies"] = static_cast<double>(game.world().physics().bodyCount());
}
BENCHMARK(BM_PlayPhysicsFloor)->Arg(10)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Scene build to the first menu frame.
void BM_Startup(benchmark::State& state) {
  const sc::Settings settings = sc::LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json");
  for (auto _ : state) {
    auto world = MakeWorld(settings);
    world->LoadScene(sc::kGameScene);
    world->Frame(kDt);
    benchmark::DoNotOptimize(world->objectCount());
  }
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMicrosecond);

// One frame of the menu, the scene idle.
void BM_MenuFrame(benchmark::State& state) {
  auto world = MakeWorld(sc::LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json"));
  world->LoadScene(sc::kGameScene);
  for (int i = 0; i < 30; ++i) world->Frame(kDt);
  for (auto _ : state) world->Frame(kDt);
  ReportPhases(state, *world, [&] { world->Frame(kDt); });
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// The window benchmarks need a display; without one they are skipped, saying so.
bool HaveDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
  state.SkipWithError("no display: run under xvfb-run -a");
  return false;
}

// A window of the world's size drawing into its back buffer, vsync off so a frame's time
// is the drawing's own.
struct BenchWindow {
  std::unique_ptr<sc::SdlWindow> window;
  std::unique_ptr<sc::SdlRenderer> renderer;

  // False (the benchmark skipped) when no window opens; else three frames are drawn and
  // shown, so textures are loaded, texts cached and the GL driver's shaders compiled (a
  // software GL compiles them when the first frame is shown, not when it is drawn).
  bool Open(benchmark::State& state, sc::World& world) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    try {
      window = std::make_unique<sc::SdlWindow>("snake-climb-bench", world.screenWidth(), world.screenHeight());
      renderer = std::make_unique<sc::SdlRenderer>(*window, world.assets());
    } catch (const std::runtime_error& e) {
      state.SkipWithError(e.what());
      return false;
    }
    renderer->SetFramesReadable(false);
    for (int i = 0; i < 3; ++i) Frame(world);
    return true;
  }
  void Frame(const sc::World& world) {
    renderer->Draw(world);
    window->Present(*renderer);
  }
};

// CPU time of the whole process, every thread: a software GL fills pixels on threads of its
// own, so this is the frame's whole work, and it holds steady on a busy machine where the
// real time does not.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Runs the window's frames, reporting "all_threads_us" (the process CPU time per frame) and
// "allocs_per_frame" (the heap allocations, counted before any counter is added: adding
// one allocates).
void RunWindowFrames(benchmark::State& state, BenchWindow& w, const sc::World& world) {
  const std::size_t allocsBefore = sc::testing::AllocationCount();
  const double cpuStart = ProcessCpuSeconds();
  for (auto _ : state) w.Frame(world);
  const double cpu = ProcessCpuSeconds() - cpuStart;
  const double allocs = static_cast<double>(sc::testing::AllocationCount() - allocsBefore);
  const auto frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["all_threads_us"] = cpu * 1e6 / frames;
  state.counters["allocs_per_frame"] = allocs / frames;
}

// What the last window frame drew: its calls, its world items and its blended fill.
void ReportFrame(benchmark::State& state, const BenchWindow& w) {
  state.counters["geometry_calls"] = static_cast<double>(w.renderer->geometryCalls());
  state.counters["world_items"] = static_cast<double>(w.renderer->drawnWorldItems());
  state.counters["overdraw"] = w.renderer->overdraw();
}

// One window frame of the running game: the world is drawn and shown.
void RenderFrame(benchmark::State& state, bool scenery) {
  if (!HaveDisplay(state)) return;
  auto world = RunningGame(10);
  if (!scenery) {
    // The floor: the same field over a plain backdrop.
    for (const char* name : {"Drift 1", "Drift 2", "Background Tiles", "Scene Light"})
      if (sc::GameObject* o = world->Find(name)) o->SetActive(false);
  }
  BenchWindow w;
  if (!w.Open(state, *world)) return;
  const auto start = std::chrono::steady_clock::now();
  RunWindowFrames(state, w, *world);
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  state.counters["frame_share"] = spent.count() / static_cast<double>(state.iterations()) * 60.0;
  ReportFrame(state, w);
}
void BM_RenderFrame(benchmark::State& state) { RenderFrame(state, true); }
void BM_RenderFrameNoScenery(benchmark::State& state) { RenderFrame(state, false); }
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same window cleared and presented with nothing in the world: what any frame costs.
void BM_RenderFloor(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  auto world = MakeWorld(BenchSettings());  // no scene loaded: nothing to draw
  BenchWindow w;
  if (!w.Open(state, *world)) return;
  RunWindowFrames(state, w, *world);
  state.counters["width"] = world->screenWidth();
  state.counters["height"] = world->screenHeight();
}
BENCHMARK(BM_RenderFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RenderFrameNoScenery)->Name("BM_RenderFrame/NoScenery")->Unit(benchmark::kMicrosecond)->UseRealTime();

// One window frame of the idle menu (as BM_MenuFrame leaves it) drawn and shown: the menu's
// panels and carousel over the skin's background.
void BM_MenuFrameWindow(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  auto world = MakeWorld(sc::LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json"));
  world->LoadScene(sc::kGameScene);
  for (int i = 0; i < 30; ++i) world->Frame(kDt);
  BenchWindow w;
  if (!w.Open(state, *world)) return;
  RunWindowFrames(state, w, *world);
  ReportFrame(state, w);
}
BENCHMARK(BM_MenuFrameWindow)->Name("BM_MenuFrame/Window")->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- a game over's frames ----

// A bot game as `snake-climb --headless --bot` plays it, with the desktop's preference file
// and leaderboard in a folder of its own: a game over stores, records and shows what a
// player's does.
class BotRun {
 public:
  BotRun() : dir_(std::filesystem::temp_directory_path() / ("sc-game-over-bench-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    sc::ResetClassWideState();
    sc::WorldServices services;
    services.prefs = std::make_unique<sc::JsonPrefsStore>(dir_ / "prefs.json");
    services.assets = std::make_shared<sc::Assets>(SNAKE_SOURCE_DIR "/assets");
    services.ads = std::make_unique<sc::LocalAdService>();
    world_ = std::make_unique<sc::World>(std::move(services));
    sc::RegisterScenes(*world_, sc::LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json"));
    world_->LoadScene(sc::kGameScene);
    world_->external().Set(
        std::unique_ptr<sc::Leaderboard>(std::make_unique<sc::SqliteLeaderboard>(dir_ / "lb.db", 0)));
  }
  ~BotRun() {
    world_.reset();
    sc::ResetClassWideState();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  BotRun(const BotRun&) = delete;
  BotRun& operator=(const BotRun&) = delete;

  void Frame() {
    bot_.Step(*world_, world_->input());
    finger_.Step(*world_, world_->input(), kDt);
    world_->Frame(kDt);
  }
  sc::World& world() { return *world_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<sc::World> world_;
  sc::Bot bot_;
  sc::VirtualFinger finger_;
};

constexpr int kGameOverPlay = 600;     // frames of play before the snake's end: the median's
constexpr int kGameOverLead = 60;      // of them, in the window around the game over
constexpr int kGameOverTail = 120;     // frames after play resumes, in the window
constexpr int kGameOverShowWarm = 30;  // frames shown before the timed ones: textures in
constexpr int kGameOverFrameCap = 60000;

using GameState = sc::GameController::GameState;

// Frames of a bot game until its first game over: the first frame that leaves play.
int FramesToGameOver() {
  BotRun run;
  bool played = false;
  for (int i = 0; i < kGameOverFrameCap; ++i) {
    run.Frame();
    const bool inGame = sc::GameController::gameState == GameState::GAME;
    if (played && !inGame) return i;
    played = played || inGame;
  }
  return -1;
}

// One clock's view of the frames around a game over: the longest of them, the frame that
// left play, and the median frame of the play before.
struct GameOverTimes {
  double longest = 0, atEnd = 0, median = 0;
  int longestAt = 0;  // frames after the snake's end
  std::vector<double> play;

  void Add(int sinceEnd, double micros) {
    if (sinceEnd < 0) play.push_back(micros);
    if (sinceEnd == 0) atEnd = micros;
    if (sinceEnd >= -kGameOverLead && micros > longest) {
      longest = micros;
      longestAt = sinceEnd;
    }
  }
  void Finish() {
    std::nth_element(play.begin(), play.begin() + static_cast<std::ptrdiff_t>(play.size() / 2), play.end());
    median = play[play.size() / 2];
  }
};
struct GameOverFrames {
  GameOverTimes real, cpu;  // the wall clock; the process's CPU time over every thread
};

// Plays a fresh bot game to `end` (its first frame out of play), timing the frames from
// kGameOverPlay before it until kGameOverTail frames after play resumes, each with
// `show(world, first)` (drawing it, or nothing; `first` for the game's first shown frame,
// kGameOverShowWarm before the timed ones). Empty when the game went another way.
template <class Show>
std::optional<GameOverFrames> TimeGameOver(int end, Show show) {
  BotRun run;
  GameOverFrames result;
  int resumedAt = -1;
  for (int i = 0; i < kGameOverFrameCap && (resumedAt < 0 || i < resumedAt + kGameOverTail); ++i) {
    const int firstShown = end - kGameOverPlay - kGameOverShowWarm;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    run.Frame();
    if (i >= firstShown) show(run.world(), i == firstShown);
    const double cpu = (ProcessCpuSeconds() - cpuStart) * 1e6;
    const double real = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const bool inGame = sc::GameController::gameState == GameState::GAME;
    if (i == end && inGame) return std::nullopt;
    if (i > end && resumedAt < 0 && inGame) resumedAt = i;
    if (i < end - kGameOverPlay) continue;
    result.real.Add(i - end, real);
    result.cpu.Add(i - end, cpu);
  }
  if (resumedAt < 0) return std::nullopt;
  result.real.Finish();
  result.cpu.Finish();
  return result;
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

template <class Show>
void RunGameOverFrames(benchmark::State& state, Show show) {
  const int end = FramesToGameOver();
  if (end < kGameOverPlay + kGameOverShowWarm) {
    state.SkipWithError("the bot's game had no game over after enough play");
    return;
  }
  std::vector<double> longest, median, ratio, at, endRatio, cpuRatio, cpuEndRatio;
  for (auto _ : state) {
    const std::optional<GameOverFrames> frames = TimeGameOver(end, show);
    if (!frames) {
      state.SkipWithError("a replay of the bot's game went another way");
      return;
    }
    const GameOverTimes& real = frames->real;
    const GameOverTimes& cpu = frames->cpu;
    state.SetIterationTime(real.longest * 1e-6);
    longest.push_back(real.longest);
    median.push_back(real.median);
    ratio.push_back(real.longest / real.median);
    at.push_back(real.longestAt);
    endRatio.push_back(real.atEnd / real.median);
    cpuRatio.push_back(cpu.longest / cpu.median);
    cpuEndRatio.push_back(cpu.atEnd / cpu.median);
  }
  state.counters["longest_us"] = Median(longest);
  state.counters["median_us"] = Median(median);
  state.counters["ratio"] = Median(ratio);
  state.counters["max_ratio"] = *std::max_element(ratio.begin(), ratio.end());
  state.counters["longest_at"] = Median(at);
  state.counters["end_ratio"] = Median(endRatio);
  state.counters["cpu_ratio"] = Median(cpuRatio);
  state.counters["cpu_end_ratio"] = Median(cpuEndRatio);
  state.counters["game_over_frame"] = end;
}

void BM_GameOverFrames(benchmark::State& state) {
  RunGameOverFrames(state, [](sc::World&, bool) {});
}
BENCHMARK(BM_GameOverFrames)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GameOverFramesWindow(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  std::unique_ptr<BenchWindow> window;
  RunGameOverFrames(state, [&](sc::World& world, bool first) {
    if (first) {  // each game's world in a window of its own
      window.reset();
      window = std::make_unique<BenchWindow>();
      if (!window->Open(state, world)) throw std::runtime_error("no window");
    }
    window->Frame(world);
  });
}
BENCHMARK(BM_GameOverFramesWindow)
    ->Name("BM_GameOverFrames/Window")
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
