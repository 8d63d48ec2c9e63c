// The HTTP interface of a server object in the test process, on a free loopback port, with
// the test records of server/fake_verifier.h: what is accepted, listed and refused, the
// limits, and CORS.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "server/fake_verifier.h"
#include "server/leaderboard_server.h"
#include "server_fixture.h"

namespace sc::server {
namespace {

using nlohmann::json;
using sc::testing::Answer;
using sc::testing::Http;

// Each test runs a LeaderboardServer on a second thread, sends it requests through the Http client
// and checks the status, JSON body and headers that come back. The server stores into a SQLite
// file in the test's folder, gets its verdicts from FakeVerify unless a test hands in another
// factory, and reads the time from now_. StartServer has to come before Client, because the port
// is known only once Bind has returned. TearDown stops the server whichever way the test body
// ends.
constexpr std::int64_t kNow = 1'800'000'000;  // 2027-01-15T08:00:00Z

class HttpApiTest : public ::testing::Test {
 protected:
  void TearDown() override { StopServer(); }

  // Port 0 lets the system choose a free port. The clock is passed as a function that reads now_
  // at each call, so a test moves the server's time by adding to now_.
  void StartServer(ServerConfig config, VerifierFactory verifiers = nullptr) {
    dir_ = sc::testing::TestFolder();
    config.port = 0;
    if (!verifiers)
      verifiers = [] {
        return std::make_unique<FunctionVerifier>([](const std::string& r) { return FakeVerify(r, {}); });
      };
    server_ = std::make_unique<LeaderboardServer>(config, OpenSqliteStore((dir_ / "scores.db").string()), verifiers,
                                                  FakeRecordHash, [this] { return now_.load(); });
    // Bind runs here and not on the serving thread, so port_ is set before a test can ask for a
    // client.
    port_ = server_->Bind();
    serving_ = std::thread([this] { server_->Serve(); });
  }
  // The order matters: Stop lets Serve return so that join can end, the server is destroyed only
  // once no thread is inside it, and the folder with its database goes last. With no server
  // started it does nothing.
  void StopServer() {
    if (!server_) return;
    server_->Stop();
    serving_.join();
    server_.reset();
    std::filesystem::remove_all(dir_);
  }
  Http Client() { return Http(port_); }

