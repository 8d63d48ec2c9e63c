// The built server as an operator runs it: started on a free loopback port, under load, on
// PostgreSQL, and killed (-9) in the middle of submissions.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "server_fixture.h"

namespace sc::testing {
namespace {

// The test records, with rate limits out of the way of load from one address.
std::vector<std::string> ServerArgs(const std::string& db, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {
      "--db",      db,  "--host",         "127.0.0.1", "--port",         "0",     "--fake-verifier",
      "--workers", "8", "--install-rate", "100000",    "--address-rate", "100000"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::string Record(int i) { return "fake-record score=" + std::to_string(i) + " length=" + std::to_string(4 + i % 7); }
std::string Install(int i) { return "install-" + std::to_string(100000 + i); }

// Rows and distinct record hashes in a SQLite store.
std::pair<long long, long long> CountRows(const fs::path& db) {
  sqlite3* c = nullptr;
  sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(c, "SELECT COUNT(*), COUNT(DISTINCT record_hash) FROM games", -1, &s, nullptr);
  std::pair<long long, long long> counts{-1, -1};
  if (s && sqlite3_step(s) == SQLITE_ROW) counts = {sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)};
  sqlite3_finalize(s);
  sqlite3_close(c);
  return counts;
}

class ServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = TestFolder(); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ServerProcessTest, RefusesBadFlagsWithOneLine) {
  for (const char* args : {"--port 70000", "--workers 0", "--bogus", "--replay-in forks", "--port"}) {
    const int status = Shell(std::string(SERVER_BINARY) + " " + args + " 2>" + (dir_ / "err").string());
    EXPECT_EQ(status, 2) << args;
    EXPECT_NE(Slurp(dir_ / "err").find("snake-climb-server: "), std::string::npos) << args;
  }
  // A store that cannot be opened stops the start (exit 1), before anything listens.
  EXPECT_EQ(Shell(std::string(SERVER_BINARY) + " --port 0 --db " + (dir_ / "no/such/folder/x.db").string() +
                  " >/dev/null 2>&1"),
            1);
}

TEST_F(ServerProcessTest, StoresEachOfManyConcurrentSubmissionsOnce) {
  const fs::path db = dir_ / "scores.db", log = dir_ / "server.log";
  ServerProcess server(ServerArgs(db.string(), {"--queue", "400"}), log);
  const int port = server.WaitForPort();
  ASSERT_GT(port, 0) << Slurp(log);
  // 200 records, each sent twice at once: 400 requests on 200 threads.
  constexpr int kRecords = 200;
  std::mutex mutex;
  std::multiset<int> statuses;
  std::vector<std::thread> clients;
  for (int t = 0; t < kRecords; ++t) {
    clients.emplace_back([&, t] {
      Http http(port);
      for (int k = 0; k < 2; ++k) {
        const int i = (t + k * 101) % kRecords;  // every record by two threads
        const Answer a = http.Submit(Install(i), "P" + std::to_string(i), Record(i));
        std::lock_guard lock(mutex);
        statuses.insert(a.status);
      }
    });
  }
  for (std::thread& c : clients) c.join();
  EXPECT_EQ(statuses.count(201), std::size_t{kRecords}) << "each record is new once";
  EXPECT_EQ(statuses.count(200), std::size_t{kRecords}) << "and the same game the second time";
  EXPECT_EQ(CountRows(db), (std::pair<long long, long long>{kRecords, kRecords}));
  const Answer top = Http(port).Get("/v1/top?n=3");
  ASSERT_EQ(top.body.size(), 3u);
  EXPECT_EQ(top.body[0]["score"], kRecords - 1);
  // The log names installs by a hash's prefix, never by the id, and carries no name.
  const std::string text = Slurp(log);
  EXPECT_NE(text.find("accepted record"), std::string::npos);
  EXPECT_EQ(text.find(Install(7)), std::string::npos);
  EXPECT_EQ(text.find("install-1"), std::string::npos);
  EXPECT_EQ(text.find("P7"), std::string::npos);
  EXPECT_TRUE(WIFSIGNALED(server.Signal(SIGTERM)) == false) << "SIGTERM is a clean stop";
}

TEST_F(ServerProcessTest, KilledDuringSubmissionsLosesNoAcceptedGame) {
  const fs::path db = dir_ / "scores.db", log = dir_ / "server.log";
  constexpr int kClients = 8, kPerClient = 40;
  std::set<int> accepted;  // records answered 201 or 200 before the kill
  {
    ServerProcess server(ServerArgs(db.string()), log);
    const int port = server.WaitForPort();
    ASSERT_GT(port, 0) << Slurp(log);
    std::mutex mutex;
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        Http http(port);
        for (int k = 0; k < kPerClient; ++k) {
          const int i = c * kPerClient + k;
          const Answer a = http.Submit(Install(i), "P", Record(i));
          if (a.status == 0) return;  // the server has gone
          if (a.status == 201 || a.status == 200) {
            std::lock_guard lock(mutex);
            accepted.insert(i);
          }
          ++answered;
        }
      });
    }
    // Killed once a third of the games are in, with the rest on their way.
    while (answered.load() < kClients * kPerClient / 3) std::this_thread::yield();
    const int status = server.Signal(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status));
    for (std::thread& c : clients) c.join();
  }
  ASSERT_GE(accepted.size(), std::size_t{kClients * kPerClient / 3});
  ASSERT_LT(accepted.size(), std::size_t{kClients * kPerClient}) << "the kill came too late to test anything";

  // Restarted on the same file: every game answered as accepted is there, once.
  ServerProcess again(ServerArgs(db.string()), log);
  const int port = again.WaitForPort();
  ASSERT_GT(port, 0) << Slurp(log);
  const auto [rows, distinct] = CountRows(db);
  EXPECT_EQ(rows, distinct);
  EXPECT_GE(rows, static_cast<long long>(accepted.size()));
  Http http(port);
  for (const int i : accepted) EXPECT_EQ(http.Submit(Install(i), "P", Record(i)).status, 200) << "record " << i;
  // And the ones cut off can be sent again.
  for (int i = 0; i < kClients * kPerClient; ++i) {
    const int s = http.Submit(Install(i), "P", Record(i)).status;
    EXPECT_TRUE(s == 200 || s == 201) << i << ": " << s;
  }
  EXPECT_EQ(CountRows(db), (std::pair<long long, long long>{kClients * kPerClient, kClients * kPerClient}));
}

