// The local leaderboard on SQLite: what it answers, how it takes in the stored best, how
// it survives damaged and locked files, and that its writes (on its own thread) are short
// transactions that keep every game, once.
#include "platform/services/leaderboard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "services/sqlite_leaderboard.h"

namespace sc::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::sys_seconds;
using Mode = SqliteLeaderboard::Mode;

// A fixed base time keeps the expected dates the same on every run. MakeBoard places game i at i
// hours after it.
constexpr sys_seconds kDay{std::chrono::seconds(1'798'070'400)};  // 2026-12-24 00:00 UTC

SqliteLeaderboard::Options NoWait() {
  SqliteLeaderboard::Options o;
  o.busyTimeout = std::chrono::milliseconds(0);
  o.writeBusyTimeout = std::chrono::milliseconds(0);
  return o;
}

std::string ReadAll(const fs::path& file) {
  // Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an
  // empty string.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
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
  // The first column of every row the query gives.
  std::vector<std::int64_t> Column(const std::string& sql) {
    std::vector<std::int64_t> values;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return {-1};
    std::unique_ptr<sqlite3_stmt, SqliteLeaderboard::StatementFinalizer> statement(raw);
    while (sqlite3_step(raw) == SQLITE_ROW) values.push_back(sqlite3_column_int64(raw, 0));
    return values;
  }
  // The file's scores in the order they were written.
  std::vector<std::int64_t> Scores() { return Column("SELECT score FROM games ORDER BY id"); }

 private:
  std::unique_ptr<sqlite3, SqliteLeaderboard::DbCloser> db_;
};

// Each test gets its own folder, builds a database file in it, closes it and opens a board on the
// result, so what is checked has been through the disk. Damage and locks come from plain file
// writes and from a second connection. The board's mode tells whether it took the file or fell
// back to memory.
class LeaderboardTest : public ::testing::Test {
 protected:
  LeaderboardTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep test processes running side by side out of each
    // other's folders. Slashes, which parameterised test names contain, would otherwise create
    // subfolders.
    std::string name = "sc-board-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::temp_directory_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The "data" folder is not created here, so the board has to make it when it first opens the
    // file.
    file_ = dir_ / "data" / "leaderboard.db";
  }
  ~LeaderboardTest() override {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    fs::remove_all(dir_, ec);
  }
  // The suffix is added to the whole name rather than replacing the extension: leaderboard.db
  // becomes leaderboard.db.bad.
  fs::path Aside(const char* suffix = "") const { return fs::path(file_.native() + ".bad" + suffix); }

  // A database holding these games, closed again.
  void MakeBoard(const std::vector<std::int64_t>& scores) {
    // A stored best of 0 adds no entry of its own, so the file holds exactly the listed games. The
    // board closes when this function returns.
    SqliteLeaderboard board(file_, 0, NoWait());
    ASSERT_EQ(board.mode(), Mode::File);
    // Game i gets length i + 4, so a length read back later identifies the game and its time, even
    // among equal scores.
    for (std::size_t i = 0; i < scores.size(); ++i)
      ASSERT_TRUE(board.RecordGame(scores[i], static_cast<int>(i) + 4, kDay + std::chrono::hours(i)));
  }

  fs::path dir_, file_;
};

std::optional<std::int64_t> Best(Leaderboard& board) {
  const auto entry = board.LocalUserScore();
  return entry ? std::optional(entry->score) : std::nullopt;
}
std::vector<std::int64_t> TopScores(Leaderboard& board, int count = 1000) {
  std::vector<std::int64_t> scores;
  for (const LeaderboardEntry& e : board.Top(count)) scores.push_back(e.score);
  return scores;
}
using Scores = std::vector<std::int64_t>;

// ---- answers ------------------------------------------------------------------------

TEST_F(LeaderboardTest, AnswersTheBestAndNeverLessThanTheStoredBest) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::int64_t>> existing;  // none: no file yet
    std::int64_t storedBest;
    std::optional<std::int64_t> answer;
    bool tookIn;  // the answer is the stored best, with no game behind it
  };
  // The answer is the larger of the database's best and a positive stored best. With 120 and 300
  // on file, a stored 500 is taken in; with 500 on file, the tie leaves the real game as the
  // answer.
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
    // Removing the folder gives each case a clean start. A case without a list then has no file,
    // while an empty list makes a valid database with no games.
    fs::remove_all(file_.parent_path());
    if (c.existing) MakeBoard(*c.existing);
    SqliteLeaderboard board(file_, c.storedBest, NoWait());
    EXPECT_EQ(board.mode(), Mode::File);
    EXPECT_TRUE(fs::exists(file_));
    const auto entry = board.LocalUserScore();
    ASSERT_EQ(entry.has_value(), c.answer.has_value());
    if (!entry) continue;
    EXPECT_EQ(entry->score, *c.answer);
    // An entry taken in from the prefs has neither a length nor a time, which is how it is told
    // from a played game.
    EXPECT_EQ(!entry->length && !entry->playedAt, c.tookIn);
  }
}

