// The store in one SQLite file: one connection behind a mutex, in WAL mode with full syncs,
// so a game answered as accepted is on disk even if the server is killed right after.
#include <sqlite3.h>

#include <mutex>

#include "server/score_store.h"
#include "server/store_migrations.h"

namespace sc::server {

namespace {

// Owns one prepared statement for the length of a scope. Parameters are numbered from 1 in Bind,
// columns from 0 in Int and Text.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int i, std::int64_t v) {
    Check(sqlite3_bind_int64(stmt_, i, v));
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so `v` need not outlive it.
    Check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // True while there is a row to read.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col) const {
    // The text is fetched before its length: sqlite3_column_bytes then counts the bytes of that
    // UTF-8 form. A NULL column becomes an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteScoreStore : public ScoreStore {
 public:
  explicit SqliteScoreStore(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open usually still leaves a handle, which carries the message and has to be
      // closed. The message is copied first because closing frees it.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("cannot open " + file + ": " + why);
    }
    // The destructor does not run when a constructor throws, so the handle is closed here by hand.
    try {
      // Set first, so that the statements below already wait up to 5 seconds for another
      // connection's lock instead of failing at once.
      sqlite3_busy_timeout(db_, 5000);
      Exec("PRAGMA journal_mode=WAL");
      Exec("PRAGMA synchronous=FULL");
      Migrate();
    } catch (...) {
      sqlite3_close(db_);
      throw;
    }
  }
  ~SqliteScoreStore() override { sqlite3_close(db_); }

  bool Insert(const StoredGame& g) override {
    // Held until the change count is read: sqlite3_changes reports on the connection's latest
    // write, which without the lock could be another thread's.
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "INSERT INTO games (record_hash, install_hash, name, score, length, frames, submitted_at)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (record_hash) DO NOTHING");
    s.Bind(1, g.recordHash).Bind(2, g.installHash).Bind(3, g.name).Bind(4, g.score).Bind(5, g.length);
    s.Bind(6, g.frames).Bind(7, g.submittedAt);
    s.Step();
    return sqlite3_changes(db_) == 1;
  }

  std::optional<StoredGame> FindByRecord(const std::string& hash) override {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT record_hash, install_hash, name, score, length, frames, submitted_at FROM games"
                " WHERE record_hash = ?1");
    s.Bind(1, hash);
    if (!s.Step()) return std::nullopt;
    return StoredGame{s.Text(0), s.Text(1), s.Text(2), s.Int(3), static_cast<int>(s.Int(4)), s.Int(5), s.Int(6)};
  }

  std::int64_t RankOf(std::int64_t score) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT COUNT(DISTINCT install_hash) FROM games WHERE score > ?1");
    s.Bind(1, score);
    s.Step();
    return 1 + s.Int(0);
  }

  std::vector<TopRow> Top(std::int64_t since, int n) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, kTopQueryBody);
    // SQLite treats the query's $1 and $2 as names and numbers them by first appearance, so index
    // 1 fills both uses of $1 and index 2 the LIMIT.
    s.Bind(1, since).Bind(2, n);
    std::vector<TopRow> rows;
    while (s.Step()) rows.push_back({0, s.Text(0), s.Int(1), static_cast<int>(s.Int(2)), s.Int(3)});
    RankRows(rows);
    return rows;
  }

  std::optional<PlayerStanding> Player(const std::string& installHash) override {
    std::int64_t best = 0;
    {
      // The lock must end with this block, because RankOf takes the same mutex and std::mutex
      // cannot be locked twice by one thread.
      std::lock_guard lock(mutex_);
      Statement s(db_, "SELECT MAX(score), COUNT(*) FROM games WHERE install_hash = ?1");
      s.Bind(1, installHash);
      s.Step();
      // With no games the maximum is NULL, which Int reads as 0; only the count tells that from a
      // real best of 0.
      if (s.Int(1) == 0) return std::nullopt;
      best = s.Int(0);
    }
    return PlayerStanding{best, RankOf(best)};
  }

  int SchemaVersion() override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    s.Step();
    return static_cast<int>(s.Int(0));
  }

 private:
  void Exec(std::string_view sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      // `error` may be null, in which case the connection's own message is used. Either way it is
      // copied before the free.
      const std::string why = error ? error : sqlite3_errmsg(db_);
      sqlite3_free(error);
      throw StoreError("sqlite: " + why);
    }
  }

  // Each step the file lacks, in its own transaction; BEGIN IMMEDIATE keeps two servers
  // opening one new file from both running a step.
  void Migrate() {
    Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at INTEGER NOT NULL)");
    for (const Migration& m : kMigrations) {
      // Taking the write lock before looking for the version means a second server waits here,
      // then finds the row and skips the step. It stands outside the try since a failed BEGIN
      // leaves nothing to roll back.
      Exec("BEGIN IMMEDIATE");
      try {
        Statement has(db_, "SELECT 1 FROM schema_migrations WHERE version = ?1");
        has.Bind(1, m.version);
        if (!has.Step()) {
          Exec(m.sqlite);
          Statement done(db_, "INSERT INTO schema_migrations (version, applied_at) VALUES (?1, strftime('%s','now'))");
          done.Bind(1, m.version);
          done.Step();
        }
        Exec("COMMIT");
      } catch (...) {
        // Unwinding has already finalized the statements above. The result is ignored, as SQLite
        // may have rolled back by itself, and the first error is rethrown.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
    }
  }

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& file) {
  return std::make_unique<SqliteScoreStore>(file);
}

bool IsPostgresUri(const std::string& db) { return db.starts_with("postgresql://") || db.starts_with("postgres://"); }

std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& db) {
  // Only the two URI prefixes select PostgreSQL, with a pool of 4 connections; a name such as
  // "postgres.db" opens a SQLite file.
  return IsPostgresUri(db) ? OpenPostgresStore(db, 4) : OpenSqliteStore(db);
}

void RankRows(std::vector<TopRow>& rows, std::int64_t firstRank) {
  // A row equal to the one above copies its rank, and otherwise the position counts: 900, 900, 700
  // rank 1, 1, 3, or 11, 11, 13 with firstRank 11.
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i].rank = i > 0 && rows[i].score == rows[i - 1].score ? rows[i - 1].rank : firstRank + std::int64_t(i);
}

}  // namespace sc::server