  std::filesystem::path dir_;
  std::unique_ptr<LeaderboardServer> server_;
  std::thread serving_;
  int port_ = 0;
  // Atomic because the test moves it while the server's threads may be reading it.
  std::atomic<std::int64_t> now_{kNow};
};

TEST_F(HttpApiTest, AcceptsListsAndAnswersAResubmissionAlike) {
  StartServer({});
  Http http = Client();
  const std::string record = "fake-record score=120 length=9 frames=3000";
  Answer a = http.Submit("install-ann-1", "Ann", record);
  EXPECT_EQ(a.status, 201);
  EXPECT_EQ(a.body, (json{{"accepted", true}, {"rank", 1}}));
  a = http.Submit("install-ann-1", "Ann", record);
  EXPECT_EQ(a.status, 200) << "the same record again is the same game";
  EXPECT_EQ(a.body, (json{{"accepted", true}, {"rank", 1}}));
  // Bo plays a minute later; 80 points stand behind Ann's 120, hence rank 2.
  now_ += 60;
  EXPECT_EQ(http.Submit("install-bo-22", "Bo", "fake-record score=80 length=6").body["rank"], 2);

  a = http.Get("/v1/top?period=all&n=10");
  ASSERT_EQ(a.status, 200);
  ASSERT_EQ(a.body.size(), 2u);
  // The date is that of Ann's submission, 08:00:00, although the clock already stands at 08:01:00.
  EXPECT_EQ(a.body[0],
            (json{{"rank", 1}, {"name", "Ann"}, {"score", 120}, {"length", 9}, {"date", "2027-01-15T08:00:00Z"}}));
  EXPECT_EQ(a.body[1]["name"], "Bo");
  EXPECT_EQ(http.Get("/v1/top").body.size(), 2u) << "all periods and ten rows by default";
  // Two days on, neither game belongs to the day any more, while the week still has one to list,
  // and n=1 holds the answer to a single row.
  now_ += 2 * 86400;
  EXPECT_EQ(http.Get("/v1/top?period=day").body.size(), 0u);
  EXPECT_EQ(http.Get("/v1/top?period=week&n=1").body.size(), 1u);

  a = http.Get("/v1/player/install-bo-22");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, (json{{"best", 80}, {"rank", 2}}));
  EXPECT_EQ(http.Get("/v1/player/install-nobody").status, 404);
  EXPECT_EQ(http.Get("/v1/health").body["ok"], true);
}

// A submission that can't be read as one gets 400; a record that reads well but fails its
// verification gets 422. Both kinds must say accepted: false and give a reason.
TEST_F(HttpApiTest, RefusesWhatIsNotAGoodSubmission) {
  StartServer({});
  Http http = Client();
  const auto body = [](const std::string& install, const std::string& name, const std::string& record) {
    return json{{"install", install}, {"name", name}, {"record", record}}.dump();
  };
  const std::string good = "fake-record score=1";
  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  const Case cases[] = {
      {"not JSON", "{\"install\":", 400},
      {"not an object", "[1,2]", 400},
      {"no record", json{{"install", "install-1"}, {"name", "A"}}.dump(), 400},
      {"a number for a name", json{{"install", "install-1"}, {"name", 5}, {"record", good}}.dump(), 400},
      {"a bad install id", body("x", "A", good), 400},
      {"a control character", body("install-1", "A\x1b[31m", good), 400},
      {"a zero-width space", body("install-1", "A\xe2\x80\x8b", good), 400},
      {"a long name", body("install-1", std::string(17, 'a'), good), 400},
      {"no record at all", body("install-1", "A", "garbage"), 400},
      {"a refused replay", body("install-1", "A", "fake-record refuse=forged"), 422},
      {"a record past the frame cap", body("install-1", "A", "fake-record frames=999999999"), 422},
  };
  for (const Case& c : cases) {
    const Answer a = http.Post("/v1/games", c.body);
    EXPECT_EQ(a.status, c.status) << c.what;
    EXPECT_EQ(a.body["accepted"], false) << c.what;
    EXPECT_TRUE(a.body["reason"].is_string() && !a.body["reason"].get<std::string>().empty()) << c.what;
  }
  // 0 and 101 lie just outside the accepted range of 1 to 100, and 5x shows that a number with
  // something after it is refused, not cut to 5.
  for (const char* query : {"period=month", "n=0", "n=101", "n=abc", "n=5x"})
    EXPECT_EQ(http.Get(std::string("/v1/top?") + query).status, 400) << query;
  EXPECT_EQ(http.Get("/v1/top").body.size(), 0u) << "nothing refused was stored";
}

// The limit is 65,536 bytes. Padding of 71,680 goes over it; 61,440 leaves room for the rest of
// the record and the JSON around it, which count as body too.
TEST_F(HttpApiTest, RefusesABodyOverTheLimit) {
  ServerConfig config;
  config.maxBodyBytes = 64 * 1024;
  StartServer(config);
  Http http = Client();
  const Answer a = http.Submit("install-1", "A", "fake-record score=1 " + std::string(70 * 1024, 'x'));
  EXPECT_EQ(a.status, 413);
  EXPECT_EQ(a.body["accepted"], false);
  EXPECT_EQ(http.Submit("install-1", "A", "fake-record score=1 " + std::string(60 * 1024, 'x')).status, 201);
}

// Every request comes from the loopback address, so all installs draw on one address allowance of
// four. The records differ in n, so none is a resubmission.
TEST_F(HttpApiTest, LimitsTheRatePerInstallAndPerAddress) {
  ServerConfig config;
  config.installPerMinute = 1;
  config.installBurst = 2;
  config.addressPerMinute = 1;
  config.addressBurst = 4;
  StartServer(config);
  Http http = Client();
  EXPECT_EQ(http.Submit("install-1", "A", "fake-record n=1").status, 201);
  EXPECT_EQ(http.Submit("install-1", "A", "fake-record n=2").status, 201);
  Answer a = http.Submit("install-1", "A", "fake-record n=3");
  EXPECT_EQ(a.status, 429);
  // At one a minute, a spent allowance needs 60 seconds to give the next submission.
  EXPECT_EQ(a.header("Retry-After"), "60");
  EXPECT_EQ(http.Submit("install-2", "B", "fake-record n=4").status, 201) << "another install has its own";
  // The refused third try counted against the address as well: three from install-1 and one from
  // install-2 make four. Install-3 has its own allowance untouched and is still refused.
  a = http.Submit("install-3", "C", "fake-record n=5");
  EXPECT_EQ(a.status, 429) << "the address has spent its four";
  EXPECT_FALSE(a.header("Retry-After").empty());
}

// Holds every replay until the test opens it, so the queue can be filled.
class HeldVerifier : public RecordVerifier {
 public:
  HeldVerifier(std::shared_future<void> gate, std::atomic<int>& entered) : gate_(std::move(gate)), entered_(entered) {}
  // Counts itself in before waiting, so a count above 0 tells the test that a worker is now held.
  Verdict Verify(const std::string& record) override {
    ++entered_;
    gate_.wait();
    return FakeVerify(record, {});
  }