TEST_F(LeaderboardTest, TakesInTheStoredBestOnlyOnce) {
  { SqliteLeaderboard board(file_, 500, NoWait()); }
  { SqliteLeaderboard board(file_, 500, NoWait()); }
  SqliteLeaderboard board(file_, 500, NoWait());
  // The first opening adds 500. The later ones find a best that is not below it and add nothing,
  // so there is one entry and not three.
  EXPECT_EQ(board.Top(10).size(), 1u);
}

TEST_F(LeaderboardTest, TopTenBestFirstAcrossRuns) {
  // Thirteen games, so 5, 2 and 0 fall outside the top ten. The pairs of 900 and 61 test the order
  // of equal scores.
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
    // The time is worked back from the length: 1200 has length 12, so it was game 8, played eight
    // hours after kDay and still on the same date.
    EXPECT_EQ(*top[i].playedAt, kDay + std::chrono::hours(expected[i].second - 4));
  }
  EXPECT_EQ(LeaderboardDate(*top[0].playedAt), "2026-12-24");
  EXPECT_EQ(board.Top(100).size(), scores.size());
  EXPECT_TRUE(board.Top(0).empty());
  EXPECT_EQ(Best(board), 1200);
}

// Without a writer thread (the browser build) each game is in the file when RecordGame
// returns, and the next run answers it.
TEST_F(LeaderboardTest, OnTheFrameThreadEachGameIsWrittenAtOnce) {
  SqliteLeaderboard::Options options = NoWait();
  options.writeOnFrameThread = true;
  {
    SqliteLeaderboard board(file_, 0, options);
    ASSERT_EQ(board.mode(), Mode::File);
    ASSERT_TRUE(board.RecordGame(70, 9, kDay));
    EXPECT_EQ(OtherConnection(file_).Scores(), Scores({70}));
    ASSERT_TRUE(board.RecordGame(20, 5, kDay));
    EXPECT_EQ(OtherConnection(file_).Scores(), Scores({70, 20}));
    EXPECT_EQ(TopScores(board), Scores({70, 20}));
  }
  SqliteLeaderboard again(file_, 0, options);
  EXPECT_EQ(TopScores(again), Scores({70, 20}));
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
  // Relative names resolve against the working directory, which belongs to the whole process, so
  // it is put back at the end.
  fs::current_path(dir_);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    { SqliteLeaderboard board(name, 500, NoWait()); }
    // Opened with no stored best, so the 500 can come only from what the first board left on disk.
    // A memory database would have lost it.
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
      // The quick check passes this one; answers read through the index showed stale scores.
      {"index disagrees with its table",
       [](const fs::path& f) {
         std::int64_t root = 0;
         {
           OtherConnection other(f);
           root = other.Column("SELECT rootpage FROM sqlite_schema WHERE name = 'games_by_score'").at(0);
           other.Exec("PRAGMA writable_schema = ON; DELETE FROM sqlite_schema WHERE name = 'games_by_score'");
         }
         {
           OtherConnection other(f);  // the table changes while nothing keeps the index
           other.Exec("UPDATE games SET score = score + 5000 WHERE id % 7 = 0");
         }
         OtherConnection other(f);
         other.Exec(
             "PRAGMA writable_schema = ON; INSERT INTO sqlite_schema VALUES('index', 'games_by_score', 'games', " +
             std::to_string(root) + ", 'CREATE INDEX games_by_score ON games(score DESC, id)')");
       }},
      // Exactly one of the two marks wrong: another program's file, or another layout of ours.
      {"our application id, another schema version",
       [](const fs::path& f) { OtherConnection(f).Exec("PRAGMA user_version = 3"); }},
      {"another application id, our schema version",
       [](const fs::path& f) { OtherConnection(f).Exec("PRAGMA application_id = 1"); }},
      {"another program's empty database, marked as its own",
       [](const fs::path& f) {
         fs::remove(f);
         OtherConnection(f).Exec("PRAGMA application_id = 7");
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
    board.Flush();
    EXPECT_EQ(OtherConnection(file_).Scores(), (Scores{650, 700}));
  }
}

// Through a link, the damaged file is its target: that is set aside, and the link stays and
// leads to the fresh file.
TEST_F(LeaderboardTest, ADamagedLinkedFileIsSetAsideAtItsTargetAndTheLinkStays) {
  struct Case {
    const char* name;
    bool relative;
  };
  const Case cases[] = {{"relative link", true}, {"absolute link", false}};
  const fs::path target = dir_ / "real" / "saved.db";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file_.parent_path());
    fs::remove_all(target.parent_path());
    fs::create_directories(file_.parent_path());
    fs::create_directories(target.parent_path());
    WriteAll(target, std::string(4096, 'x'));
    WriteAll(fs::path(target.native() + "-journal"), "left by a cut-off write");
    fs::create_symlink(c.relative ? fs::path("..") / "real" / "saved.db" : target, file_);
    {
      SqliteLeaderboard board(file_, 650, NoWait());
      EXPECT_EQ(board.mode(), Mode::File);
      EXPECT_TRUE(board.RecordGame(700, 9, kDay));
    }
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_FALSE(fs::exists(Aside()));
    EXPECT_EQ(ReadAll(target.native() + ".bad"), std::string(4096, 'x'));
    EXPECT_FALSE(fs::exists(target.native() + "-journal"));
    EXPECT_EQ(OtherConnection(target).Scores(), (Scores{650, 700}));
  }
}

