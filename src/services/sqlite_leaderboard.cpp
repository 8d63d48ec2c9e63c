#include "services/sqlite_leaderboard.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/sha256.h"
#include "platform/core/text_escape.h"
#include "platform/io/file_checks.h"

namespace sc {

namespace fs = std::filesystem;

namespace {

// Marks our databases ("SnCl"), so another program's SQLite file is never taken for one.
constexpr int kApplicationId = 0x536E436C;
constexpr int kSchemaVersion = 2;
constexpr std::size_t kMaxTop = 1000;

// Version 2: each game's record (the text that proves it by replay) beside its row, and
// whether it still waits to be sent to a world leaderboard (the outbox).
#define SC_RECORDS_TABLE                                                                    \
  "CREATE TABLE records(\n"                                                                 \
  "  game INTEGER PRIMARY KEY REFERENCES games(id),\n"                                      \
  "  hash TEXT NOT NULL,\n"                                                                 \
  "  record TEXT NOT NULL,\n"                                                               \
  "  state TEXT NOT NULL DEFAULT 'queued' CHECK(state IN ('queued', 'sent', 'refused')),\n" \
  "  tries INTEGER NOT NULL DEFAULT 0,\n"                                                   \
  "  next_try INTEGER NOT NULL DEFAULT 0,\n"                                                \
  "  answer TEXT\n"                                                                         \
  ") STRICT;\n"                                                                             \
  "CREATE INDEX records_waiting ON records(state, next_try);\n"

constexpr const char* kSchema = R"sql(
CREATE TABLE games(
  id INTEGER PRIMARY KEY,
  score INTEGER NOT NULL CHECK(score >= 0),
  length INTEGER CHECK(length BETWEEN 0 AND 2147483647),
  played_at INTEGER,
  source TEXT NOT NULL CHECK(source IN ('game', 'prefs'))
) STRICT;
CREATE INDEX games_by_score ON games(score DESC, id);
)sql" SC_RECORDS_TABLE R"sql(
PRAGMA application_id = 1399735148;
PRAGMA user_version = 2;
)sql";
// A version 1 database keeps every game; the records table is added beside them.
constexpr const char* kVersion1To2 = SC_RECORDS_TABLE "PRAGMA user_version = 2;";
#undef SC_RECORDS_TABLE
static_assert(kApplicationId == 1399735148 && kSchemaVersion == 2, "keep the schema text in step");

// What the schema above promises of a row (score, length, played_at, source in the first
// four columns). A table under our marks that promises less (made or edited by something
// else) may hold rows beyond it: those never reach an answer.
bool ValidRow(sqlite3_stmt* row) {
  if (sqlite3_column_type(row, 0) != SQLITE_INTEGER || sqlite3_column_int64(row, 0) < 0) return false;
  if (const int type = sqlite3_column_type(row, 1); type != SQLITE_NULL) {
    if (type != SQLITE_INTEGER) return false;
    const std::int64_t length = sqlite3_column_int64(row, 1);
    if (length < 0 || length > std::numeric_limits<std::int32_t>::max()) return false;
  }
  if (const int type = sqlite3_column_type(row, 2); type != SQLITE_NULL && type != SQLITE_INTEGER) return false;
  if (sqlite3_column_type(row, 3) != SQLITE_TEXT) return false;
  const std::string_view source(reinterpret_cast<const char*>(sqlite3_column_text(row, 3)),
                                static_cast<std::size_t>(sqlite3_column_bytes(row, 3)));
  return source == "game" || source == "prefs";
}

// The reason of a failed call, as SQLite tells it.
std::string Why(sqlite3* db, int rc) {
  std::string why = sqlite3_errstr(rc);
  if (db) {
    const std::string detail = sqlite3_errmsg(db);
    if (!detail.empty() && detail != why) why += " (" + detail + ")";
  }
  return why;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

using Statement = std::unique_ptr<sqlite3_stmt, SqliteLeaderboard::StatementFinalizer>;

int Prepare(sqlite3* db, const std::string& sql, Statement& out, unsigned flags = 0) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.c_str(), -1, flags, &raw, nullptr);
  out.reset(raw);
  return rc;
}

