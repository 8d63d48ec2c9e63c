// Records on their way to a world leaderboard: a first-version database keeps its games
// and gains the records table; each game's record lands beside its row; the sender marks
// what the server answered, waits as the server asks when it is busy or away, and sends
// nothing twice once it has an answer. And the player's name is checked.
#include "services/record_outbox.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/sha256.h"
#include "services/http_client.h"
#include "services/player_identity.h"
#include "services/record_uploader.h"
#include "services/sqlite_leaderboard.h"

namespace sc {
namespace {

namespace fs = std::filesystem;
constexpr std::chrono::sys_seconds kDay{std::chrono::seconds(1'798'070'400)};

class Sql {
 public:
  explicit Sql(const fs::path& file) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(raw);
  }
  int Exec(const std::string& sql) { return sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr); }
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return {"?"};
    while (sqlite3_step(raw) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
      out.emplace_back(t ? t : "NULL");
    }
    sqlite3_finalize(raw);
    return out;
  }

 private:
  std::unique_ptr<sqlite3, SqliteLeaderboard::DbCloser> db_;
};

class RecordOutboxTest : public ::testing::Test {
 protected:
  RecordOutboxTest() {
    dir_ = fs::temp_directory_path() / ("sc-outbox-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "leaderboard.db";
  }
  ~RecordOutboxTest() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A database with these games, each with a record named after its score.
  void Board(const std::vector<int>& scores) {
    SqliteLeaderboard::Options o;
    o.busyTimeout = o.writeBusyTimeout = std::chrono::milliseconds(0);
    SqliteLeaderboard board(file_, 0, o);
    for (int s : scores) ASSERT_TRUE(board.RecordGame(s, 4, kDay, "record of " + std::to_string(s)));
  }
  fs::path dir_, file_;
};

TEST_F(RecordOutboxTest, AFirstVersionDatabaseKeepsItsGamesAndGainsRecords) {
  ASSERT_EQ(Sql(file_).Exec("CREATE TABLE games(id INTEGER PRIMARY KEY, score INTEGER NOT NULL CHECK(score >= 0),"
                            " length INTEGER CHECK(length BETWEEN 0 AND 2147483647), played_at INTEGER,"
                            " source TEXT NOT NULL CHECK(source IN ('game', 'prefs'))) STRICT;"
                            " CREATE INDEX games_by_score ON games(score DESC, id);"
                            " PRAGMA application_id = 1399735148; PRAGMA user_version = 1;"
                            " INSERT INTO games(score, length, played_at, source) VALUES(300, 5, 0, 'game'),"
                            " (120, NULL, NULL, 'prefs');"),
            SQLITE_OK);
  Board({50});
  Sql sql(file_);
  EXPECT_EQ(sql.Column("PRAGMA user_version"), std::vector<std::string>{"2"});
  EXPECT_EQ(sql.Column("SELECT score FROM games ORDER BY id"), (std::vector<std::string>{"300", "120", "50"}));
  // Only the new game has a record, beside its row, waiting to be sent.
  EXPECT_EQ(
      sql.Column("SELECT g.score || ' ' || r.state || ' ' || r.record FROM records r JOIN games g ON g.id = r.game"),
      std::vector<std::string>{"50 queued record of 50"});
  EXPECT_EQ(sql.Column("SELECT hash FROM records"), std::vector<std::string>{Sha256Hex("record of 50")});
  // A game without a record (no recorder in the run) has its row alone.
  {
    SqliteLeaderboard board(file_, 0);
    board.RecordGame(10, 4, kDay);
  }
  EXPECT_EQ(Sql(file_).Column("SELECT count(*) FROM records"), std::vector<std::string>{"1"});
}

// A server that answers from a list and keeps what it was sent.
class ScriptedServer final : public HttpClient {
 public:
  explicit ScriptedServer(std::deque<HttpResponse>& answers, std::vector<std::string>& bodies)
      : answers_(answers), bodies_(bodies) {}
  HttpResponse PostJson(const std::string& path, const std::string& body) override {
    EXPECT_EQ(path, "/v1/games");
    bodies_.push_back(body);
    if (answers_.empty()) return HttpResponse{.status = 0, .body = {}, .retryAfter = {}, .error = "offline"};
    HttpResponse r = answers_.front();
    answers_.pop_front();
    return r;
  }
  HttpResponse Get(const std::string&) override { return {}; }

