// The local leaderboard on SQLite: what it answers, how it takes in the stored best, how
// it survives damaged and locked files, and that every write is a short transaction.
#include "platform/services/leaderboard.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/io/prefs_store.h"
#include "platform/core/world.h"
#include "services/sqlite_leaderboard.h"

namespace sc::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::sys_seconds;
using Mode = SqliteLeaderboard::Mode;

constexpr sys_seconds kDay{std::chrono::seconds(1'798'070'400)};  // 2026-12-24 00:00 UTC

SqliteLeaderboard::Options NoWait() {
  SqliteLeaderboard::Options o;
  o.busyTimeout = std::chrono::milliseconds(0);
  return o;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A second connection to the same file, as another copy of the game would hold.
class OtherConnection {
 public:
  explicit OtherConnection(const fs::path& file) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(raw);
  }
  int Exec(const std::string& sql) { return sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr); }

 private:
  std::unique_ptr<sqlite3, SqliteLeaderboard::DbCloser> db_;
};

class LeaderboardTest : public ::testing::Test {
 protected:
  LeaderboardTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "sc-board-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::temp_directory_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "data" / "leaderboard.db";
  }
  ~LeaderboardTest() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path Aside(const char* suffix = "") const { return fs::path(file_.native() + ".bad" + suffix); }

  // A database holding these games, closed again.
  void MakeBoard(const std::vector<std::int64_t>& scores) {
    SqliteLeaderboard board(file_, 0, NoWait());
    ASSERT_EQ(board.mode(), Mode::File);
    for (std::size_t i = 0; i < scores.size(); ++i)
      ASSERT_TRUE(board.RecordGame(scores[i], static_cast<int>(i) + 4, kDay + std::chrono::hours(i)));
  }

  fs::path dir_, file_;
};

std::optional<std::int64_t> Best(Leaderboard& board) {
  const auto entry = board.LocalUserScore();
  return entry ? std::optional(entry->score) : std::nullopt;
}

// ---- answers ------------------------------------------------------------------------

TEST_F(LeaderboardTest, AnswersTheBestAndNeverLessThanTheStoredBest) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::int64_t>> existing;  // none: no file yet
    std::int64_t storedBest;
    std::optional<std::int64_t> answer;
    bool tookIn;  // the answer is the stored best, with no game behind it
  };
  const Case cases[] = {
      {"first launch: no file, no best", std::nullopt, 0, std::nullopt, false},
      {"new database takes in the stored best", std::nullopt, 500, 500, true},
      {"empty database, no best", std::vector<std::int64_t>{}, 0, std::nullopt, false},
      {"empty database takes in the stored best", std::vector<std::int64_t>{}, 70, 70, true},
      {"database above the stored best", std::vector<std::int64_t>{120, 800, 300}, 500, 800, false},
      {"database equal to the stored best", std::vector<std::int64_t>{500}, 500, 500, false},
      {"database below the stored best (games missed)", std::vector<std::int64_t>{120, 300}, 500, 500, true},
      {"a negative stored best is no best", std::nullopt, -5, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file_.parent_path());
    if (c.existing) MakeBoard(*c.existing);
    SqliteLeaderboard board(file_, c.storedBest, NoWait());
    EXPECT_EQ(board.mode(), Mode::File);
    EXPECT_TRUE(fs::exists(file_));
    const auto entry = board.LocalUserScore();
    ASSERT_EQ(entry.has_value(), c.answer.has_value());
    if (!entry) continue;
    EXPECT_EQ(entry->score, *c.answer);
    EXPECT_EQ(!entry->length && !entry->playedAt, c.tookIn);
  }
}

TEST_F(LeaderboardTest, TakesInTheStoredBestOnlyOnce) {
  { SqliteLeaderboard board(file_, 500, NoWait()); }
  { SqliteLeaderboard board(file_, 500, NoWait()); }
  SqliteLeaderboard board(file_, 500, NoWait());
  EXPECT_EQ(board.Top(10).size(), 1u);
}

