// Costs of the world leaderboard server, read as ratios within one run.
//
//   BM_Submit/sqlite, /postgresql   distinct submissions through HTTP on loopback to a server
//                                   with 8 workers, 16 clients at once; items_per_second is
//                                   the throughput. Replays are the test records' (no game
//                                   replayed), so this is the server and its store alone: the
//                                   ceiling a real replay's cost comes under.
//   BM_TopLatency                   GET /v1/top?n=10 over a store of 20,000 games from 8
//                                   clients at once: p50_us and p99_us; BM_HealthLatency is
//                                   the same load on /v1/health, the floor of the HTTP path.
//   BM_VerifyGame                   the game's replay of a bot game of about 5 minutes (18,000
//                                   frames from the scene's load), one thread
//   BM_PlayGame                     the floor: the game's own headless run of that game (the
//                                   bot playing, recorded as the app records); the ratio
//                                   BM_VerifyGame / BM_PlayGame is what proving a game costs
//                                   against playing it
//   BM_VerifyGame/threads:N         N replays side by side: items_per_second / N is records
//                                   verified per second per core
//   BM_SubmitGames/sqlite, /postgresql   real bot records through HTTP to 8 workers replaying
//                                   in child processes, each record new: end-to-end games a
//                                   second
// PostgreSQL runs as a real server would, with fsync, in a temporary folder; SQLite syncs
// every commit (synchronous=FULL). Their disks decide much of BM_Submit.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "bot_records.h"
#include "record/game_record.h"
#include "server/child_verifier.h"
#include "server/fake_verifier.h"
#include "server/game_verifier.h"
#include "server/leaderboard_server.h"
#include "temp_postgres.h"

namespace {

namespace fs = std::filesystem;
using namespace sc::server;

// A server object on a free loopback port, serving on its own thread.
class RunningServer {
 public:
  RunningServer(std::unique_ptr<ScoreStore> store, int workers) {
    ServerConfig config;
    config.port = 0;
    config.workers = workers;
    config.queueCapacity = 256;
    config.httpThreads = 300;
    config.installPerMinute = config.addressPerMinute = 1e9;
    config.installBurst = config.addressBurst = 1e9;
    server_ = std::make_unique<LeaderboardServer>(
        config, std::move(store),
        [] { return std::make_unique<FunctionVerifier>([](const std::string& r) { return FakeVerify(r, {}); }); },
        FakeRecordHash);
    port_ = server_->Bind();
    thread_ = std::thread([this] { server_->Serve(); });
  }
  ~RunningServer() {
    server_->Stop();
    thread_.join();
  }
  int port() const { return port_; }
  ScoreStore& store() { return server_->store(); }

 private:
  std::unique_ptr<LeaderboardServer> server_;
  std::thread thread_;
  int port_ = 0;
};

fs::path BenchFolder() {
  const fs::path dir = fs::temp_directory_path() / ("snake-server-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

void BM_Submit(benchmark::State& state, bool postgres) {
  std::optional<sc::testing::TempPostgres> pg;
  const fs::path dir = BenchFolder();
  std::unique_ptr<ScoreStore> store;
  if (postgres) {
    pg.emplace(true);
    if (!pg->ok()) {
      state.SkipWithError(pg->problem().c_str());
      return;
    }
    store = OpenPostgresStore(pg->uri(), 8);
  } else {
    store = OpenSqliteStore((dir / "scores.db").string());
  }
  RunningServer server(std::move(store), 8);
  constexpr int kClients = 16, kPerClient = 25;
  std::atomic<long long> next{0}, failed{0};
  for (auto _ : state) {
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&] {
        httplib::Client http("127.0.0.1", server.port());
        for (int k = 0; k < kPerClient; ++k) {
          const long long i = next++;
          const std::string body = nlohmann::json{{"install", "install-" + std::to_string(100000 + i % 5000)},
                                                  {"name", "P"},
                                                  {"record", "fake-record score=" + std::to_string(i)}}
                                       .dump();
          const auto r = http.Post("/v1/games", body, "application/json");
          if (!r || r->status != 201) ++failed;
        }
      });
    }
    for (std::thread& c : clients) c.join();
  }
  state.SetItemsProcessed(state.iterations() * kClients * kPerClient);
  state.counters["failed"] = static_cast<double>(failed.load());
  fs::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_Submit, sqlite, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Submit, postgresql, true)->Unit(benchmark::kMillisecond)->UseRealTime();

// Latencies of `path` from 8 clients at once, 250 requests each an iteration.
void LatencyOf(benchmark::State& state, const std::string& path) {
  const fs::path dir = BenchFolder();
  auto store = OpenSqliteStore((dir / "latency.db").string());
  for (int i = 0; i < 20000; ++i)
    store->Insert({"r" + std::to_string(i), "i" + std::to_string(i % 4000), "P", (i * 7919) % 100000, 5, 100,
                   SystemSeconds() - i * 30});
  RunningServer server(std::move(store), 8);
  std::vector<double> all;
  std::mutex mutex;
  for (auto _ : state) {
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
      clients.emplace_back([&] {
        httplib::Client http("127.0.0.1", server.port());
        std::vector<double> mine;
        for (int k = 0; k < 250; ++k) {
          const auto start = std::chrono::steady_clock::now();
          const auto r = http.Get(path.c_str());
          mine.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
          if (!r || r->status != 200) state.SkipWithError("a request failed");
        }
        std::lock_guard lock(mutex);
        all.insert(all.end(), mine.begin(), mine.end());
      });
    }
    for (std::thread& c : clients) c.join();
  }
  std::sort(all.begin(), all.end());
  if (!all.empty()) {
    state.counters["p50_us"] = all[all.size() / 2];
    state.counters["p99_us"] = all[all.size() * 99 / 100];
  }
  state.SetItemsProcessed(static_cast<long long>(all.size()));
  fs::remove_all(dir);
}

