#pragma once
// The records waiting to be sent to a world leaderboard: the records table of the local
// leaderboard's database (services/sqlite_leaderboard.h), read and marked through a
// connection of its own, so the sender's thread never shares the leaderboard's.
//
// A record is sent until a server has answered it (accepted or refused), at least once:
// a kill between the answer and its mark sends it again, which the server takes as the
// same record (it knows records by their hash). The file is never made here, and one that
// is not the leaderboard's current database is left alone (every call then finds nothing).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/sqlite_leaderboard.h"

namespace sc {

class RecordOutbox {
 public:
  struct Item {
    std::int64_t game = 0;  // the game's row
    std::string hash;       // SHA-256 of the record
    std::string record;
    int tries = 0;  // sends that got no answer so far
  };

  explicit RecordOutbox(std::filesystem::path file);
  ~RecordOutbox();
  RecordOutbox(const RecordOutbox&) = delete;
  RecordOutbox& operator=(const RecordOutbox&) = delete;

  // The oldest waiting record due at `now` (seconds since 1970), or nothing.
  std::optional<Item> NextDue(std::int64_t now);
  // When the earliest waiting record falls due, or nothing when none waits.
  std::optional<std::int64_t> NextTryAt();
  // The server answered: sent (accepted, or already known) or refused; `answer` is kept.
  bool MarkAnswered(std::int64_t game, bool accepted, std::string_view answer);
  // No answer (offline, busy): tried again at `nextTry`.
  bool Postpone(std::int64_t game, int tries, std::int64_t nextTry);
  // Records still waiting.
  int Waiting();

 private:
  bool Open();
  std::filesystem::path file_;
  std::unique_ptr<sqlite3, SqliteLeaderboard::DbCloser> db_;
};

}  // namespace sc
