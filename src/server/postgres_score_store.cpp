// The store in PostgreSQL: a few connections shared by the request threads, every value
// sent as a bound parameter (PQexecParams), the schema migrated under an advisory lock so
// that several servers starting at once against one database take turns.
#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "server/score_store.h"
#include "server/store_migrations.h"

namespace sc::server {

namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;
struct ConnDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using Connection = std::unique_ptr<PGconn, ConnDeleter>;

// Runs `sql` with text parameters; throws unless it gives `expected`.
Result Run(PGconn* c, std::string_view sql, const std::vector<std::string>& params,
           ExecStatusType expected = PGRES_TUPLES_OK) {
  std::vector<const char*> values;
  // The array holds pointers into `params`, so the strings must stay alive and unchanged until
  // PQexecParams returns; libpq reads each one up to its terminating NUL.
  for (const std::string& p : params) values.push_back(p.c_str());
  // Null parameter types let the server infer each type from its place in the SQL, so numbers can
  // travel as decimal text. The final 0 asks for text results, which Int and Text rely on.
  Result r(PQexecParams(c, std::string(sql).c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0));
  if (!r || PQresultStatus(r.get()) != expected) throw StoreError(std::string("postgresql: ") + PQerrorMessage(c));
  return r;
}

// For statements that return no rows: a SELECT would end in PGRES_TUPLES_OK and make Run throw.
void Command(PGconn* c, std::string_view sql, const std::vector<std::string>& params = {}) {
  Run(c, sql, params, PGRES_COMMAND_OK);
}

// A SQL NULL arrives as an empty string, on which std::stoll throws, so callers must rule NULL out
// first.
std::int64_t Int(const Result& r, int row, int col) { return std::stoll(PQgetvalue(r.get(), row, col)); }
std::string Text(const Result& r, int row, int col) {
  return std::string(PQgetvalue(r.get(), row, col), static_cast<std::size_t>(PQgetlength(r.get(), row, col)));
}

// Methods borrow a connection through Lease and hand it back on leaving, so as many calls can run
// at once as there are connections; further callers wait.
class PostgresScoreStore : public ScoreStore {
 public:
  PostgresScoreStore(const std::string& uri, int connections) : uri_(uri) {
    // At least one connection is opened even for 0 or less, because a Lease on an empty pool would
    // wait forever. If a later Connect throws, the connections already in the vector are closed
    // with it.
    for (int i = 0; i < std::max(1, connections); ++i) idle_.push_back(Connect());
    // The constructor still has the object to itself, so the connection is used in place, without
    // a Lease.
    Migrate(idle_.front().get());
  }

  bool Insert(const StoredGame& g) override {
    Lease c(*this);
    const Result r = Run(c.get(),
                         "INSERT INTO games (record_hash, install_hash, name, score, length, frames, submitted_at)"
                         " VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (record_hash) DO NOTHING",
                         {g.recordHash, g.installHash, g.name, std::to_string(g.score), std::to_string(g.length),
                          std::to_string(g.frames), std::to_string(g.submittedAt)},
                         PGRES_COMMAND_OK);
    // The affected-row count comes back as text: "1" for a new row, "0" when ON CONFLICT skipped a
    // record hash already stored.
    return std::string_view(PQcmdTuples(r.get())) == "1";
  }

  std::optional<StoredGame> FindByRecord(const std::string& hash) override {
    Lease c(*this);
    const Result r = Run(c.get(),
                         "SELECT record_hash, install_hash, name, score, length, frames, submitted_at FROM games"
                         " WHERE record_hash = $1",
                         {hash});
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return StoredGame{Text(r, 0, 0), Text(r, 0, 1), Text(r, 0, 2), Int(r, 0, 3), static_cast<int>(Int(r, 0, 4)),
                      Int(r, 0, 5),  Int(r, 0, 6)};
  }

  std::int64_t RankOf(std::int64_t score) override {
    Lease c(*this);
    // DISTINCT counts a player once however many games they have above the score. If one player
    // has 900 and 850 and another has 800, a score of 700 has two players above it and ranks 3.
    const Result r =
        Run(c.get(), "SELECT COUNT(DISTINCT install_hash) FROM games WHERE score > $1", {std::to_string(score)});
    return 1 + Int(r, 0, 0);
  }

  std::vector<TopRow> Top(std::int64_t since, int n) override {
    Lease c(*this);
    const Result r = Run(c.get(), kTopQueryBody, {std::to_string(since), std::to_string(n)});
    std::vector<TopRow> rows;
    for (int i = 0; i < PQntuples(r.get()); ++i)
      rows.push_back({0, Text(r, i, 0), Int(r, i, 1), static_cast<int>(Int(r, i, 2)), Int(r, i, 3)});
    RankRows(rows);
    return rows;
  }