void BM_TopLatency(benchmark::State& state) { LatencyOf(state, "/v1/top?period=all&n=10"); }
void BM_TopDayLatency(benchmark::State& state) { LatencyOf(state, "/v1/top?period=day&n=10"); }
void BM_HealthLatency(benchmark::State& state) { LatencyOf(state, "/v1/health"); }
BENCHMARK(BM_TopLatency)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TopDayLatency)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HealthLatency)->Unit(benchmark::kMillisecond)->UseRealTime();

// The last game over of 5 minutes of the bot's play: its record runs from the load.
const sc::testing::BotGame& FiveMinuteGame() {
  static const sc::testing::BotGame game = [] {
    std::vector<sc::testing::BotGame> games = sc::testing::PlayBotGames(3, 18000);
    return games.empty() ? sc::testing::BotGame{} : games.back();
  }();
  return game;
}

const sc::ReplayGround& Ground() {
  static const std::shared_ptr<const sc::ReplayGround> ground = LoadGround(SNAKE_SOURCE_DIR "/assets");
  return *ground;
}

void BM_VerifyGame(benchmark::State& state) {
  const sc::testing::BotGame& game = FiveMinuteGame();
  const sc::ReplayGround& ground = Ground();
  long long frames = 0;
  for (auto _ : state) {
    const Verdict v = VerifyRecordText(game.record, {.maxFrames = 1'000'000, .maxCpuSeconds = 600}, ground);
    if (!v.accepted) state.SkipWithError(v.reason.c_str());
    frames = v.frames;
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgThreads);
  state.counters["record_kib"] =
      benchmark::Counter(static_cast<double>(game.record.size()) / 1024, benchmark::Counter::kAvgThreads);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerifyGame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VerifyGame)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(4);
BENCHMARK(BM_VerifyGame)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(8);

void BM_PlayGame(benchmark::State& state) {
  std::string why;
  const auto record = sc::ParseGameRecord(FiveMinuteGame().record, &why);
  if (!record) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(sc::testing::PlayBotGames(3, record->frames).size());
  state.counters["frames"] = static_cast<double>(record->frames);
}
BENCHMARK(BM_PlayGame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Distinct records of real games: every game over of several seeds' play.
const std::vector<std::string>& ManyRecords() {
  static const std::vector<std::string> records = [] {
    std::vector<std::string> out;
    for (std::uint64_t seed = 1; seed <= 16; ++seed)
      for (sc::testing::BotGame& g : sc::testing::PlayBotGames(seed, 12000)) out.push_back(std::move(g.record));
    return out;
  }();
  return records;
}

void BM_SubmitGames(benchmark::State& state, bool postgres) {
  const std::vector<std::string>& records = ManyRecords();
  std::optional<sc::testing::TempPostgres> pg;
  if (postgres) {
    pg.emplace(true);
    if (!pg->ok()) {
      state.SkipWithError(pg->problem().c_str());
      return;
    }
  }
  long long failed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = BenchFolder();
    fs::remove(dir / "games.db");
    std::unique_ptr<ScoreStore> store =
        postgres ? OpenPostgresStore(pg->uri(), 8) : OpenSqliteStore((dir / "games.db").string());
    ServerConfig config;
    config.port = 0;
    config.workers = 8;
    config.queueCapacity = 256;
    config.httpThreads = 300;
    config.installPerMinute = config.addressPerMinute = config.installBurst = config.addressBurst = 1e9;
    const std::vector<std::string> worker = {SERVER_BINARY, "--verify-worker", "--assets", SNAKE_SOURCE_DIR "/assets"};
    auto server = std::make_unique<LeaderboardServer>(
        config, std::move(store),
        [&] { return std::make_unique<ChildProcessVerifier>(worker, std::chrono::seconds(120)); }, GameRecordTextHash);
    const int port = server->Bind();
    std::thread serving([&] { server->Serve(); });
    std::atomic<std::size_t> next{0};
    state.ResumeTiming();
    std::vector<std::thread> clients;
    std::atomic<long long> bad{0};
    for (int c = 0; c < 16; ++c) {
      clients.emplace_back([&] {
        httplib::Client http("127.0.0.1", port);
        http.set_read_timeout(300);
        for (std::size_t i; (i = next++) < records.size();) {
          const std::string body = nlohmann::json{
              {"install", "install-" + std::to_string(100000 + i)},
              {"name", "P"},
              {"record", records[i]}}.dump();
          const auto r = http.Post("/v1/games", body, "application/json");
          if (!r || r->status != 201) ++bad;
        }
      });
    }
    for (std::thread& c : clients) c.join();
    state.PauseTiming();
    failed += bad;
    server->Stop();
    serving.join();
    server.reset();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(records.size()));
  state.counters["records"] = static_cast<double>(records.size());
  long long frames = 0;
  for (const std::string& r : records) {
    std::string why;
    if (const auto parsed = sc::ParseGameRecord(r, &why)) frames += parsed->frames;
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(frames * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["failed"] = static_cast<double>(failed);
}
// One round each: a second would find every record stored (answered without a replay).
BENCHMARK_CAPTURE(BM_SubmitGames, sqlite, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_SubmitGames, postgresql, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
