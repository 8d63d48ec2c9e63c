#pragma once
// The leaderboard service: every finished game is recorded, and the local player's score
// entry (their best game) is answered on the frame thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sc {

class Component;

struct LeaderboardEntry {
  std::int64_t score = 0;  // the game's score, or the stored best the board took in
  // Unknown for a best score that came from the stored preferences rather than a game.
  std::optional<std::int32_t> length;
  std::optional<std::chrono::sys_seconds> playedAt;  // when the game ended; unknown as above
};

// "2026-12-24": the day of a game, in UTC; "?" for a time the system cannot place.
std::string LeaderboardDate(std::chrono::sys_seconds when);

// The leaderboard's name and the player's entry, or nothing when they have none.
using ScoreLoaded =
    std::function<void(const std::string& leaderboardName, const std::optional<LeaderboardEntry>& entry)>;

class Leaderboard {
 public:
  virtual ~Leaderboard() = default;
  // The leaderboard's name, as its answers carry it.
  virtual const std::string& name() const = 0;
  // Records one finished game at once, with its record (the text that proves it by replay;
  // empty when the run keeps none); false when it was not kept (a store that fails says
  // why in a warning).
  virtual bool RecordGame(std::int64_t score, std::int32_t length, std::chrono::sys_seconds playedAt,
                          std::string record) = 0;
  bool RecordGame(std::int64_t score, std::int32_t length, std::chrono::sys_seconds playedAt) {
    return RecordGame(score, length, playedAt, std::string());
  }
  // The player's best entry now, or nothing; read in the call (LoadLocalUserScore defers it).
  virtual std::optional<LeaderboardEntry> LocalUserScore() = 0;
  // The best `count` entries, best first; equal scores in the order they were reached. None
  // for a count of 0 or below; a store may cap a large count.
  virtual std::vector<LeaderboardEntry> Top(int count) = 0;

  // Asks for the player's entry: `onLoaded` gets it in the next frame, from a routine of
  // `requester`, so the answer never arrives inside the caller and never reaches a
  // component whose object (or scene) has gone in between.
  void LoadLocalUserScore(Component& requester, ScoreLoaded onLoaded);
};

// Headless runs without a leaderboard: keeps nothing, so every entry is missing.
class NullLeaderboard final : public Leaderboard {
 public:
  const std::string& name() const override { return name_; }
  bool RecordGame(std::int64_t, std::int32_t, std::chrono::sys_seconds, std::string) override { return false; }
  using Leaderboard::RecordGame;
  std::optional<LeaderboardEntry> LocalUserScore() override { return std::nullopt; }
  std::vector<LeaderboardEntry> Top(int) override { return {}; }

 private:
  std::string name_ = "none";
};

}  // namespace sc
