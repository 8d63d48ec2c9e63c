#pragma once
// Where accepted games are kept: SQLite in a file by default, PostgreSQL for a server that
// runs several verifiers against one database. Both hold the same schema, made by the same
// numbered migrations (store_migrations.h), and bind every value (nothing from a request is
// ever spliced into SQL). A record is stored at most once: its hash is unique.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sc::server {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One accepted game. The player is known by a hash of the install id, never the id itself.
struct StoredGame {
  std::string recordHash;
  std::string installHash;
  std::string name;
  std::int64_t score = 0;
  int length = 0;
  long long frames = 0;
  std::int64_t submittedAt = 0;  // seconds since 1970, UTC
};

// A row of the list: each player's best game of the period, best first.
struct TopRow {
  std::int64_t rank = 0;
  std::string name;
  std::int64_t score = 0;
  int length = 0;
  std::int64_t submittedAt = 0;
};

struct PlayerStanding {
  std::int64_t best = 0;
  std::int64_t rank = 0;
};

// Thread-safe: the server calls it from its request threads at once.
class ScoreStore {
 public:
  virtual ~ScoreStore() = default;
  // False when a game with this record hash was stored already (nothing changes then).
  virtual bool Insert(const StoredGame& game) = 0;
  virtual std::optional<StoredGame> FindByRecord(const std::string& recordHash) = 0;
  // 1 + the number of players whose best is above `score`.
  virtual std::int64_t RankOf(std::int64_t score) = 0;
  // Each player's best game played since `since`, at most n rows, ranked (equal scores
  // share a rank; the earlier game comes first).
  virtual std::vector<TopRow> Top(std::int64_t since, int n) = 0;
  virtual std::optional<PlayerStanding> Player(const std::string& installHash) = 0;
  // The highest migration applied.
  virtual int SchemaVersion() = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL (libpq's connection URI); anything
// else is a SQLite file. The schema is brought up to date before this returns.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& db);
std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& file);
std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& uri, int connections);

bool IsPostgresUri(const std::string& db);

// Ranks by competition ranking for rows already sorted best first.
void RankRows(std::vector<TopRow>& rows, std::int64_t firstRank = 1);

}  // namespace sc::server
