// Sound and start-up costs with the real mixer and the leaderboard database.
//
//   BM_MixerPerAudioSecond     CPU time the mixer's callback takes per second of audio while
//                              the menu music, the speed loop and two effects play (SDL's
//                              dummy driver, so the callback runs as on a device); counter
//                              "cpu_us_per_audio_s"
//   BM_StartupWithAudioAndDb   BM_Startup's scene build to the first menu frame, with the
//                              mixer opened (every clip decoded) and the leaderboard file
//                              opened; compare with BM_Startup in the same run
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench_world.h"
#include "flow/class_wide_state.h"
#include "platform/backend/sdl/sdl_audio.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "scenes/game_scene.h"
#include "scenes/settings.h"
#include "services/local_ad_service.h"
#include "services/sqlite_leaderboard.h"

namespace {

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using sc::bench::MakeWorld;

void BM_MixerPerAudioSecond(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const sc::Settings settings = sc::LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json");
  auto world = MakeWorld(settings);
  world->LoadScene(sc::kGameScene);
  world->SetAudio(sc::MakeAudio(false));
  world->Frame(1.0f / 60);  // the menu starts: the music loop plays
  sc::Assets& assets = world->assets();
  sc::AudioBackend& audio = world->audio();
  audio.Play(assets.GetClip("power_loop"), 1, true);
  constexpr auto kSlice = std::chrono::milliseconds(250);
  double cpu = 0, audioSeconds = 0;
  for (auto _ : state) {
    audio.Play(assets.GetClip("food"), 1, false);
    audio.Play(assets.GetClip("hit"), 1, false);
    // The frame thread sleeps: the process's CPU time is the mixer thread's.
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(kSlice);
    const double spent = ProcessCpuSeconds() - before;
    state.SetIterationTime(spent);
    cpu += spent;
    audioSeconds += std::chrono::duration<double>(kSlice).count();
  }
  state.counters["cpu_us_per_audio_s"] = audioSeconds > 0 ? cpu / audioSeconds * 1e6 : 0;
}
BENCHMARK(BM_MixerPerAudioSecond)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);

void BM_StartupWithAudioAndDb(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const sc::Settings settings = sc::LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("snake-bench-start-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    auto world = MakeWorld(settings);
    world->LoadScene(sc::kGameScene);
    world->SetAudio(sc::MakeAudio(false));
    world->external().Set(
        std::unique_ptr<sc::Leaderboard>(std::make_unique<sc::SqliteLeaderboard>(dir / "leaderboard.db", 0)));
    world->Frame(1.0f / 60);
    benchmark::DoNotOptimize(world->objectCount());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartupWithAudioAndDb)->Unit(benchmark::kMicrosecond);

}  // namespace
