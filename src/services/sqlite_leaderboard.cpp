#include "services/sqlite_leaderboard.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/text_escape.h"

namespace sc {

namespace fs = std::filesystem;

namespace {

// Marks our databases ("SnCl"), so another program's SQLite file is never taken for one.
constexpr int kApplicationId = 0x536E436C;
constexpr int kSchemaVersion = 1;
constexpr int kMaxTop = 1000;

constexpr const char* kSchema = R"sql(
CREATE TABLE games(
  id INTEGER PRIMARY KEY,
  score INTEGER NOT NULL CHECK(score >= 0),
  length INTEGER CHECK(length BETWEEN 0 AND 2147483647),
  played_at INTEGER,
  source TEXT NOT NULL CHECK(source IN ('game', 'prefs'))
) STRICT;
CREATE INDEX games_by_score ON games(score DESC, id);
PRAGMA application_id = 1399735148;
PRAGMA user_version = 1;
)sql";
static_assert(kApplicationId == 1399735148 && kSchemaVersion == 1, "keep the schema text in step");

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

int Prepare(sqlite3* db, const char* sql, Statement& out) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out.reset(raw);
  return rc;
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
    const int rc = Exec(db_, "COMMIT");
    committed_ = rc == SQLITE_OK;
    return rc;
  }

 private:
  sqlite3* db_;
  int rc_;
  bool committed_ = false;
};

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
  sqlite3_bind_text(insert, 4, source, -1, SQLITE_STATIC);
  const int rc = sqlite3_step(insert);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

void SqliteLeaderboard::DbCloser::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
void SqliteLeaderboard::StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
  sqlite3_finalize(statement);
}

fs::path SqliteLeaderboard::PathBeside(const fs::path& prefsFile) { return prefsFile.parent_path() / "leaderboard.db"; }

SqliteLeaderboard::SqliteLeaderboard(fs::path file, std::int64_t storedBest, Options options)
    : file_(std::move(file)), options_(std::move(options)) {
  // SQLite reads "file:..." as a URI and ":memory:" as no file at all: a relative path is
  // handed over as "./path", so a file is always the file it names.
  const std::string location = file_.is_relative() ? "./" + file_.string() : file_.string();
  Failure failure = Open(location, storedBest);
  if (failure.kind == Opened::Broken) {
    Close();
    if (SetAside(failure.why)) failure = Open(location, storedBest);
  }
  if (failure.kind == Opened::Ok) {
    mode_ = Mode::File;
    return;
  }
  Close();
  log::Warning("leaderboard " + QuotePath(file_) + ": " + failure.why + "; this run keeps its games in memory only");
  failure = Open(":memory:", storedBest);
  if (failure.kind == Opened::Ok) {
    mode_ = Mode::Memory;
    return;
  }
  Close();
  log::Warning("leaderboard: cannot keep games even in memory: " + failure.why);
  mode_ = Mode::None;
}

SqliteLeaderboard::~SqliteLeaderboard() = default;

void SqliteLeaderboard::Close() {
  insert_.reset();
  best_.reset();
  db_.reset();
}