  std::optional<PlayerStanding> Player(const std::string& installHash) override {
    std::int64_t best = 0;
    {
      // The lease ends with this block, before RankOf takes its own. Holding it across that call
      // would hang a pool of one connection, and could hang a larger one once every thread held
      // one and waited for a second.
      Lease c(*this);
      const Result r = Run(c.get(), "SELECT MAX(score), COUNT(*) FROM games WHERE install_hash = $1", {installHash});
      // The aggregate query gives one row even for an unknown player, with a NULL maximum. The
      // count is therefore tested before Int reads column 0.
      if (Int(r, 0, 1) == 0) return std::nullopt;
      best = Int(r, 0, 0);
    }
    return PlayerStanding{best, RankOf(best)};
  }

  int SchemaVersion() override {
    Lease c(*this);
    const Result r = Run(c.get(), "SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {});
    return static_cast<int>(Int(r, 0, 0));
  }

 private:
  // A connection borrowed for one call; a broken one is replaced on return.
  class Lease {
   public:
    explicit Lease(PostgresScoreStore& store) : store_(store) {
      std::unique_lock lock(store_.mutex_);
      // The predicate is rechecked under the mutex after every wakeup, so back() is never called
      // on an empty vector.
      store_.freed_.wait(lock, [this] { return !store_.idle_.empty(); });
      conn_ = std::move(store_.idle_.back());
      store_.idle_.pop_back();
      // A connection that broke during an earlier call is reconnected here, by its next borrower.
      // The result of the reset is not checked: if it fails, the next Run throws StoreError.
      if (PQstatus(conn_.get()) != CONNECTION_OK) PQreset(conn_.get());
    }
    ~Lease() {
      {
        std::lock_guard lock(store_.mutex_);
        // This runs for failed calls too, so an exception never shrinks the pool. The vector keeps
        // the capacity it had before pop_back, so no allocation is needed in this destructor.
        store_.idle_.push_back(std::move(conn_));
      }
      store_.freed_.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PGconn* get() const { return conn_.get(); }

   private:
    PostgresScoreStore& store_;
    Connection conn_;
  };

  Connection Connect() {
    Connection c(PQconnectdb(uri_.c_str()));
    if (!c || PQstatus(c.get()) != CONNECTION_OK)
      throw StoreError(std::string("postgresql: cannot connect: ") + (c ? PQerrorMessage(c.get()) : "out of memory"));
    return c;
  }

  void Migrate(PGconn* c) {
    // Notices ("relation already exists, skipping") are not worth a log line.
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    // One transaction spans all the steps, so a failure in any of them undoes those run before it
    // as well.
    Command(c, "BEGIN");
    try {
      // Taken before the first CREATE, since even IF NOT EXISTS can collide when two sessions run
      // it together. The lock belongs to the transaction and is released by COMMIT or ROLLBACK.
      Run(c, "SELECT pg_advisory_xact_lock(7061626)", {});
      Command(c,
              "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
      for (const Migration& m : kMigrations) {
        const Result has = Run(c, "SELECT 1 FROM schema_migrations WHERE version = $1", {std::to_string(m.version)});
        if (PQntuples(has.get()) > 0) continue;
        // Several statements in one step: the simple query protocol runs them (no values).
        Result step(PQexec(c, std::string(m.postgres).c_str()));
        // PQexec stops at the first failing statement and returns the last result, so this one
        // check covers the whole step.
        if (!step || PQresultStatus(step.get()) != PGRES_COMMAND_OK)
          throw StoreError(std::string("postgresql: migration ") + std::to_string(m.version) + ": " +
                           PQerrorMessage(c));
        Command(c, "INSERT INTO schema_migrations (version, applied_at) VALUES ($1, EXTRACT(EPOCH FROM now())::BIGINT)",
                {std::to_string(m.version)});
      }
      Command(c, "COMMIT");
    } catch (...) {
      // The rollback's own result is dropped so that the first error is the one the caller sees.
      Result(PQexec(c, "ROLLBACK"));
      throw;
    }
  }

  const std::string uri_;
  std::mutex mutex_;
  std::condition_variable freed_;
  // Guarded by mutex_ once the constructor is done; connections out on a Lease are absent from it.
  std::vector<Connection> idle_;
};

}  // namespace

std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& uri, int connections) {
  return std::make_unique<PostgresScoreStore>(uri, connections);
}

}  // namespace sc::server
