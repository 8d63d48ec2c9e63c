#pragma once
// The desktop's leaderboard: the player's own games in a small SQLite database beside the
// preferences file. Every finished game is one row (score, length, date); the player's
// score entry is their best row.
//
// - Never costs a player their best: when the database opens, a stored best score (from
//   the preferences) above everything the database holds is taken in as a row of its own,
//   so a new database starts from the player's best and so does one that missed games.
// - A file that is not a usable leaderboard database (not SQLite, damaged, another
//   program's) is moved aside to "<file>.bad" (its journal with it) with one warning, and a
//   fresh database starts in its place. A file in use by another copy of the game, or one
//   that cannot be opened or created at all, is left alone: with a warning, this run keeps
//   its games in memory instead. The game runs on in every case.
// - Each write is one short transaction, committed (or rolled back) before the call
//   returns: no lock is held between frames, and a kill at any moment loses at most the
//   game being written. Values reach SQL only as bound parameters.
// - Used from the frame thread only.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/services/leaderboard.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sc {

class SqliteLeaderboard final : public Leaderboard {
 public:
  struct Options {
    std::string name = "Best Score";  // the leaderboard's name, as its answers carry it
    // How long a call may wait for another program's lock before giving up: the frame
    // thread waits this long at most.
    std::chrono::milliseconds busyTimeout{100};
  };
  enum class Mode {
    File,    // the database file at path()
    Memory,  // this run only: the file could not be used
    None,    // not even that: nothing is kept, every entry is missing
  };

  // Opens the database at `file`, making it (and its folder) when missing. `storedBest`
  // is the best score the game has stored.
  SqliteLeaderboard(std::filesystem::path file, std::int64_t storedBest, Options options);
  SqliteLeaderboard(std::filesystem::path file, std::int64_t storedBest)
      : SqliteLeaderboard(std::move(file), storedBest, Options{}) {}
  ~SqliteLeaderboard() override;
  SqliteLeaderboard(const SqliteLeaderboard&) = delete;
  SqliteLeaderboard& operator=(const SqliteLeaderboard&) = delete;

  // "leaderboard.db" in the folder of the preferences file.
  static std::filesystem::path PathBeside(const std::filesystem::path& prefsFile);

  Mode mode() const { return mode_; }                          // decided in the constructor, never changes
  const std::filesystem::path& path() const { return file_; }  // the file asked for, in every mode

  const std::string& name() const override { return options_.name; }
  // One transaction; false with a warning when it fails (a negative score or length is
  // refused by the table), and false in Mode::None.
  bool RecordGame(std::int64_t score, std::int32_t length, std::chrono::sys_seconds playedAt) override;
  std::optional<LeaderboardEntry> LocalUserScore() override;  // Top(1)
  std::vector<LeaderboardEntry> Top(int count) override;      // at most 1000 entries
  // Deleters for the handles; public so the file's own helpers can hold statements too.
  struct DbCloser {
    void operator()(sqlite3* db) const noexcept;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept;
  };

 private:
  enum class Opened { Ok, Broken, Locked, Unusable };
  struct Failure {
    Opened kind = Opened::Ok;
    std::string why;
  };

  Failure Open(const std::string& location, std::int64_t storedBest);
  void Close();
  bool SetAside(const std::string& why);

  std::filesystem::path file_;
  Options options_;
  Mode mode_ = Mode::None;
  // Statements are finalised before the connection closes: declared after it.
  std::unique_ptr<sqlite3, DbCloser> db_;
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> insert_, best_;
};

}  // namespace sc
