#pragma once
// The world leaderboard as the TOP 10 panel shows it: the best rows of every player and
// this player's best and rank, fetched away from the frame thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sc {

struct WorldRow {
  std::int64_t rank = 0;
  std::string name;
  std::int64_t score = 0;
  std::int32_t length = 0;
  std::string date;  // as the server gives it
};

struct WorldStanding {
  bool reached = false;  // the server answered; the rest is empty otherwise
  std::vector<WorldRow> top;
  std::optional<std::int64_t> best, rank;  // the player's; none before a first game there
};

class WorldBoard {
 public:
  virtual ~WorldBoard() = default;
  // Asks for the standing (frame thread, returns at once); a request made while one is on
  // its way is folded into it.
  virtual void Request() = 0;
  // The answer of the last request, once, when it has come (frame thread).
  virtual std::optional<WorldStanding> Poll() = 0;
};

}  // namespace sc