 private:
  // A shared future, so that each verifier can wait on the same gate; once it is open, later
  // replays pass straight through.
  std::shared_future<void> gate_;
  std::atomic<int>& entered_;
};

// One worker and one queue place: the first submission holds the worker, the second fills the
// queue, the third finds no room. The checks before the gate opens are EXPECTs, since an early
// return would leave the std::async futures waiting in their destructors for a gate that stays
// shut.
TEST_F(HttpApiTest, AFullQueueAnswers503WithRetryAfter) {
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::atomic<int> entered{0};
  ServerConfig config;
  config.workers = 1;
  config.queueCapacity = 1;
  StartServer(config, [&] { return std::make_unique<HeldVerifier>(gate, entered); });
  // Sent from another thread because the answer comes only after the replay, which the gate holds.
  auto first = std::async(std::launch::async, [&] { return Client().Submit("install-1", "A", "fake-record n=1"); });
  while (entered.load() == 0) std::this_thread::yield();
  // Sent only after the worker has taken the first; earlier, the two could compete for the single
  // queue place and one would get 503.
  auto second = std::async(std::launch::async, [&] { return Client().Submit("install-2", "B", "fake-record n=2"); });
  while (server_->queuedReplays() == 0) std::this_thread::yield();
  Http http = Client();
  const Answer busy = http.Submit("install-3", "C", "fake-record n=3");
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.header("Retry-After"), "1");
  EXPECT_EQ(busy.body["accepted"], false);
  EXPECT_EQ(http.Get("/v1/top").status, 200) << "reads go on while replays wait";
  open.set_value();
  EXPECT_EQ(first.get().status, 201);
  EXPECT_EQ(second.get().status, 201);
  // 201 and not 200: the attempt answered with 503 left nothing stored, so the same record counts
  // as new.
  EXPECT_EQ(http.Submit("install-3", "C", "fake-record n=3").status, 201);
}

TEST_F(HttpApiTest, CorsOnlyForTheWebBuildsOrigin) {
  ServerConfig config;
  config.corsOrigin = "https://play.snake.test";
  StartServer(config);
  Http http = Client();
  Answer a = http.Get("/v1/top", {{"Origin", "https://play.snake.test"}});
  EXPECT_EQ(a.header("Access-Control-Allow-Origin"), "https://play.snake.test");
  a = http.Get("/v1/top", {{"Origin", "https://elsewhere.test"}});
  EXPECT_EQ(a.header("Access-Control-Allow-Origin"), "");
  EXPECT_EQ(http.Get("/v1/top").header("Access-Control-Allow-Origin"), "");

  // A plain httplib client sends the OPTIONS request a browser makes before a cross-origin POST.
  // Its result is empty when no response came, so it is checked before use.
  httplib::Client raw("127.0.0.1", port_);
  auto pre =
      raw.Options("/v1/games", {{"Origin", "https://play.snake.test"}, {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->status, 204);
  EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "https://play.snake.test");
  EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
  // Without these headers a browser does not let the other origin's page send its POST.
  pre = raw.Options("/v1/games", {{"Origin", "https://elsewhere.test"}});
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "");
  EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Methods"), "");
}

TEST_F(HttpApiTest, NoCorsWithoutAnOrigin) {
  StartServer({});
  // This config names no origin, so a request that brings one gets no header either.
  EXPECT_EQ(Client().Get("/v1/top", {{"Origin", "https://play.snake.test"}}).header("Access-Control-Allow-Origin"), "");
}

}  // namespace
}  // namespace sc::server
