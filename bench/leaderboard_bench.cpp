// Costs of the local leaderboard on the frame thread.
//
//   BM_LeaderboardOpen/N        opening a database of N games at start-up (check, take-in, prepare)
//   BM_LeaderboardRecordGame    recording one finished game: one committed transaction
//   BM_LeaderboardTop10/N       the top-10 panel's query on N games
// The database lives in the temporary folder; its disk decides the commit's cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "services/sqlite_leaderboard.h"

namespace {

namespace fs = std::filesystem;

fs::path BoardWith(int games) {
  const fs::path dir = fs::temp_directory_path() / ("sc-board-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / ("games-" + std::to_string(games) + ".db");
  fs::remove(file);
  sc::SqliteLeaderboard board(file, 0);
  for (int i = 0; i < games; ++i)
    board.RecordGame((i * 7919) % 5000, 4 + i % 50, std::chrono::sys_seconds(std::chrono::seconds(1'798'070'400 + i)));
  return file;
}

void BM_LeaderboardOpen(benchmark::State& state) {
  const fs::path file = BoardWith(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    sc::SqliteLeaderboard board(file, 100);
    benchmark::DoNotOptimize(board.mode());
  }
  fs::remove_all(file.parent_path());
}
BENCHMARK(BM_LeaderboardOpen)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LeaderboardRecordGame(benchmark::State& state) {
  const fs::path file = BoardWith(0);
  sc::SqliteLeaderboard board(file, 0);
  std::int64_t score = 0;
  for (auto _ : state) benchmark::DoNotOptimize(board.RecordGame(++score, 10, std::chrono::sys_seconds{}));
  fs::remove_all(file.parent_path());
}
BENCHMARK(BM_LeaderboardRecordGame)->Unit(benchmark::kMicrosecond);

void BM_LeaderboardTop10(benchmark::State& state) {
  const fs::path file = BoardWith(static_cast<int>(state.range(0)));
  sc::SqliteLeaderboard board(file, 0);
  for (auto _ : state) benchmark::DoNotOptimize(board.Top(10));
  fs::remove_all(file.parent_path());
}
BENCHMARK(BM_LeaderboardTop10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
