#pragma once
// The world leaderboard over HTTP, JSON in and out:
//
//   POST /v1/games        {"install": id, "name": name, "record": text}
//                         201 {"accepted":true,"rank":N}; 200 with the same for a record
//                         stored before; 4xx {"accepted":false,"reason":..} when refused;
//                         429 past the rate limits, 503 when the replay queue is full
//                         (both with Retry-After)
//   GET  /v1/top?period=all|day|week&n=N   [{"rank","name","score","length","date"}...]
//   GET  /v1/player/<install id>           {"best":N,"rank":N}, 404 when unknown
//   GET  /v1/health                        {"ok":true}
//
// A submission is answered once its replay has decided and, if accepted, once the game is
// committed to the store: an accepted answer is never lost to a crash after it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/rate_limiter.h"
#include "server/replay_pool.h"
#include "server/score_store.h"
#include "server/verdict.h"

namespace httplib {
class Server;
}

namespace sc::server {

struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port (Bind says which)
  int workers = 4;
  std::size_t queueCapacity = 64;
  std::size_t maxBodyBytes = 4 << 20;     // a long game's record is some hundreds of KiB
  std::optional<std::string> corsOrigin;  // the one origin a browser may call from
  double installPerMinute = 6, installBurst = 20;
  double addressPerMinute = 120, addressBurst = 240;
  int httpThreads = 64;
  int topMost = 100;  // the largest n of /v1/top
};

// Seconds since 1970 (UTC), the date stored with a game; tests pass their own.
using WallClock = std::function<std::int64_t()>;
std::int64_t SystemSeconds();

class LeaderboardServer {
 public:
  LeaderboardServer(ServerConfig config, std::unique_ptr<ScoreStore> store, const VerifierFactory& verifiers,
                    RecordHasher hasher, WallClock clock = SystemSeconds);
  ~LeaderboardServer();
  LeaderboardServer(const LeaderboardServer&) = delete;
  LeaderboardServer& operator=(const LeaderboardServer&) = delete;

  // Binds the address; the port bound (config.port, or the free one found for 0). Throws
  // when the address cannot be bound.
  int Bind();
  // Serves until Stop (from another thread or a signal's watcher).
  void Serve();
  void Stop();

  ScoreStore& store() { return *store_; }
  std::size_t queuedReplays() const { return pool_.queued(); }

 private:
  void Routes();

  ServerConfig config_;
  std::unique_ptr<ScoreStore> store_;
  RecordHasher hasher_;
  WallClock clock_;
  RateLimiter byInstall_, byAddress_;
  ReplayPool pool_;
  std::unique_ptr<httplib::Server> http_;
  int listenFd_ = -1;
};

}  // namespace sc::server