 private:
  std::deque<HttpResponse>& answers_;
  std::vector<std::string>& bodies_;
};

TEST_F(RecordOutboxTest, TheSenderMarksAnswersAndWaitsAsTheServerAsks) {
  Board({10, 20, 30});
  std::deque<HttpResponse> answers;
  std::vector<std::string> bodies;
  std::int64_t now = 1000;
  RecordUploader::Options o;
  o.install = "0123456789abcdef0123456789abcdef";
  o.name = "Ada";
  o.thread = false;
  o.now = [&now] { return now; };
  RecordUploader uploader(file_, std::make_unique<ScriptedServer>(answers, bodies), o);
  RecordOutbox outbox(file_);
  const auto state = [&] { return Sql(file_).Column("SELECT state || ' ' || tries FROM records ORDER BY game"); };

  // Busy: nothing more is sent until the server's Retry-After has passed.
  answers = {{.status = 503, .body = "", .retryAfter = 30, .error = ""}};
  EXPECT_EQ(uploader.SendDue(), 0);
  EXPECT_EQ(bodies.size(), 1u);
  EXPECT_EQ(outbox.NextTryAt(), std::optional<std::int64_t>(0));  // the other two were never tried
  now += 10;
  answers = {{.status = 200, .body = R"({"accepted":true,"rank":3})", .retryAfter = {}, .error = ""},
             {.status = 400, .body = R"({"accepted":false,"reason":"score"})", .retryAfter = {}, .error = ""}};
  EXPECT_EQ(uploader.SendDue(), 2);  // the two not yet tried; the busy one waits
  EXPECT_EQ(state(), (std::vector<std::string>{"queued 1", "sent 0", "refused 0"}));
  // Offline: the backoff doubles from 5 s.
  now += 20;
  EXPECT_EQ(uploader.SendDue(), 0);
  EXPECT_EQ(outbox.NextTryAt(), std::optional<std::int64_t>(now + 10));
  now += 10;
  answers = {{.status = 201, .body = R"({"accepted":true,"rank":1})", .retryAfter = {}, .error = ""}};
  EXPECT_EQ(uploader.SendDue(), 1);
  EXPECT_EQ(state(), (std::vector<std::string>{"sent 2", "sent 0", "refused 0"}));
  // Answered records are never sent again.
  const std::size_t sent = bodies.size();
  now += 100000;
  EXPECT_EQ(uploader.SendDue(), 0);
  EXPECT_EQ(bodies.size(), sent);
  EXPECT_EQ(outbox.Waiting(), 0);
  // What the server got: the install, the name and the record as kept.
  const nlohmann::json body = nlohmann::json::parse(bodies.front());
  EXPECT_EQ(body["install"], o.install);
  EXPECT_EQ(body["name"], "Ada");
  EXPECT_EQ(body["record"], "record of 10");
}

TEST(PlayerNameTest, NamesAreShortVisibleText) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"Ada", true},
      {"Zoë 2", true},
      {"sixteen chars ok", true},
      {"seventeen chars!!", false},
      {"", false},
      {" lead", false},
      {"trail ", false},
      {"tab\there", false},
      {"zero\xe2\x80\x8bwidth", false},  // U+200B
      {"rtl\xe2\x80\xaemark", false},    // U+202E
      {"bad\xff utf", false},
      {"\xc0\xaf", false},  // an overlong '/'
      {"日本語の名前", true},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayerNameProblem(c.name).empty(), c.ok) << c.name;
}

TEST_F(RecordOutboxTest, TheIdentityIsMadeOnceAndKept) {
  const fs::path file = dir_ / "player.json";
  const PlayerIdentity first = LoadOrMakeIdentity(file, std::nullopt);
  EXPECT_EQ(first.install.size(), 32u);
  EXPECT_TRUE(PlayerNameProblem(first.name).empty()) << first.name;
  const PlayerIdentity named = LoadOrMakeIdentity(file, std::string("Ada"));
  EXPECT_EQ(named.install, first.install);
  EXPECT_EQ(LoadOrMakeIdentity(file, std::nullopt).name, "Ada");
  EXPECT_THROW(LoadOrMakeIdentity(file, std::string("a\nb")), std::invalid_argument);
}

}  // namespace
}  // namespace sc