// Another connection's lock is waited out in short naps until the deadline the caller set
// (the whole try shares one deadline, however many statements meet the lock).
int WaitForLock(void* deadline, int tries) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = *static_cast<const Clock::time_point*>(deadline);
  const Clock::time_point now = Clock::now();
  if (now >= until) return 0;
  const Clock::duration nap = tries < 8 ? std::chrono::milliseconds(1) : std::chrono::milliseconds(10);
  std::this_thread::sleep_for(std::min(nap, until - now));
  return 1;
}

// A cached statement in use: reset and unbound when the scope ends, so it holds no lock
// and no value past the call.
class Use {
 public:
  explicit Use(sqlite3_stmt* statement) : statement_(statement) {}
  ~Use() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

 private:
  sqlite3_stmt* statement_;
};

// One write transaction: the write lock is taken at once (so a busy database fails here,
// before anything is written) and given up when the scope ends, committed or not.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db), rc_(Exec(db, "BEGIN IMMEDIATE")) {}
  ~Transaction() {
    if (rc_ == SQLITE_OK && !committed_) Exec(db_, "ROLLBACK");
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  int begun() const { return rc_; }
  int Commit() {
    // A COMMIT that fails, on a busy database for instance, can leave the transaction open. The
    // flag then stays false and the destructor rolls back.
    const int rc = Exec(db_, "COMMIT");
    committed_ = rc == SQLITE_OK;
    return rc;
  }

 private:
  sqlite3* db_;
  int rc_;
  bool committed_ = false;
};

