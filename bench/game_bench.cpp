// Frame and start-up costs of the headless game.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/prefs_store.h"
#include "platform/world.h"
#include "scenes/game_scene.h"
#include "scenes/settings.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

std::unique_ptr<sc::World> MakeWorld(const sc::Settings& settings) {
  sc::WorldServices services;
  services.prefs = std::make_unique<sc::MemoryPrefsStore>();
  services.assets = std::make_shared<sc::Assets>(SNAKE_SOURCE_DIR "/assets");
  auto world = std::make_unique<sc::World>(std::move(services));
  sc::RegisterScenes(*world, settings);
  return world;
}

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
  const sc::Settings settings = sc::LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json");
  auto world = MakeWorld(settings);
  world->LoadScene(sc::kGameScene);
  for (int i = 0; i < 30; ++i) world->Frame(kDt);
  for (auto _ : state) world->Frame(kDt);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