TEST_F(LeaderboardTest, TopTenBestFirstAcrossRuns) {
  const std::vector<std::int64_t> scores = {40, 900, 15, 900, 300, 7, 61, 61, 1200, 2, 88, 5, 0};
  MakeBoard(scores);
  SqliteLeaderboard board(file_, 0, NoWait());
  const std::vector<LeaderboardEntry> top = board.Top(10);
  ASSERT_EQ(top.size(), 10u);
  // Best first; equal scores in the order they were reached (their lengths tell which).
  const std::vector<std::pair<std::int64_t, int>> expected = {{1200, 12}, {900, 5}, {900, 7}, {300, 8}, {88, 14},
                                                              {61, 10},   {61, 11}, {40, 4},  {15, 6},  {7, 9}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(top[i].score, expected[i].first);
    EXPECT_EQ(top[i].length, expected[i].second);
    ASSERT_TRUE(top[i].playedAt);
    EXPECT_EQ(*top[i].playedAt, kDay + std::chrono::hours(expected[i].second - 4));
  }
  EXPECT_EQ(LeaderboardDate(*top[0].playedAt), "2026-12-24");
  EXPECT_EQ(board.Top(100).size(), scores.size());
  EXPECT_TRUE(board.Top(0).empty());
  EXPECT_EQ(Best(board), 1200);
}

TEST_F(LeaderboardTest, PathBesideThePreferences) {
  EXPECT_EQ(SqliteLeaderboard::PathBeside("/home/p/.local/share/snake-climb/prefs.json"),
            fs::path("/home/p/.local/share/snake-climb/leaderboard.db"));
  EXPECT_EQ(SqliteLeaderboard::PathBeside("prefs.json"), fs::path("leaderboard.db"));
}

TEST_F(LeaderboardTest, ARelativePathIsAlwaysAFile) {
  // Names SQLite would otherwise read as a URI or as "no file".
  const char* names[] = {"file:board.db?mode=memory", ":memory:", "plain.db"};
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    { SqliteLeaderboard board(name, 500, NoWait()); }
    SqliteLeaderboard again(name, 0, NoWait());
    EXPECT_EQ(again.mode(), Mode::File);
    EXPECT_TRUE(fs::is_regular_file(dir_ / name));
    EXPECT_EQ(Best(again), 500);
  }
  fs::current_path(before);
}

// ---- damaged, foreign, locked and unusable files -------------------------------------

TEST_F(LeaderboardTest, ADamagedFileIsSetAsideAndAFreshOneTakesInTheBest) {
  struct Case {
    const char* name;
    void (*damage)(const fs::path& file);
  };
  const Case cases[] = {
      {"not SQLite at all",
       [](const fs::path& f) {
         WriteAll(f, std::string("{\"floats\": {\"BESTSCORE_NEW\": 9}}\n") + std::string(600, 'x'));
       }},
      {"header overwritten",
       [](const fs::path& f) {
         std::string bytes = ReadAll(f);
         for (std::size_t i = 0; i < 100; ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
         WriteAll(f, bytes);
       }},
      {"table pages overwritten",
       [](const fs::path& f) {
         std::string bytes = ReadAll(f);
         for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37);
         WriteAll(f, bytes);
       }},
      {"another program's database",
       [](const fs::path& f) {
         fs::remove(f);
         OtherConnection other(f);
         other.Exec("CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('keep me');");
       }},
      {"our marks, not our table",
       [](const fs::path& f) {
         fs::remove(f);
         OtherConnection other(f);
         other.Exec("CREATE TABLE games(x TEXT); PRAGMA application_id = 1399735148; PRAGMA user_version = 1;");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file_.parent_path());
    MakeBoard({});
    {
      OtherConnection other(file_);  // several pages of games, in one go
      ASSERT_EQ(other.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                           "INSERT INTO games(score, length, played_at, source) SELECT i, 4, 0, 'game' FROM n"),
                SQLITE_OK);
    }
    c.damage(file_);
    WriteAll(fs::path(file_.native() + "-journal"), "left by a cut-off write");
    const std::string damaged = ReadAll(file_);

    SqliteLeaderboard board(file_, 650, NoWait());
    EXPECT_EQ(board.mode(), Mode::File);
    EXPECT_EQ(ReadAll(Aside()), damaged) << "the damaged file is kept as it was";
    // The old journal (SQLite drops one it cannot use) never reaches the fresh file.
    EXPECT_FALSE(fs::exists(fs::path(file_.native() + "-journal")));
    EXPECT_EQ(Best(board), 650);
    EXPECT_TRUE(board.RecordGame(700, 9, kDay));
    EXPECT_EQ(Best(board), 700);
  }
}

TEST_F(LeaderboardTest, AnUnusablePathRunsInMemoryAndLeavesThePathAlone) {
  fs::create_directories(file_);  // a folder where the file should be
  SqliteLeaderboard board(file_, 500, NoWait());
  EXPECT_EQ(board.mode(), Mode::Memory);
  EXPECT_TRUE(fs::is_directory(file_));
  EXPECT_FALSE(fs::exists(Aside()));
  EXPECT_EQ(Best(board), 500);
  EXPECT_TRUE(board.RecordGame(900, 12, kDay));
  EXPECT_EQ(Best(board), 900);
}

