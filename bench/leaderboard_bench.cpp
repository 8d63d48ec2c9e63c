// Costs of the local leaderboard.
//
//   BM_LeaderboardOpen/N         opening a database of N games at start-up (whole-file check,
//                                take-in, the best rows read into memory)
//   BM_LeaderboardCheck/N/full   the open's file check alone: 1 the whole file (integrity_check),
//                                0 the pages only (quick_check, as the open once did)
//   BM_LeaderboardRecordGame     recording one finished game on the frame thread: kept, and
//                                handed to the writer thread
//   BM_LeaderboardCommit         one game through the writer's committed transaction (off the
//                                frame thread; what a game over costs the disk)
//   BM_LeaderboardTop10/N        the top-10 panel's answer with N games in the file
// The database lives in the temporary folder; its disk decides the commit's cost.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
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
  return file;  // written by the time the board is gone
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

void BM_LeaderboardCheck(benchmark::State& state) {
  const fs::path file = BoardWith(static_cast<int>(state.range(0)));
  const char* sql = state.range(1) ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)";
  for (auto _ : state) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, sc::SqliteLeaderboard::DbCloser> db(raw);
    benchmark::DoNotOptimize(sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr));
  }
  fs::remove_all(file.parent_path());
}
BENCHMARK(BM_LeaderboardCheck)->ArgsProduct({{1000}, {0, 1}})->ArgNames({"", "full"})->Unit(benchmark::kMicrosecond);

void BM_LeaderboardRecordGame(benchmark::State& state) {
  const fs::path file = BoardWith(0);
  {
    sc::SqliteLeaderboard board(file, 0);
    std::int64_t score = 0;
    for (auto _ : state) benchmark::DoNotOptimize(board.RecordGame(++score % 5000, 10, std::chrono::sys_seconds{}));
  }
  fs::remove_all(file.parent_path());
}
// A fixed count: a flood of millions of game overs (the writer would put every one in the
// file) is nothing a player makes.
BENCHMARK(BM_LeaderboardRecordGame)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_LeaderboardCommit(benchmark::State& state) {
  const fs::path file = BoardWith(0);
  {
    sc::SqliteLeaderboard board(file, 0);
    std::int64_t score = 0;
    for (auto _ : state) {
      board.RecordGame(++score % 5000, 10, std::chrono::sys_seconds{});
      board.Flush();
    }
  }
  fs::remove_all(file.parent_path());
}
BENCHMARK(BM_LeaderboardCommit)->Unit(benchmark::kMicrosecond);

void BM_LeaderboardTop10(benchmark::State& state) {
  const fs::path file = BoardWith(static_cast<int>(state.range(0)));
  {
    sc::SqliteLeaderboard board(file, 0);
    for (auto _ : state) benchmark::DoNotOptimize(board.Top(10));
  }
  fs::remove_all(file.parent_path());
}
BENCHMARK(BM_LeaderboardTop10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
