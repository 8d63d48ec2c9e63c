#include "server/leaderboard_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cmath>
#include <ctime>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "server/submission_checks.h"

namespace sc::server {

namespace {

using nlohmann::json;

// One line per event to stderr; never an install id (only its tag), a name or a record.
void Log(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::cerr << "snake-climb-server: " << line << std::endl;
}

void Reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& reason) {
  Reply(res, status, {{"accepted", false}, {"reason", reason}});
}

void RetryAfter(httplib::Response& res, double seconds) {
  res.set_header("Retry-After", std::to_string(std::max<long long>(1, std::llround(std::ceil(seconds)))));
}

std::string IsoDate(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// The string field `key` of a JSON object, or nothing.
std::optional<std::string> StringField(const json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

LeaderboardServer::LeaderboardServer(ServerConfig config, std::unique_ptr<ScoreStore> store,
                                     const VerifierFactory& verifiers, RecordHasher hasher, WallClock clock)
    : config_(std::move(config)),
      store_(std::move(store)),
      hasher_(std::move(hasher)),
      clock_(std::move(clock)),
      byInstall_(config_.installPerMinute, config_.installBurst),
      byAddress_(config_.addressPerMinute, config_.addressBurst),
      pool_(config_.workers, config_.queueCapacity, verifiers),
      http_(std::make_unique<httplib::Server>()) {
  const int threads = config_.httpThreads;
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http_->set_payload_max_length(config_.maxBodyBytes);
  http_->set_read_timeout(5, 0);
  http_->set_write_timeout(5, 0);
  http_->set_keep_alive_timeout(2);
  // The library listens with a backlog of 5, which drops connections of a burst; the
  // socket is noted here and listened on again with the system's backlog once bound.
  http_->set_socket_options([this](int fd) {
    httplib::default_socket_options(fd);
    listenFd_ = fd;
  });
  Routes();
}

LeaderboardServer::~LeaderboardServer() { Stop(); }

int LeaderboardServer::Bind() {
  int port = config_.port;
  if (port == 0) {
    port = http_->bind_to_any_port(config_.host);
  } else if (!http_->bind_to_port(config_.host, port)) {
    port = -1;
  }
  if (port < 0) throw std::runtime_error("cannot listen on " + config_.host + ":" + std::to_string(config_.port));
  if (listenFd_ >= 0) ::listen(listenFd_, SOMAXCONN);
  return port;
}

void LeaderboardServer::Serve() { http_->listen_after_bind(); }

void LeaderboardServer::Stop() {
  if (http_) http_->stop();
}

void LeaderboardServer::Routes() {
  httplib::Server& http = *http_;

  // CORS: only the web build's origin is told it may read the answers.
  http.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (config_.corsOrigin && req.get_header_value("Origin") == *config_.corsOrigin) {
      res.set_header("Access-Control-Allow-Origin", *config_.corsOrigin);
      res.set_header("Vary", "Origin");
    }
  });
  http.Options(R"(/v1/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    res.status = 204;
    if (config_.corsOrigin && req.get_header_value("Origin") == *config_.corsOrigin) {
      res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", "Content-Type");
      res.set_header("Access-Control-Max-Age", "600");
    }
  });
  // What the library answers by itself (an unknown path, a body over the limit) in JSON too.
  http.set_error_handler(httplib::Server::HandlerWithResponse([this](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    if (res.status == 413)
      Refuse(res, 413, "the body is larger than " + std::to_string(config_.maxBodyBytes) + " bytes");
    else if (res.status == 404)
      Refuse(res, 404, "no such resource");
    else
      Refuse(res, res.status, "the request was refused");
    return httplib::Server::HandlerResponse::Handled;
  }));
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
    std::string what = "unknown";
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      what = ex.what();
    } catch (...) {
    }
    Log("error: " + what);
    Refuse(res, 500, "the server failed");
  });

  http.Get("/v1/health", [](const httplib::Request&, httplib::Response& res) { Reply(res, 200, {{"ok", true}}); });

  http.Post("/v1/games", [this](const httplib::Request& req, httplib::Response& res) {
    double wait = 0;
    const auto now = RateLimiter::Clock::now();
    if (!byAddress_.Allow(req.remote_addr, now, wait)) {
      RetryAfter(res, wait);
      return Refuse(res, 429, "too many submissions from this address");
    }
    json body;
    try {
      body = json::parse(req.body);
    } catch (const json::exception&) {
      return Refuse(res, 400, "the body is not JSON");
    }
    if (!body.is_object()) return Refuse(res, 400, "the body is not a JSON object");
    const auto install = StringField(body, "install");
    const auto name = StringField(body, "name");
    const auto record = StringField(body, "record");
    if (!install || !name || !record) return Refuse(res, 400, "install, name and record must be strings");
    if (const std::string p = InstallIdProblem(*install); !p.empty()) return Refuse(res, 400, p);
    if (const std::string p = NameProblem(*name); !p.empty()) return Refuse(res, 400, p);
    const std::string installHash = InstallHash(*install);
    const std::string tag = installHash.substr(0, 12);
    if (!byInstall_.Allow(installHash, now, wait)) {
      RetryAfter(res, wait);
      return Refuse(res, 429, "too many submissions from this install");
    }
    std::string why;
    const std::optional<std::string> recordHash = hasher_(*record, why);
    if (!recordHash) {
      Log("refused a record from install " + tag + ": " + why);
      return Refuse(res, 400, why);
    }
    const std::string shortHash = recordHash->substr(0, 12);
    // A record stored before is answered as it was, without a second replay.
    if (const std::optional<StoredGame> stored = store_->FindByRecord(*recordHash))
      return Reply(res, 200, {{"accepted", true}, {"rank", store_->RankOf(stored->score)}});

    std::optional<std::future<Verdict>> pending = pool_.Submit(*record);
    if (!pending) {
      RetryAfter(res, 1);
      Log("busy: refused record " + shortHash + " with a full queue");
      return Refuse(res, 503, "the server is busy; try again shortly");
    }
    const Verdict verdict = pending->get();
    if (!verdict.accepted) {
      Log("refused record " + shortHash + " from install " + tag + ": " + verdict.reason);
      return Refuse(res, 422, verdict.reason);
    }
    const StoredGame game{*recordHash, installHash, *name, verdict.score, verdict.length, verdict.frames, clock_()};
    const bool inserted = store_->Insert(game);
    const std::int64_t rank = store_->RankOf(verdict.score);
    if (inserted)
      Log("accepted record " + shortHash + " from install " + tag + ": score " + std::to_string(verdict.score) +
          ", rank " + std::to_string(rank));
    Reply(res, inserted ? 201 : 200, {{"accepted", true}, {"rank", rank}});
  });

  http.Get("/v1/top", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string period = req.has_param("period") ? req.get_param_value("period") : "all";
    std::int64_t since = 0;
    if (period == "day")
      since = clock_() - 24 * 3600;
    else if (period == "week")
      since = clock_() - 7 * 24 * 3600;
    else if (period != "all")
      return Refuse(res, 400, "period must be all, day or week");
    int n = 10;
    if (req.has_param("n")) {
      const std::string text = req.get_param_value("n");
      std::size_t used = 0;
      try {
        n = std::stoi(text, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != text.size() || n < 1 || n > config_.topMost)
        return Refuse(res, 400, "n must be a whole number from 1 to " + std::to_string(config_.topMost));
    }
    json rows = json::array();
    for (const TopRow& row : store_->Top(since, n))
      rows.push_back({{"rank", row.rank},
                      {"name", row.name},
                      {"score", row.score},
                      {"length", row.length},
                      {"date", IsoDate(row.submittedAt)}});
    Reply(res, 200, rows);
  });

  http.Get(R"(/v1/player/([A-Za-z0-9_-]{1,64}))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::optional<PlayerStanding> standing = store_->Player(InstallHash(req.matches[1].str()));
    if (!standing) return Refuse(res, 404, "no games from this install");
    Reply(res, 200, {{"best", standing->best}, {"rank", standing->rank}});
  });
}

}  // namespace sc::server
