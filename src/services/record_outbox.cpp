/*
 * Lets a sender work through the queued rows of the leaderboard's records table over a SQLite
 * connection of its own. Each query or update opens that connection on demand and gives an empty
 * or false result when it cannot. A row is picked by its due time, then either marked answered,
 * which takes it out of the queue, or postponed, which leaves it queued with a new due time.
 */
#include "services/record_outbox.h"

#include <sqlite3.h>

#include "platform/core/log.h"
#include "platform/core/text_escape.h"

namespace sc {

namespace {

constexpr int kApplicationId = 0x536E436C;  // the leaderboard's marks
constexpr int kSchemaVersion = 2;

using Statement = std::unique_ptr<sqlite3_stmt, SqliteLeaderboard::StatementFinalizer>;

Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return nullptr;
  }
  return Statement(raw);
}

// A failed query and a missing row both give -1, which matches neither mark in Open and which
// Waiting raises to 0.
int ReadInt(sqlite3* db, const char* sql) {
  Statement s = Prepare(db, sql);
  return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
}

std::string Text(sqlite3_stmt* s, int column) {
  // The text is fetched before its byte count, so the count measures the UTF-8 form; using it
  // keeps a value with a NUL inside whole.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

}  // namespace

RecordOutbox::RecordOutbox(std::filesystem::path file) : file_(std::move(file)) {}
RecordOutbox::~RecordOutbox() = default;

// Opened at the first use and kept; a file that is missing or not ours is looked at again
// at the next use (the leaderboard may make or bring it up to date meanwhile).
bool RecordOutbox::Open() {
  if (db_) return true;
  sqlite3* raw = nullptr;
  // The prefix keeps SQLite from reading a relative name such as :memory: as something other than
  // a file.
  const std::string location = file_.is_relative() ? "./" + file_.string() : file_.string();
  const int rc = sqlite3_open_v2(location.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  // Owned before the result is checked, as SQLite usually hands back a connection to close even
  // when opening fails.
  std::unique_ptr<sqlite3, SqliteLeaderboard::DbCloser> db(raw);
  if (rc != SQLITE_OK) return false;
  sqlite3_busy_timeout(db.get(), 2000);
  if (ReadInt(db.get(), "PRAGMA application_id") != kApplicationId ||
      ReadInt(db.get(), "PRAGMA user_version") != kSchemaVersion)
    return false;
  db_ = std::move(db);
  return true;
}

std::optional<RecordOutbox::Item> RecordOutbox::NextDue(std::int64_t now) {
  if (!Open()) return std::nullopt;
  Statement s = Prepare(db_.get(),
                        "SELECT game, hash, record, tries FROM records WHERE state = 'queued' AND next_try <= ?1 "
                        "ORDER BY game LIMIT 1");
  if (!s) return std::nullopt;
  sqlite3_bind_int64(s.get(), 1, now);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  Item item;
  item.game = sqlite3_column_int64(s.get(), 0);
  item.hash = Text(s.get(), 1);
  item.record = Text(s.get(), 2);
  item.tries = sqlite3_column_int(s.get(), 3);
  return item;
}

std::optional<std::int64_t> RecordOutbox::NextTryAt() {
  if (!Open()) return std::nullopt;
  Statement s = Prepare(db_.get(), "SELECT min(next_try) FROM records WHERE state = 'queued'");
  // min() over no rows still yields one row, holding NULL, so the column type tells an empty queue
  // from a due time.
  if (!s || sqlite3_step(s.get()) != SQLITE_ROW || sqlite3_column_type(s.get(), 0) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(s.get(), 0);
}

bool RecordOutbox::MarkAnswered(std::int64_t game, bool accepted, std::string_view answer) {
  if (!Open()) return false;
  Statement s = Prepare(db_.get(), "UPDATE records SET state = ?2, answer = ?3 WHERE game = ?1");
  if (!s) return false;
  sqlite3_bind_int64(s.get(), 1, game);
  sqlite3_bind_text(s.get(), 2, accepted ? "sent" : "refused", -1, SQLITE_STATIC);
  // At most 4096 bytes of the answer are kept, and SQLite copies them because the view belongs to
  // the caller.
  sqlite3_bind_text(s.get(), 3, answer.data(), static_cast<int>(std::min<std::size_t>(answer.size(), 4096)),
                    SQLITE_TRANSIENT);
  const int rc = sqlite3_step(s.get());
  if (rc != SQLITE_DONE) log::Warning("outbox: cannot mark a record sent: " + std::string(sqlite3_errstr(rc)));
  return rc == SQLITE_DONE;
}

bool RecordOutbox::Postpone(std::int64_t game, int tries, std::int64_t nextTry) {
  if (!Open()) return false;
  // The state is left alone, so the record stays queued and NextDue passes over it until its `now`
  // reaches nextTry.
  Statement s = Prepare(db_.get(), "UPDATE records SET tries = ?2, next_try = ?3 WHERE game = ?1");
  if (!s) return false;
  sqlite3_bind_int64(s.get(), 1, game);
  sqlite3_bind_int(s.get(), 2, tries);
  sqlite3_bind_int64(s.get(), 3, nextTry);
  return sqlite3_step(s.get()) == SQLITE_DONE;
}

int RecordOutbox::Waiting() {
  if (!Open()) return 0;
  return std::max(0, ReadInt(db_.get(), "SELECT count(*) FROM records WHERE state = 'queued'"));
}

}  // namespace sc