// On failure the connection is still open (a transaction may be rolling back as the scope
// ends); the caller closes it.
SqliteLeaderboard::Failure SqliteLeaderboard::Open(const std::string& location, std::int64_t storedBest) {
  Close();
  const bool inMemory = location == ":memory:";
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

  if (!inMemory && file_.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    if (ec) return Failure{Opened::Unusable, "cannot make its folder: " + ec.message()};
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(location.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) return fail(rc, "cannot open it");
  sqlite3* db = db_.get();
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, static_cast<int>(std::clamp<long long>(options_.busyTimeout.count(), 0, 60'000)));

  // Reads the file for the first time (rolling back a game cut off by a kill, if any).
  int schemaObjects = 0, applicationId = 0, version = 0;
  {
    Statement check;
    if ((rc = Prepare(db, "PRAGMA quick_check(1)", check)) != SQLITE_OK) return fail(rc, "cannot read it");
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return fail(rc, "cannot read it");
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!verdict || std::string_view(verdict) != "ok")
      return broken("it is damaged: " + EscapeText(verdict ? verdict : "?", 200));
  }
  {
    Statement header;
    rc = Prepare(db,
                 "SELECT (SELECT count(*) FROM sqlite_schema), (SELECT application_id FROM pragma_application_id),"
                 " (SELECT user_version FROM pragma_user_version)",
                 header);
    if (rc != SQLITE_OK || (rc = sqlite3_step(header.get())) != SQLITE_ROW) return fail(rc, "cannot read it");
    schemaObjects = sqlite3_column_int(header.get(), 0);
    applicationId = sqlite3_column_int(header.get(), 1);
    version = sqlite3_column_int(header.get(), 2);
  }
  const bool fresh = schemaObjects == 0;
  if (!fresh && (applicationId != kApplicationId || version != kSchemaVersion))
    return broken("it is not a leaderboard database of this game");

  Transaction transaction(db);
  if (transaction.begun() != SQLITE_OK) return fail(transaction.begun(), "cannot write it");
  if (fresh && (rc = Exec(db, kSchema)) != SQLITE_OK) return fail(rc, "cannot set it up");
  if ((rc = Prepare(db, "INSERT INTO games(score, length, played_at, source) VALUES(?1, ?2, ?3, ?4)", insert_)) !=
          SQLITE_OK ||
      (rc = Prepare(db, "SELECT score, length, played_at FROM games ORDER BY score DESC, id LIMIT ?1", best_)) !=
          SQLITE_OK) {
    // Our marks but not our table: as good as damaged.
    if ((rc & 0xff) == SQLITE_ERROR) return broken("its table is not the leaderboard's: " + Why(db, rc));
    return fail(rc, "cannot read it");
  }
  // Never below the player's stored best: take it in when the database holds less.
  if (storedBest > 0) {
    const std::optional<LeaderboardEntry> best = LocalUserScore();
    if (!best || best->score < storedBest) {
      if ((rc = Insert(insert_.get(), storedBest, std::nullopt, std::nullopt, "prefs")) != SQLITE_OK)
        return fail(rc, "cannot take in the stored best");
      log::Info("leaderboard: took in the stored best score " + std::to_string(storedBest));
    }
  }
  if ((rc = transaction.Commit()) != SQLITE_OK) return fail(rc, "cannot write it");
  if (!inMemory) log::Info("leaderboard: " + QuotePath(file_) + (fresh ? " (new)" : ""));
  return {};
}

bool SqliteLeaderboard::SetAside(const std::string& why) {
  fs::path bad = file_;
  bad += ".bad";
  std::error_code ec;
  fs::rename(file_, bad, ec);
  if (ec) {
    log::Warning("leaderboard " + QuotePath(file_) + ": " + why + "; could not move it to " + QuotePath(bad) + ": " +
                 ec.message());
    return false;
  }
  // A journal left by a cut-off write belongs to the file it was written for.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    fs::path side = file_, sideBad = bad;
    side += suffix;
    sideBad += suffix;
    if (fs::exists(side, ec)) fs::rename(side, sideBad, ec);
  }
  log::Warning("leaderboard " + QuotePath(file_) + ": " + why + "; moved it to " + QuotePath(bad) +
               " and started afresh");
  return true;
}

bool SqliteLeaderboard::RecordGame(std::int64_t score, std::int32_t length, std::chrono::sys_seconds playedAt) {
  if (!db_) return false;
  sqlite3* db = db_.get();
  Transaction transaction(db);
  int rc = transaction.begun();
  if (rc == SQLITE_OK) rc = Insert(insert_.get(), score, length, playedAt.time_since_epoch().count(), "game");
  if (rc == SQLITE_OK) rc = transaction.Commit();
  if (rc != SQLITE_OK) {
    log::Warning("leaderboard: could not record the game (score " + std::to_string(score) + "): " + Why(db, rc));
    return false;
  }
  return true;
}

std::optional<LeaderboardEntry> SqliteLeaderboard::LocalUserScore() {
  std::vector<LeaderboardEntry> best = Top(1);
  if (best.empty()) return std::nullopt;
  return best.front();
}

std::vector<LeaderboardEntry> SqliteLeaderboard::Top(int count) {
  std::vector<LeaderboardEntry> entries;
  if (!best_ || count <= 0) return entries;
  sqlite3_stmt* top = best_.get();
  Use use(top);
  sqlite3_bind_int(top, 1, std::min(count, kMaxTop));
  int rc;
  while ((rc = sqlite3_step(top)) == SQLITE_ROW) {
    LeaderboardEntry& e = entries.emplace_back();
    e.score = sqlite3_column_int64(top, 0);
    if (sqlite3_column_type(top, 1) != SQLITE_NULL) e.length = sqlite3_column_int(top, 1);
    if (sqlite3_column_type(top, 2) != SQLITE_NULL)
      e.playedAt = std::chrono::sys_seconds(std::chrono::seconds(sqlite3_column_int64(top, 2)));
  }
  if (rc != SQLITE_DONE) log::Warning("leaderboard: could not read the best games: " + Why(db_.get(), rc));
  return entries;
}

}  // namespace sc
