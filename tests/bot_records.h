#pragma once
// Records of real games: the bot plays headless as the app runs it, and each game over's
// record is kept as the app hands it to the leaderboard.
#include <cstdint>
#include <string>
#include <vector>

#include "services/local_ad_service.h"

namespace sc::testing {

struct BotGame {
  std::int64_t score = 0;
  std::int32_t length = 0;
  std::string record;  // serialized
};

struct BotPlay {
  AdMode ads = AdMode::Chance;
  int homeAfter = -1;      // after that many game overs the back key goes home (the scene loads again)
  int* revives = nullptr;  // counts the revives taken, when given
};

// The games over of `frames` frames of the bot's play with `seed`.
std::vector<BotGame> PlayBotGames(std::uint64_t seed, long long frames, const BotPlay& play = {});

}  // namespace sc::testing
