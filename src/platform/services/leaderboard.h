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
  std::int64_t score = 0;
  // Unknown for a best score that came from the stored preferences rather than a game.
  std::optional<std::int32_t> length;
  std::optional<std::chrono::sys_seconds> playedAt;
};

// "2026-12-24": the day of a game, in UTC.
std::string LeaderboardDate(std::chrono::sys_seconds when);

// The leaderboard's name and the player's entry, or nothing when they have none.
using ScoreLoaded =
    std::function<void(const std::string& leaderboardName, const std::optional<LeaderboardEntry>& entry)>;

class Leaderboard {
 public:
  virtual ~Leaderboard() = default;
  virtual const std::string& name() const = 0;
  // Records one finished game; false (with a warning) when it could not be kept.
  virtual bool RecordGame(std::int64_t score, std::int32_t length, std::chrono::sys_seconds playedAt) = 0;
  // The player's best entry now, or nothing.
  virtual std::optional<LeaderboardEntry> LocalUserScore() = 0;
  // The best `count` entries, best first; equal scores in the order they were reached.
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
  bool RecordGame(std::int64_t, std::int32_t, std::chrono::sys_seconds) override { return false; }
  std::optional<LeaderboardEntry> LocalUserScore() override { return std::nullopt; }
  std::vector<LeaderboardEntry> Top(int) override { return {}; }

 private:
  std::string name_ = "none";
};

}  // namespace sc