TEST_F(LeaderboardTest, AFileLockedByAnotherCopyIsLeftToItAndThisRunUsesMemory) {
  MakeBoard({100, 200});
  const std::string before = ReadAll(file_);
  {
    OtherConnection other(file_);
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    SqliteLeaderboard board(file_, 500, NoWait());
    EXPECT_EQ(board.mode(), Mode::Memory);
    EXPECT_EQ(Best(board), 500);
    EXPECT_FALSE(fs::exists(Aside()));
    EXPECT_EQ(ReadAll(file_), before);
  }
  SqliteLeaderboard board(file_, 500, NoWait());
  EXPECT_EQ(board.mode(), Mode::File);
  EXPECT_EQ(board.Top(10).size(), 3u);  // 100, 200 and the stored best taken in now
}

// ---- writes are short transactions ---------------------------------------------------

TEST_F(LeaderboardTest, AFailedWriteLosesOnlyThatGameAndHoldsNoLock) {
  SqliteLeaderboard board(file_, 0, NoWait());
  ASSERT_TRUE(board.RecordGame(300, 6, kDay));
  ASSERT_TRUE(board.RecordGame(150, 5, kDay));

  struct Case {
    const char* name;
    std::int64_t score;
    std::int32_t length;
    bool heldByOther;  // another connection holds the write lock meanwhile
  };
  const Case cases[] = {
      {"refused row: negative score", -1, 4, false},
      {"refused row: negative length", 10, -4, false},
      {"the database is busy", 999, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OtherConnection other(file_);
    if (c.heldByOther) {
      ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    }
    EXPECT_FALSE(board.RecordGame(c.score, c.length, kDay));
    if (c.heldByOther) {
      ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
    }
    // Nothing of the failed game is left, and nothing is held: another copy can write now.
    EXPECT_EQ(board.Top(10).size(), 2u);
    EXPECT_EQ(Best(board), 300);
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
  }
  EXPECT_TRUE(board.RecordGame(400, 7, kDay));
  EXPECT_EQ(Best(board), 400);
}

TEST_F(LeaderboardTest, ReadsHoldNoLockBetweenCalls) {
  MakeBoard({5, 6, 7});
  SqliteLeaderboard board(file_, 0, NoWait());
  ASSERT_EQ(board.Top(2).size(), 2u);  // stopped before the last row
  ASSERT_TRUE(board.LocalUserScore());
  OtherConnection other(file_);
  EXPECT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
  EXPECT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
}

// ---- the answer comes on the frame thread ---------------------------------------------

class Requester : public ComponentOf<Requester> {};

TEST_F(LeaderboardTest, TheScoreEntryArrivesInTheNextFrameAndOnlyToALiveRequester) {
  WorldServices services;
  services.prefs = std::make_unique<MemoryPrefsStore>();
  services.external.Set(std::make_unique<SqliteLeaderboard>(file_, 350, NoWait()));
  World world(std::move(services));
  world.SetSceneBuilder(1, [](World& w) { w.CreateObject("menu").AddComponent<Requester>(); });
  world.LoadScene(1);
  world.Frame(1.0f / 60);

  std::vector<std::string> answers;
  auto note = [&](const std::string& name, const std::optional<LeaderboardEntry>& entry) {
    answers.push_back(name + "=" + (entry ? std::to_string(entry->score) : "missing"));
  };
  Leaderboard& board = world.external().leaderboard();
  board.LoadLocalUserScore(*world.FindObjectOfType<Requester>(), note);
  EXPECT_TRUE(answers.empty()) << "never inside the asking call";
  world.Frame(1.0f / 60);
  EXPECT_EQ(answers, std::vector<std::string>{"Best Score=350"});

  // Asked, and then the scene went: the answer goes with it.
  answers.clear();
  board.LoadLocalUserScore(*world.FindObjectOfType<Requester>(), note);
  world.LoadScene(1);
  world.Frame(1.0f / 60);
  world.Frame(1.0f / 60);
  EXPECT_TRUE(answers.empty());

  // Without a leaderboard every entry is missing.
  WorldServices bare;
  bare.prefs = std::make_unique<MemoryPrefsStore>();
  World plain(std::move(bare));
  auto& asker = plain.CreateObject("menu").AddComponent<Requester>();
  plain.Frame(1.0f / 60);
  plain.external().leaderboard().LoadLocalUserScore(asker, note);
  plain.Frame(1.0f / 60);
  EXPECT_EQ(answers, std::vector<std::string>{"none=missing"});
}

}  // namespace
}  // namespace sc::testing
