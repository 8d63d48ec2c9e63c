/*
 * Answers score requests a frame late through a coroutine, and formats a game's time as its UTC
 * day.
 */
#include "platform/services/leaderboard.h"

#include <ctime>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace sc {

namespace {
// The callback is taken by value so the coroutine owns it across the wait; the board is only
// referenced and must outlive it.
Routine DeliverScore(Leaderboard& board, ScoreLoaded onLoaded) {
  co_await NextFrame{};
  if (onLoaded) onLoaded(board.name(), board.LocalUserScore());
}
}  // namespace

void Leaderboard::LoadLocalUserScore(Component& requester, ScoreLoaded onLoaded) {
  requester.StartCoroutine(DeliverScore(*this, std::move(onLoaded)));
}

std::string LeaderboardDate(std::chrono::sys_seconds when) {
  const std::time_t t = static_cast<std::time_t>(when.time_since_epoch().count());
  std::tm parts{};
  if (!gmtime_r(&t, &parts)) return "?";
  char text[32];
  return std::strftime(text, sizeof text, "%Y-%m-%d", &parts) ? text : "?";
}

}  // namespace sc
