#pragma once
// The desktop's leaderboard: the player's own games in a small SQLite database beside the
// preferences file. Every finished game is one row (score, length, date); the player's
// score entry is their best row.
//
// - Never costs a player their best: when the database opens, a stored best score (from
//   the preferences) above everything the database holds is taken in as a row of its own,
//   so a new database starts from the player's best and so does one that missed games.
// - A file that is not a usable leaderboard database (not SQLite, damaged anywhere, its
//   index included, another program's, one of its two marks not ours) is moved aside to
//   "<file>.bad" (its journal with it; through a link, the link's target is moved and the
//   link stays) with one warning, and a fresh database starts in its place. Rows holding
//   values this game never writes (a text or negative score, say) are left out of every
//   answer with one warning; the file and its valid games are kept.
// - No frame waits for the disk. The answers come from memory: the best rows read at the
//   open, merged with this run's games, each game once, written or not. RecordGame hands
//   the game to a writer thread, which commits it at once in one short transaction
//   (waiting up to Options::writeBusyTimeout for another program's lock), so a kill at any
//   moment loses at most the games not yet committed. Values reach SQL only as bound
//   parameters.
// - A file busy at start (another copy of the game, a tool) is left to its holder: the
//   games wait in memory, and the writer opens the file at the next game over or at exit
//   and writes them, once. A write that fails (busy past the wait, a full disk) keeps its
//   games waiting for the next try, made at each game over and at exit. A file that cannot
//   be opened or created at all is left alone: this run keeps its games in memory only. The
//   game runs on in every case.
// - The destructor makes the last try and joins the writer: it waits at most about
//   writeBusyTimeout for a lock, plus the disk's own time.
// - Each game's record (the text that proves it by replay) is written with its row, in the
//   same transaction, to a table of its own that is also the outbox of records waiting to
//   be sent (services/record_outbox.h). A database of the first version keeps all its
//   games and gets the table when it opens.
// - Used from the frame thread only (the writer thread is internal).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/writer_thread.h"
#include "platform/services/leaderboard.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sc {

class SqliteLeaderboard final : public Leaderboard {
 public:
  struct Options {
    std::string name = "Best Score";  // the leaderboard's name, as its answers carry it
    // How long the open at start waits for another program's lock; it runs on the frame
    // thread, before the first frame.
    std::chrono::milliseconds busyTimeout{100};
    // How long the writer thread waits for another program's lock before it keeps the
    // games for the next try.
    std::chrono::milliseconds writeBusyTimeout{2000};
    // Called on the writer thread once games with records are committed (the outbox has
    // something new to send); it must not block.
    std::function<void()> recordsWritten;
    // Where there are no threads (the browser build): RecordGame writes at once, on the
    // frame thread, with the same rules.
    bool writeOnFrameThread = false;
  };
  enum class Mode {
    File,     // the database file at path(): games are written to it
    Waiting,  // the file was busy at start: games wait in memory until it can be opened
    Memory,   // this run only: the file cannot be used
  };

  // Opens the database at `file`, making it (and its folder) when missing. `storedBest`
  // is the best score the game has stored.
  SqliteLeaderboard(std::filesystem::path file, std::int64_t storedBest, Options options);
  SqliteLeaderboard(std::filesystem::path file, std::int64_t storedBest)
      : SqliteLeaderboard(std::move(file), storedBest, Options{}) {}
  ~SqliteLeaderboard() override;  // the last try to write, then the writer is joined
  SqliteLeaderboard(const SqliteLeaderboard&) = delete;
  SqliteLeaderboard& operator=(const SqliteLeaderboard&) = delete;

  // "leaderboard.db" in the folder of the preferences file.
  static std::filesystem::path PathBeside(const std::filesystem::path& prefsFile);

  // Waiting becomes File once the writer opens the file (or Memory when it cannot be used).
  Mode mode() const { return mode_.load(); }
  const std::filesystem::path& path() const { return file_; }  // the file asked for, in every mode

  const std::string& name() const override { return options_.name; }
  // Kept at once (the answers include it) and handed to the writer; false with a warning
  // for a negative score or length, which the table refuses.
  bool RecordGame(std::int64_t score, std::int32_t length, std::chrono::sys_seconds playedAt,
                  std::string record) override;
  using Leaderboard::RecordGame;
  std::optional<LeaderboardEntry> LocalUserScore() override;  // Top(1)
  std::vector<LeaderboardEntry> Top(int count) override;      // at most 1000 entries
  // Blocks until the writer has tried every game handed over so far (written, or kept for
  // the next try).
  void Flush();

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
  struct Game {
    std::int64_t score;
    std::int32_t length;
    std::int64_t playedAt;
    std::string record;  // kept beside the row (the records table); none when empty
  };
  using Clock = std::chrono::steady_clock;

  // The connection's side, used by the constructor and then by the writer thread only.
  Failure Open(std::vector<LeaderboardEntry>& best);
  Failure OpenOrSetAside(std::vector<LeaderboardEntry>& best);
  void Close();
  bool SetAside(const std::string& why);
  std::size_t TryWrite(const std::vector<Game>& games);  // games done with: written, or dropped in Memory
  void WriterLoop(StopToken stop);
  void WriteQueuedNow();  // writeOnFrameThread: a try for the games waiting

  const std::filesystem::path file_;
  const std::string location_;  // the name SQLite is given for file_
  const std::int64_t storedBest_;
  const Options options_;
  const bool onFrameThread_;  // asked for, or no threads to write on
  std::atomic<Mode> mode_{Mode::Memory};

  // Connection state. Statements are finalised before the connection closes: declared after it.
  Clock::time_point deadline_;  // the busy handler waits for a lock until then
  std::string lastFailure_;     // the write failure last warned about, so a repeat stays quiet
  std::unique_ptr<sqlite3, DbCloser> db_;
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> insert_;
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> insertRecord_;

  // This run's games, best first (equal scores in the order reached), at most 1000; frame thread.
  std::vector<LeaderboardEntry> runBest_;

  // Shared with the writer thread, guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable_any wake_;  // writer: a game handed over, or stop
  std::condition_variable tried_;     // Flush: the writer finished a try
  // The best rows of the file as opened, best first, at most 1000; while the file waits,
  // the stored best alone. Never holds a game of this run.
  std::vector<LeaderboardEntry> known_;
  std::deque<Game> queue_;       // handed over, not yet written
  std::uint64_t handedSeq_ = 0;  // games handed over so far
  std::uint64_t triedSeq_ = 0;   // of those, the ones the writer has tried

  // Last member: stopped and joined first on destruction, while everything above exists.
  WriterThread writer_;
};

}  // namespace sc