// Runs the shared insert once and turns SQLITE_DONE, the success code of a statement without rows,
// into SQLITE_OK so callers test for one value. A value that breaks a CHECK of the table, such as
// a negative score, comes back as an error code.
int Insert(sqlite3_stmt* insert, std::int64_t score, std::optional<std::int32_t> length,
           std::optional<std::int64_t> playedAt, const char* source) {
  Use use(insert);
  sqlite3_bind_int64(insert, 1, score);
  if (length)
    sqlite3_bind_int(insert, 2, *length);
  else
    sqlite3_bind_null(insert, 2);
  if (playedAt)
    sqlite3_bind_int64(insert, 3, *playedAt);
  else
    sqlite3_bind_null(insert, 3);
  // SQLITE_STATIC makes no copy, so the text must outlive the step; the callers pass literals.
  sqlite3_bind_text(insert, 4, source, -1, SQLITE_STATIC);
  const int rc = sqlite3_step(insert);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int InsertRecord(sqlite3_stmt* insert, std::int64_t game, const std::string& record) {
  Use use(insert);
  const std::string hash = Sha256Hex(record);
  sqlite3_bind_int64(insert, 1, game);
  sqlite3_bind_text(insert, 2, hash.c_str(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 3, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(insert);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Best first; equal scores keep the order they came in.
bool Better(const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score > b.score; }

std::vector<LeaderboardEntry> StoredBestAlone(std::int64_t storedBest) {
  if (storedBest <= 0) return {};
  LeaderboardEntry e;
  e.score = storedBest;
  return {e};
}

}  // namespace

void SqliteLeaderboard::DbCloser::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
void SqliteLeaderboard::StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
  sqlite3_finalize(statement);
}

// "saves/prefs" gives "saves/leaderboard.db"; a bare "prefs" gives "leaderboard.db", which has no
// folder to make.
fs::path SqliteLeaderboard::PathBeside(const fs::path& prefsFile) { return prefsFile.parent_path() / "leaderboard.db"; }

// SQLite reads "file:..." as a URI and ":memory:" as no file at all: a relative path is
// handed over as "./path", so a file is always the file it names.
SqliteLeaderboard::SqliteLeaderboard(fs::path file, std::int64_t storedBest, Options options)
    : file_(std::move(file)),
      location_(file_.is_relative() ? "./" + file_.string() : file_.string()),
      storedBest_(storedBest),
      options_(std::move(options)),
      onFrameThread_(options_.writeOnFrameThread || !kWriterThreads) {
  std::vector<LeaderboardEntry> best;
  deadline_ = Clock::now() + options_.busyTimeout;
  const Failure failure = OpenOrSetAside(best);
  if (failure.kind == Opened::Ok) {
    mode_ = Mode::File;
    known_ = std::move(best);
  } else if (failure.kind == Opened::Locked) {
    mode_ = Mode::Waiting;
    known_ = StoredBestAlone(storedBest_);
    log::Warning("leaderboard " + QuotePath(file_) + ": " + failure.why +
                 "; this run's games wait in memory and are written once it is free");
  } else {
    mode_ = Mode::Memory;
    known_ = StoredBestAlone(storedBest_);
    log::Warning("leaderboard " + QuotePath(file_) + ": " + failure.why + "; this run keeps its games in memory only");
    return;
  }
  if (!onFrameThread_) writer_ = WriterThread([this](StopToken stop) { WriterLoop(std::move(stop)); });
}

// writer_ goes first (the last member): it makes the last try and is joined. Without it, the
// last try is made here.
SqliteLeaderboard::~SqliteLeaderboard() {
  if (!onFrameThread_) return;
  WriteQueuedNow();
  if (!queue_.empty())
    log::Warning("leaderboard " + QuotePath(file_) + ": " + std::to_string(queue_.size()) +
                 (queue_.size() == 1 ? " game" : " games") + " of this run could not be written and are lost");
}

void SqliteLeaderboard::Close() {
  insertRecord_.reset();
  insert_.reset();
  db_.reset();
}

SqliteLeaderboard::Failure SqliteLeaderboard::OpenOrSetAside(std::vector<LeaderboardEntry>& best) {
  Failure failure = Open(best);
  if (failure.kind == Opened::Broken) {
    Close();
    if (SetAside(failure.why)) failure = Open(best);
  }
  if (failure.kind != Opened::Ok) Close();
  return failure;
}

// On failure the connection is still open (a transaction may be rolling back as the scope
// ends); the caller closes it. `best` gets the file's best valid rows, best first.
SqliteLeaderboard::Failure SqliteLeaderboard::Open(std::vector<LeaderboardEntry>& best) {
  Close();
  best.clear();
  auto fail = [&](int rc, std::string what) {
    Failure f;
    switch (rc & 0xff) {
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
        f.kind = Opened::Broken;
        break;
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        f.kind = Opened::Locked;
        break;
      default:
        f.kind = Opened::Unusable;
        break;
    }
    f.why = std::move(what) + ": " + Why(db_.get(), rc);
    return f;
  };
  auto broken = [](std::string why) { return Failure{Opened::Broken, std::move(why)}; };

  if (file_.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    if (ec) return Failure{Opened::Unusable, "cannot make its folder: " + ec.message()};
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(location_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) return fail(rc, "cannot open it");
  sqlite3* db = db_.get();
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_handler(db, WaitForLock, &deadline_);

  // Reads the whole file once (rolling back a game cut off by a kill, if any): the index
  // is compared with the table too, so answers read through it are the table's.
  {
    Statement check;
    if ((rc = Prepare(db, "PRAGMA integrity_check(1)", check)) != SQLITE_OK) return fail(rc, "cannot read it");
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return fail(rc, "cannot read it");
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!verdict || std::string_view(verdict) != "ok")
      return broken("it is damaged: " + EscapeText(verdict ? verdict : "?", 200));
  }
  int schemaObjects = 0, applicationId = 0, version = 0;
  for (auto [sql, value] :
       {std::pair{"SELECT count(*) FROM sqlite_schema", &schemaObjects},
        std::pair{"PRAGMA application_id", &applicationId}, std::pair{"PRAGMA user_version", &version}}) {
    Statement read;
    if ((rc = Prepare(db, sql, read)) != SQLITE_OK || (rc = sqlite3_step(read.get())) != SQLITE_ROW)
      return fail(rc, "cannot read it");
    *value = sqlite3_column_int(read.get(), 0);
  }
  // Both marks must be ours (this version or the one before, which is brought up to date);
  // an empty file may have them unset, but not set by another program.
  const bool knownVersion = version == kSchemaVersion || version == 1;
  const bool ours = applicationId == kApplicationId && knownVersion;
  const bool unmarked = (applicationId == 0 || applicationId == kApplicationId) && (version == 0 || knownVersion);
  const bool fresh = schemaObjects == 0 && unmarked;
  if (!fresh && !ours) return broken("it is not a leaderboard database of this game");

  Transaction transaction(db);
  if (transaction.begun() != SQLITE_OK) return fail(transaction.begun(), "cannot write it");
  if (fresh && (rc = Exec(db, kSchema)) != SQLITE_OK) return fail(rc, "cannot set it up");
  const bool migrated = !fresh && version == 1;
  if (migrated && (rc = Exec(db, kVersion1To2)) != SQLITE_OK) {
    if ((rc & 0xff) == SQLITE_ERROR) return broken("its tables are not the leaderboard's: " + Why(db, rc));
    return fail(rc, "cannot bring it up to date");
  }
  // The best rows in one pass down the index, up to kMaxTop valid ones; rows beyond what
  // the schema promises are counted on the way and skipped.
  Statement top;
  if ((rc = Prepare(db, "INSERT INTO games(score, length, played_at, source) VALUES(?1, ?2, ?3, ?4)", insert_,
                    SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK ||
      (rc = Prepare(db, "INSERT INTO records(game, hash, record) VALUES(?1, ?2, ?3)", insertRecord_,
                    SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK ||
      (rc = Prepare(db, "SELECT score, length, played_at, source FROM games ORDER BY score DESC, id", top)) !=
          SQLITE_OK) {
    // Our marks but not our table: as good as damaged.
    if ((rc & 0xff) == SQLITE_ERROR) return broken("its table is not the leaderboard's: " + Why(db, rc));
    return fail(rc, "cannot read it");
  }
  std::int64_t leftOut = 0;
  while (best.size() < kMaxTop && (rc = sqlite3_step(top.get())) == SQLITE_ROW) {
    if (!ValidRow(top.get())) {
      ++leftOut;
      continue;
    }
    LeaderboardEntry& e = best.emplace_back();
    e.score = sqlite3_column_int64(top.get(), 0);
    if (sqlite3_column_type(top.get(), 1) != SQLITE_NULL) e.length = sqlite3_column_int(top.get(), 1);
    if (sqlite3_column_type(top.get(), 2) != SQLITE_NULL)
      e.playedAt = std::chrono::sys_seconds(std::chrono::seconds(sqlite3_column_int64(top.get(), 2)));
  }
  if (best.size() < kMaxTop && rc != SQLITE_DONE) return fail(rc, "cannot read its games");
  top.reset();
  if (leftOut > 0)
    log::Warning("leaderboard " + QuotePath(file_) + ": " + std::to_string(leftOut) +
                 (leftOut == 1 ? " row holds values this game never writes; it is"
                               : " rows hold values this game never writes; they are") +
                 " left out of every answer");
  // Never below the player's stored best: take it in when the database holds less.
  if (storedBest_ > 0 && (best.empty() || best.front().score < storedBest_)) {
    if ((rc = Insert(insert_.get(), storedBest_, std::nullopt, std::nullopt, "prefs")) != SQLITE_OK)
      return fail(rc, "cannot take in the stored best");
    best.insert(best.begin(), StoredBestAlone(storedBest_).front());
    if (best.size() > kMaxTop) best.pop_back();
    log::Info("leaderboard: took in the stored best score " + std::to_string(storedBest_));
  }
  if ((rc = transaction.Commit()) != SQLITE_OK) return fail(rc, "cannot write it");
  log::Info("leaderboard: " + QuotePath(file_) +
            (fresh      ? " (new)"
             : migrated ? " (its games kept, records added)"
                        : ""));
  return {};
}

// A damaged file is moved aside; through a link, its target is (the link stays and leads
// to the fresh file, which SQLite makes at the target's place).
bool SqliteLeaderboard::SetAside(const std::string& why) {
  const fs::path target = FollowLinks(file_);
  fs::path bad = target;
  bad += ".bad";
  const std::string what = target == file_ ? "it" : "its target " + QuotePath(target);
  std::error_code ec;
  fs::rename(target, bad, ec);
  if (ec) {
    log::Warning("leaderboard " + QuotePath(file_) + ": " + why + "; could not move " + what + " to " + QuotePath(bad) +
                 ": " + ec.message());
    return false;
  }
  // A journal left by a cut-off write belongs to the file it was written for (SQLite keeps
  // it beside the link's target).
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    fs::path side = target, sideBad = bad;
    side += suffix;
    sideBad += suffix;
    if (fs::exists(side, ec)) fs::rename(side, sideBad, ec);
  }
  log::Warning("leaderboard " + QuotePath(file_) + ": " + why + "; moved " + what + " to " + QuotePath(bad) +
               " and started afresh");
  return true;
}

bool SqliteLeaderboard::RecordGame(std::int64_t score, std::int32_t length, std::chrono::sys_seconds playedAt,
                                   std::string record) {
  if (score < 0 || length < 0) {
    log::Warning("leaderboard: refused a game with a negative score or length (score " + std::to_string(score) +
                 ", length " + std::to_string(length) + ")");
    return false;
  }
  LeaderboardEntry entry;
  entry.score = score;
  entry.length = length;
  entry.playedAt = playedAt;
  runBest_.insert(std::upper_bound(runBest_.begin(), runBest_.end(), entry, Better), entry);
  if (runBest_.size() > kMaxTop) runBest_.pop_back();
  if (mode() == Mode::Memory) return true;
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(Game{score, length, playedAt.time_since_epoch().count(), std::move(record)});
    ++handedSeq_;
  }
  if (onFrameThread_)
    WriteQueuedNow();
  else
    wake_.notify_one();
  return true;
}

void SqliteLeaderboard::WriteQueuedNow() {
  if (queue_.empty()) return;
  std::size_t done = 0;
  try {
    done = TryWrite(std::vector<Game>(queue_.begin(), queue_.end()));
  } catch (const std::exception& e) {
    log::Warning(std::string("leaderboard: could not write the games: ") + e.what() + "; kept for the next try");
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(done));
  triedSeq_ = handedSeq_;
}

void SqliteLeaderboard::Flush() {
  if (!writer_.joinable()) return;
  std::unique_lock lock(mutex_);
  const std::uint64_t target = handedSeq_;
  tried_.wait(lock, [&] { return triedSeq_ >= target; });
}

std::optional<LeaderboardEntry> SqliteLeaderboard::LocalUserScore() {
  std::vector<LeaderboardEntry> best = Top(1);
  if (best.empty()) return std::nullopt;
  return best.front();
}

// The file's rows and this run's games are apart (the file was read before any of this
// run's games went in), so merging them counts each game once; on equal scores the
// file's rows were reached first.
std::vector<LeaderboardEntry> SqliteLeaderboard::Top(int count) {
  std::vector<LeaderboardEntry> entries;
  if (count <= 0) return entries;
  const std::size_t wanted = std::min(static_cast<std::size_t>(count), kMaxTop);
  const std::lock_guard lock(mutex_);
  entries.reserve(std::min(wanted, known_.size() + runBest_.size()));
  auto k = known_.begin();
  auto r = runBest_.begin();
  while (entries.size() < wanted && (k != known_.end() || r != runBest_.end())) {
    if (r == runBest_.end() || (k != known_.end() && !Better(*r, *k)))
      entries.push_back(*k++);
    else
      entries.push_back(*r++);
  }
  return entries;
}

// ---- the writer thread -------------------------------------------------------------

// Opens the file first when it waited; then writes `games` in one transaction.
std::size_t SqliteLeaderboard::TryWrite(const std::vector<Game>& games) {
  if (mode() == Mode::Memory) return games.size();
  deadline_ = Clock::now() + options_.writeBusyTimeout;
  if (!db_) {
    std::vector<LeaderboardEntry> best;
    const Failure failure = OpenOrSetAside(best);
    if (failure.kind == Opened::Locked) return 0;  // said at start; tried again at the next game over
    if (failure.kind != Opened::Ok) {
      mode_ = Mode::Memory;
      log::Warning("leaderboard " + QuotePath(file_) + ": " + failure.why +
                   "; this run keeps its games in memory only");
      return games.size();
    }
    {
      const std::lock_guard lock(mutex_);
      known_ = std::move(best);
    }
    mode_ = Mode::File;
    log::Info("leaderboard " + QuotePath(file_) + " is free now; writing the games that waited");
  }
  sqlite3* db = db_.get();
  Transaction transaction(db);
  int rc = transaction.begun();
  bool records = false;
  for (std::size_t i = 0; rc == SQLITE_OK && i < games.size(); ++i) {
    rc = Insert(insert_.get(), games[i].score, games[i].length, games[i].playedAt, "game");
    if (rc == SQLITE_OK && !games[i].record.empty()) {
      rc = InsertRecord(insertRecord_.get(), sqlite3_last_insert_rowid(db), games[i].record);
      records = true;
    }
  }
  if (rc == SQLITE_OK) rc = transaction.Commit();
  if (rc != SQLITE_OK) {
    const std::string why = Why(db, rc);
    if (why != lastFailure_)
      log::Warning("leaderboard: could not write " + std::to_string(games.size()) +
                   (games.size() == 1 ? " game: " : " games: ") + why + "; kept for the next game over or the exit");
    lastFailure_ = why;
    return 0;
  }
  // Nothing after the commit may make the games look unwritten (they would go in twice).
  const bool waited = !lastFailure_.empty();
  lastFailure_.clear();
  try {
    if (waited) log::Info("leaderboard: wrote the " + std::to_string(games.size()) + " games that waited");
    if (records && options_.recordsWritten) options_.recordsWritten();
  } catch (const std::exception&) {
  }
  return games.size();
}

// A try for each game handed over (games that waited go along), and a last one at stop
// when games still wait.
void SqliteLeaderboard::WriterLoop([[maybe_unused]] StopToken stop) {
#if defined(__cpp_lib_jthread)
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, stop, [&] { return handedSeq_ > triedSeq_; });
    const bool last = stop.stop_requested();
    const std::uint64_t upTo = handedSeq_;
    std::size_t done = 0;
    if (!queue_.empty()) {
      try {
        const std::vector<Game> games(queue_.begin(), queue_.end());
        lock.unlock();
        done = TryWrite(games);
      } catch (const std::exception& e) {
        log::Warning(std::string("leaderboard: could not write the games: ") + e.what() + "; kept for the next try");
      }
      if (!lock.owns_lock()) lock.lock();
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(done));
    triedSeq_ = upTo;
    tried_.notify_all();
    if (last) break;
  }
  if (!queue_.empty())
    log::Warning("leaderboard " + QuotePath(file_) + ": " + std::to_string(queue_.size()) +
                 (queue_.size() == 1 ? " game" : " games") + " of this run could not be written and are lost");
#endif
}

}  // namespace sc
