// The game sends its records to a world leaderboard: a run with --server whose server is
// away keeps its games' records waiting; the next run, with the server up, sends each once,
// and every record the server gets replays to the score the run reached. A run without
// --server makes nothing of the kind.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "binary_run.h"
#include "record/game_record.h"

namespace sc::testing {
namespace {

class WorldUploadTest : public BinaryRunTest {
 protected:
  std::string Play(const std::string& server, long long frames) {
    return Headless("--skip-splash --bot --ads nofill --seed 3 --state --frames " + std::to_string(frames) +
                    " --server " + server + " --name Ada");
  }
};

TEST_F(WorldUploadTest, RecordsWaitForTheServerAndReachItOnceEach) {
  // A free port, where nothing listens during the first run: the games' records wait.
  int port = 0;
  {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&at), &size) == 0)
      port = ntohs(at.sin_port);
    ::close(probe);
  }
  ASSERT_GT(port, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  const RunResult played = Run(Play(url, 9000));
  ASSERT_EQ(played.status, 0) << played.err;
  ASSERT_NE(played.out.find("\"games\":2"), std::string::npos) << played.out;

  std::mutex mutex;
  std::vector<nlohmann::json> bodies;
  httplib::Server server;
  ASSERT_TRUE(server.bind_to_port("127.0.0.1", port));
  server.Post("/v1/games", [&](const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard lock(mutex);
    bodies.push_back(nlohmann::json::parse(req.body));
    res.status = bodies.size() == 1 ? 503 : 200;  // busy at first
    if (res.status == 503)
      res.set_header("Retry-After", "1");
    else
      res.set_content(R"({"accepted":true,"rank":1})", "application/json");
  });
  server.Get("/ready", [](const httplib::Request&, httplib::Response& res) { res.set_content("yes", "text/plain"); });
  std::thread listening([&] { server.listen_after_bind(); });
  // Serving once it answers.
  for (bool up = false; !up;) {
    httplib::Client probe(url);
    probe.set_read_timeout(1, 0);
    up = static_cast<bool>(probe.Get("/ready"));
  }
  // A run sends what waited at its start, whatever the wait (the busy answer leaves both
  // for the third run).
  const RunResult second = Run(Headless("--skip-splash --frames 1 --server " + url));
  const RunResult third = Run(Headless("--skip-splash --frames 1 --server " + url));
  server.stop();
  listening.join();
  ASSERT_EQ(second.status, 0) << second.err;
  ASSERT_EQ(third.status, 0) << third.err;

  // Two games, three posts: one busy, then each game's record once.
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_TRUE(bodies[0] == bodies[1]) << "the busy one is sent again first";
  EXPECT_FALSE(bodies[1] == bodies[2]);
  const ReplayGround ground = LoadReplayGround(SNAKE_SOURCE_DIR "/assets", SNAKE_SOURCE_DIR "/assets/settings.json");
  VerifyLimits limits;
  limits.allowForcedAds = true;  // the run forced the ads not to fill
  for (std::size_t i = 1; i < bodies.size(); ++i) {
    EXPECT_EQ(bodies[i]["name"], "Ada");
    EXPECT_EQ(bodies[i]["install"].get<std::string>().size(), 32u);
    std::string why;
    const std::optional<GameRecord> record = ParseGameRecord(bodies[i]["record"].get<std::string>(), &why);
    ASSERT_TRUE(record) << why;
    const VerifyResult result = VerifyGameRecord(*record, limits, ground);
    EXPECT_TRUE(result.accepted) << result.reason;
  }
}

TEST_F(WorldUploadTest, WithoutAServerNothingIsKeptForOne) {
  const RunResult run = Run(Headless("--skip-splash --frames 5"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "player.json"));
  const RunResult bad = Run(Headless("--frames 5 --server ftp://example.org"));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("http://"), std::string::npos) << bad.err;
  const RunResult badName = Run(Headless("--frames 5 --server http://127.0.0.1:9 --name 'tab\there'"));
  EXPECT_EQ(badName.status, 2);
  EXPECT_NE(badName.err.find("invisible"), std::string::npos) << badName.err;
}

}  // namespace
}  // namespace sc::testing