// A table under our marks that promises less than ours (made or edited by something else)
// may hold rows a game never writes. They never reach an answer (a text score once sorted
// above every number and came out as 0, lowering the stored best); the file and its valid
// games are kept, with one warning.
TEST_F(LeaderboardTest, RowsWithValuesAGameNeverWritesAreLeftOut) {
  struct Case {
    const char* name;
    const char* row;  // score, length, played_at, source
  };
  const Case cases[] = {
      {"text score", "'top', 5, 0, 'game'"},
      {"negative score", "-13050, 5, 0, 'game'"},
      {"fractional score", "950.5, 5, 0, 'game'"},
      {"no score", "NULL, 5, 0, 'game'"},
      {"blob score", "x'03e8', 5, 0, 'game'"},
      {"text length", "990, 'long', 0, 'game'"},
      {"negative length", "990, -3, 0, 'game'"},
      {"length beyond 32 bits", "990, 3000000000, 0, 'game'"},
      {"text date", "990, 5, 'yesterday', 'game'"},
      {"another source", "990, 5, 0, 'cheat'"},
      {"no source", "990, 5, 0, NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file_.parent_path());
    fs::create_directories(file_.parent_path());
    ASSERT_EQ(OtherConnection(file_).Exec(
                  "CREATE TABLE games(id INTEGER PRIMARY KEY, score INTEGER, length INTEGER, played_at INTEGER,"
                  " source TEXT); CREATE INDEX games_by_score ON games(score DESC, id);"
                  " PRAGMA application_id = 1399735148; PRAGMA user_version = 1;"
                  " INSERT INTO games(score, length, played_at, source) VALUES(300, 5, 0, 'game'), (200, 4, 0, 'game');"
                  " INSERT INTO games(score, length, played_at, source) VALUES(" +
                  std::string(c.row) + ")"),
              SQLITE_OK);
    ::testing::internal::CaptureStderr();
    Scores top;
    {
      SqliteLeaderboard board(file_, 777, NoWait());
      EXPECT_EQ(board.mode(), Mode::File);
      top = TopScores(board);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(top, (Scores{777, 300, 200}));  // the stored best is taken in: no valid game reaches it
    EXPECT_EQ(Occurrences(err, "values this game never writes"), 1u) << err;
    EXPECT_FALSE(fs::exists(Aside()));
    EXPECT_EQ(OtherConnection(file_).Column("SELECT count(*) FROM games"), (Scores{4}));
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
  board.Flush();  // nothing to wait for
}

// A file busy at start is left to its holder. The run's games are answered at once from
// memory and go to the file once it is free (tried at each game over and at the exit),
// each once; the file's own games then join the answers.
TEST_F(LeaderboardTest, AFileBusyAtStartGetsTheRunsGamesOnceItIsFree) {
  enum class Freed { BeforeTheNextGame, BeforeTheExit, Never };
  struct Case {
    const char* name;
    Freed freed;
    Scores fileAfter;
  };
  const Case cases[] = {
      {"freed before the next game over", Freed::BeforeTheNextGame, {100, 200, 500, 900, 950}},
      {"freed before the exit", Freed::BeforeTheExit, {100, 200, 500, 900, 950}},
      {"never freed: the games are lost, with a warning", Freed::Never, {100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file_.parent_path());
    MakeBoard({100, 200});
    auto other = std::make_unique<OtherConnection>(file_);
    ASSERT_EQ(other->Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    const std::string before = ReadAll(file_);
    ::testing::internal::CaptureStderr();
    {
      SqliteLeaderboard board(file_, 500, NoWait());
      EXPECT_EQ(board.mode(), Mode::Waiting);
      EXPECT_EQ(Best(board), 500);
      EXPECT_TRUE(board.RecordGame(900, 9, kDay));
      board.Flush();  // tried: still busy
      EXPECT_EQ(board.mode(), Mode::Waiting);
      EXPECT_EQ(TopScores(board), (Scores{900, 500}));
      EXPECT_EQ(ReadAll(file_), before);
      EXPECT_FALSE(fs::exists(Aside()));

      if (c.freed == Freed::BeforeTheNextGame) other.reset();
      EXPECT_TRUE(board.RecordGame(950, 9, kDay));
      board.Flush();
      EXPECT_EQ(board.mode(), c.freed == Freed::BeforeTheNextGame ? Mode::File : Mode::Waiting);
      if (c.freed == Freed::BeforeTheNextGame) {
        EXPECT_EQ(TopScores(board), (Scores{950, 900, 500, 200, 100}));
      } else {
        EXPECT_EQ(TopScores(board), (Scores{950, 900, 500}));
      }
      if (c.freed == Freed::BeforeTheExit) other.reset();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    other.reset();
    EXPECT_EQ(OtherConnection(file_).Scores(), c.fileAfter);
    EXPECT_EQ(Occurrences(err, "2 games of this run could not be written"), c.freed == Freed::Never ? 1u : 0u) << err;
  }
}

// ---- writes: on the writer thread, short transactions, each game once -------------------

// This run's games are answered at once, merged with the file's, each once, whether written
// yet or not; on equal scores the file's game (reached earlier) comes first.
TEST_F(LeaderboardTest, AnswersMergeThisRunsGamesWithTheFilesEachOnce) {
  MakeBoard({500, 300, 100});  // lengths 4, 5, 6
  SqliteLeaderboard board(file_, 0, NoWait());
  EXPECT_TRUE(board.RecordGame(300, 20, kDay));
  EXPECT_TRUE(board.RecordGame(700, 21, kDay));
  EXPECT_TRUE(board.RecordGame(50, 22, kDay));
  const Scores expected = {700, 500, 300, 300, 100, 50};
  EXPECT_EQ(TopScores(board), expected);  // the writer may be anywhere meanwhile
  board.Flush();
  const std::vector<LeaderboardEntry> top = board.Top(10);
  EXPECT_EQ(TopScores(board), expected);
  ASSERT_EQ(top.size(), 6u);
  EXPECT_EQ(top[2].length, 5);
  EXPECT_EQ(top[3].length, 20);
  EXPECT_EQ(TopScores(board, 2), (Scores{700, 500}));
  EXPECT_EQ(OtherConnection(file_).Scores(), (Scores{500, 300, 100, 300, 700, 50}));
}

TEST_F(LeaderboardTest, AGameTheTableRefusesIsNeitherAnsweredNorWritten) {
  struct Case {
    const char* name;
    std::int64_t score;
    std::int32_t length;
  };
  const Case cases[] = {{"negative score", -1, 4}, {"negative length", 10, -4}};
  SqliteLeaderboard board(file_, 0, NoWait());
  ASSERT_TRUE(board.RecordGame(300, 6, kDay));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(board.RecordGame(c.score, c.length, kDay));
    board.Flush();
    EXPECT_EQ(TopScores(board), (Scores{300}));
    EXPECT_EQ(OtherConnection(file_).Scores(), (Scores{300}));
  }
}

// A write that meets a file busy past the wait keeps its game for the next try (the next
// game over, or the exit), and it is written once.
TEST_F(LeaderboardTest, AGameThatMeetsABusyFileIsWrittenAtTheNextTryOnce) {
  struct Case {
    const char* name;
    bool anotherGame;  // a game over comes before the exit
    Scores fileAfter;
  };
  const Case cases[] = {
      {"at the next game over", true, {300, 999, 150}},
      {"at the exit", false, {300, 999}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file_.parent_path());
    {
      SqliteLeaderboard board(file_, 0, NoWait());
      ASSERT_TRUE(board.RecordGame(300, 6, kDay));
      board.Flush();
      OtherConnection other(file_);
      ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
      EXPECT_TRUE(board.RecordGame(999, 4, kDay));
      board.Flush();
      EXPECT_EQ(TopScores(board), (Scores{999, 300}));
      EXPECT_EQ(other.Scores(), (Scores{300}));
      ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
      if (c.anotherGame) {
        EXPECT_TRUE(board.RecordGame(150, 5, kDay));
        board.Flush();
        EXPECT_EQ(other.Scores(), c.fileAfter);
      }
    }
    EXPECT_EQ(OtherConnection(file_).Scores(), c.fileAfter);
  }
}

// The writer waits out a short lock on its own thread: the frame thread's calls return
// while the file is busy, and the game is written once the lock goes. (Were the write on
// the calling thread, it would wait the whole time for a lock only that thread lets go,
// and fail.)
TEST_F(LeaderboardTest, TheWriterWaitsOutAShortLockOffTheFrameThread) {
  SqliteLeaderboard::Options patient = NoWait();
  patient.writeBusyTimeout = std::chrono::seconds(30);
  SqliteLeaderboard board(file_, 0, patient);
  OtherConnection other(file_);
  ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
  EXPECT_TRUE(board.RecordGame(420, 8, kDay));
  EXPECT_EQ(Best(board), 420);
  ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
  board.Flush();
  EXPECT_EQ(other.Scores(), (Scores{420}));
}

TEST_F(LeaderboardTest, NoLockIsHeldBetweenCalls) {
  MakeBoard({5, 6, 7});
  SqliteLeaderboard board(file_, 0, NoWait());
  ASSERT_EQ(board.Top(2).size(), 2u);
  ASSERT_TRUE(board.LocalUserScore());
  ASSERT_TRUE(board.RecordGame(8, 4, kDay));
  board.Flush();
  OtherConnection other(file_);
  EXPECT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
  EXPECT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
}

// A killed run loses only the games not yet written: the written ones stay and the file
// opens as it is (a write cut off is rolled back).
TEST_F(LeaderboardTest, AKillLosesOnlyTheGamesNotYetWritten) {
  struct Case {
    const char* name;
    bool lockedAtTheKill;  // the last game's write waits for another program's lock
    std::vector<Scores> allowed;
  };
  const Case cases[] = {
      {"while the last write waits for a lock", true, {{100, 200, 300}}},
      {"at any moment of the last write", false, {{100, 200, 300}, {100, 200, 300, 400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file_.parent_path());
    MakeBoard({100});
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SqliteLeaderboard::Options patient = NoWait();
      patient.writeBusyTimeout = std::chrono::seconds(30);
      auto board = std::make_unique<SqliteLeaderboard>(file_, 0, patient);
      char byte = 0;
      if (!board->RecordGame(200, 5, kDay) || !board->RecordGame(300, 6, kDay)) ::_exit(1);
      board->Flush();
      if (::write(toParent[1], &byte, 1) != 1 || ::read(toChild[0], &byte, 1) != 1) ::_exit(1);
      if (!board->RecordGame(400, 7, kDay)) ::_exit(1);
      ::kill(::getpid(), SIGKILL);
      ::_exit(1);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    char byte = 0;
    ASSERT_EQ(::read(toParent[0], &byte, 1), 1);
    auto other = std::make_unique<OtherConnection>(file_);
    if (c.lockedAtTheKill) {
      ASSERT_EQ(other->Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    }
    ASSERT_EQ(::write(toChild[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(toParent[0]);
    ::close(toChild[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    other.reset();

    SqliteLeaderboard board(file_, 0, NoWait());
    EXPECT_EQ(board.mode(), Mode::File);
    EXPECT_FALSE(fs::exists(Aside()));
    EXPECT_THAT(c.allowed, ::testing::Contains(OtherConnection(file_).Scores()));
  }
}

// ---- the answer comes on the frame thread ---------------------------------------------

class Requester : public ComponentOf<Requester> {};

TEST_F(LeaderboardTest, TheScoreEntryArrivesInTheNextFrameAndOnlyToALiveRequester) {
  WorldServices services;
  services.prefs = std::make_unique<MemoryPrefsStore>();
  services.external.Set(std::make_unique<SqliteLeaderboard>(file_, 350, NoWait()));
  World world(std::move(services));
  // The scene is built by a function, so loading it again makes a new Requester and the earlier
  // one goes with its scene.
  world.SetSceneBuilder(1, [](World& w) { w.CreateObject("menu").AddComponent<Requester>(); });
  world.LoadScene(1);
  world.Frame(1.0f / 60);

  std::vector<std::string> answers;
  // Writes each answer as name=score, or name=missing without an entry, so one comparison covers
  // the name, the value and the number of calls.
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
  // The request belongs to the old scene's Requester. The reloaded scene has one of the same type,
  // which must not receive the answer, and two frames leave time for a late one to show.
  world.LoadScene(1);
  world.Frame(1.0f / 60);
  world.Frame(1.0f / 60);
  EXPECT_TRUE(answers.empty());

  // Without a leaderboard every entry is missing.
  WorldServices bare;
  bare.prefs = std::make_unique<MemoryPrefsStore>();
  // No leaderboard is set on these services, yet the callback still comes a frame later, with the
  // name "none" and no entry, so a caller is not left waiting.
  World plain(std::move(bare));
  auto& asker = plain.CreateObject("menu").AddComponent<Requester>();
  plain.Frame(1.0f / 60);
  plain.external().leaderboard().LoadLocalUserScore(asker, note);
  plain.Frame(1.0f / 60);
  EXPECT_EQ(answers, std::vector<std::string>{"none=missing"});
}

}  // namespace
}  // namespace sc::testing
