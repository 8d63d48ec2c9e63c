#pragma once
// Records of real games: the bot plays headless as the app runs it, and each game over's
// record is kept as the app hands it to the leaderboard.
#include <cstdint>
#include <string>
#include <vector>

namespace sc::testing {

struct BotGame {
  std::int64_t score = 0;
  std::int32_t length = 0;
  std::string record;  // serialized
};

// The games over of `frames` frames of the bot's play with `seed`, ads left to chance.
std::vector<BotGame> PlayBotGames(std::uint64_t seed, long long frames);

}  // namespace sc::testing
