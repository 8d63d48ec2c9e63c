// Start-up of the game's own process, headless, to its first menu frame (splash skipped),
// set against a process that only loads the same libraries (snake-climb-startup-floor).
//
//   BM_StartupToMenu  one run of `snake-climb --headless --skip-splash --frames 1 --state`
//                     with its own prefs and leaderboard files (made by a first, untimed
//                     run, as a returning player has them), timed up to its --state line,
//                     which comes once the first frame is done. The floor program runs
//                     between the game's runs, so both see the same machine load; the
//                     counters are the medians: "game_ms", "floor_ms" and "ratio" (game
//                     over floor).
//   BM_StartupToMenu/Window  the same run in a window (vsync off, as the tests run it),
//                     against the floor program opening a window and showing one cleared
//                     frame: the graphics driver loads only with a renderer. The game's
//                     sound opens (on SDL's dummy device), as a player's does. Needs a
//                     display: xvfb-run -a snake-climb-bench --benchmark_filter=BM_Startup
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs a program and times it up to its first line on stdout: the game prints its --state
// line once the first menu frame is shown, before it shuts down (the audio layer's exit
// alone can take a tenth of a second), and the floor program prints one when it is done.
// Seconds, or a negative value when the program could not start, printed nothing or did
// not exit with 0.
double RunSeconds(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return -1;
  }
  double seconds = -1;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (seconds < 0 && std::find(buffer, buffer + n, '\n') != buffer + n)
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  ::close(out[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

constexpr int kRunsPerIteration = 3;  // pairs of runs; the time is their mean

void StartupToMenu(benchmark::State& state, bool window) {
  if (window && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run -a");
    return;
  }
  ::setenv("SNAKE_VSYNC", "off", 1);  // a window run presents at once
  // A window run opens sound as a player's does, on SDL's dummy device where the machine
  // has none (set here, not inherited: whether sound opens moves the figure by a third).
  if (window) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path dir = fs::temp_directory_path() / ("snake-startup-bench-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  std::vector<std::string> game = {SNAKE_BINARY,    "--skip-splash",
                                   "--frames",      "1",
                                   "--size",        "540x960",
                                   "--prefs",       (dir / "prefs.json").string(),
                                   "--leaderboard", (dir / "leaderboard.db").string(),
                                   "--state"};
  std::vector<std::string> floor = {SNAKE_STARTUP_FLOOR};
  if (window)
    floor.push_back("--window");
  else
    game.insert(game.begin() + 1, "--headless");
  if (RunSeconds(game) < 0 || RunSeconds(floor) < 0) {  // also makes the files
    state.SkipWithError("the game or the floor program did not run");
    fs::remove_all(dir, ec);
    return;
  }
  std::vector<double> games, floors;
  for (auto _ : state) {
    double spent = 0;
    for (int i = 0; i < kRunsPerIteration; ++i) {
      const double g = RunSeconds(game);
      const double f = RunSeconds(floor);
      if (g < 0 || f < 0) {
        state.SkipWithError("a run failed");
        break;
      }
      games.push_back(g);
      floors.push_back(f);
      spent += g;
    }
    state.SetIterationTime(spent / kRunsPerIteration);
  }
  fs::remove_all(dir, ec);
  const double gameMs = Median(games) * 1e3, floorMs = Median(floors) * 1e3;
  state.counters["game_ms"] = gameMs;
  state.counters["floor_ms"] = floorMs;
  state.counters["ratio"] = floorMs > 0 ? gameMs / floorMs : 0;
}
void BM_StartupToMenu(benchmark::State& state) { StartupToMenu(state, false); }
void BM_StartupToMenuWindow(benchmark::State& state) { StartupToMenu(state, true); }
BENCHMARK(BM_StartupToMenu)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToMenuWindow)->Name("BM_StartupToMenu/Window")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