TEST_F(ServerProcessTest, StoresInPostgresqlAcrossRestarts) {
  TempPostgres pg;
  ASSERT_TRUE(pg.ok()) << pg.problem();
  const fs::path log = dir_ / "server.log";
  {
    ServerProcess server(ServerArgs(pg.uri()), log);
    const int port = server.WaitForPort();
    ASSERT_GT(port, 0) << Slurp(log);
    Http http(port);
    EXPECT_EQ(http.Submit(Install(1), "Ann", Record(50)).status, 201);
    EXPECT_EQ(http.Submit(Install(2), "Bo", Record(70)).status, 201);
    EXPECT_EQ(http.Submit(Install(1), "Ann", Record(50)).status, 200);
    server.Signal(SIGTERM);
  }
  // A second server against the same database (as a second verifier would be).
  ServerProcess server(ServerArgs(pg.uri()), log);
  const int port = server.WaitForPort();
  ASSERT_GT(port, 0) << Slurp(log);
  Http http(port);
  const Answer top = http.Get("/v1/top?period=all");
  ASSERT_EQ(top.body.size(), 2u) << top.body.dump();
  EXPECT_EQ(top.body[0]["name"], "Bo");
  EXPECT_EQ(top.body[1]["rank"], 2);
  EXPECT_EQ(http.Get("/v1/player/" + Install(1)).body, (nlohmann::json{{"best", 50}, {"rank", 2}}));
  EXPECT_EQ(http.Submit(Install(2), "Bo", Record(70)).status, 200) << "the unique hash holds across servers";
}

}  // namespace
}  // namespace sc::testing
