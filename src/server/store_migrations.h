#pragma once
// The schema, as numbered steps. A database records the steps it has had in
// schema_migrations; opening it runs the ones it lacks, each in its own transaction, in
// order. A step, once released, is never edited: a change is a new step. Each step is
// written once per dialect, the two kept to the same tables, columns and constraints.
#include <string_view>

namespace sc::server {

struct Migration {
  int version;
  std::string_view sqlite;
  std::string_view postgres;
};

inline constexpr Migration kMigrations[] = {
    {1,
     "CREATE TABLE games ("
     " id INTEGER PRIMARY KEY,"
     " record_hash TEXT NOT NULL UNIQUE,"
     " install_hash TEXT NOT NULL,"
     " name TEXT NOT NULL,"
     " score INTEGER NOT NULL,"
     " length INTEGER NOT NULL,"
     " frames INTEGER NOT NULL,"
     " submitted_at INTEGER NOT NULL);"
     "CREATE INDEX games_by_score ON games (score DESC, id);"
     "CREATE INDEX games_by_install ON games (install_hash, score DESC);",
     "CREATE TABLE games ("
     " id BIGSERIAL PRIMARY KEY,"
     " record_hash TEXT NOT NULL UNIQUE,"
     " install_hash TEXT NOT NULL,"
     " name TEXT NOT NULL,"
     " score BIGINT NOT NULL,"
     " length INTEGER NOT NULL,"
     " frames BIGINT NOT NULL,"
     " submitted_at BIGINT NOT NULL);"
     "CREATE INDEX games_by_score ON games (score DESC, id);"
     "CREATE INDEX games_by_install ON games (install_hash, score DESC);"},
    // The day's and week's lists read games by time.
    {2, "CREATE INDEX games_by_time ON games (submitted_at);", "CREATE INDEX games_by_time ON games (submitted_at);"},
};

// Shared by both dialects: the list is each player's best game (the earliest among equal
// scores) of the games since ?1, best first; ?2 rows at most.
inline constexpr std::string_view kTopQueryBody =
    "SELECT g.name, g.score, g.length, g.submitted_at FROM games g"
    " WHERE g.submitted_at >= $1 AND NOT EXISTS ("
    "  SELECT 1 FROM games h WHERE h.install_hash = g.install_hash AND h.submitted_at >= $1"
    "  AND (h.score > g.score OR (h.score = g.score AND h.id < g.id)))"
    " ORDER BY g.score DESC, g.id ASC LIMIT $2";

}  // namespace sc::server
