/*
 * Plays the real game headless with a bot and collects one row per game over. PlayBotGames builds
 * a world with in-memory prefs, local ads and a leaderboard that keeps each row, then steps it
 * frame by frame. Within a frame the input is chosen first, then recorded, then passed through the
 * finger, and only then does the world advance. The rows come back through the leaderboard, whose
 * game count also decides when to go home.
 */
#include "bot_records.h"

#include <memory>

#include "bot/bot.h"
#include "flow/class_wide_state.h"
#include "flow/game_controller.h"
#include "platform/core/world.h"
#include "platform/io/input_recorder.h"
#include "platform/io/prefs_store.h"
#include "platform/services/leaderboard.h"
#include "platform/ui/virtual_finger.h"
#include "record/game_recorder.h"
#include "record/local_ads.h"
#include "scenes/game_scene.h"
#include "scenes/settings.h"

namespace sc::testing {

namespace {

const char* const kAssets = SNAKE_SOURCE_DIR "/assets";
const char* const kSettings = SNAKE_SOURCE_DIR "/assets/settings.json";

// Keeps each game's row with its record.
class KeptRows final : public Leaderboard {
 public:
  const std::string& name() const override { return name_; }
  bool RecordGame(std::int64_t score, std::int32_t length, std::chrono::sys_seconds, std::string record) override {
    games.push_back({score, length, std::move(record)});
    return true;
  }
  using Leaderboard::RecordGame;
  std::optional<LeaderboardEntry> LocalUserScore() override { return std::nullopt; }
  std::vector<LeaderboardEntry> Top(int) override { return {}; }
  std::vector<BotGame> games;

 private:
  std::string name_ = "kept";
};

}  // namespace

std::vector<BotGame> PlayBotGames(std::uint64_t seed, long long frames, const BotPlay& play) {
  // Class-wide fields outlive a World, so without this a second call in the same process would
  // start from the last game's state.
  ResetClassWideState();
  const Settings settings = LoadSettings(kSettings);
  const std::string mode = play.ads == AdMode::Fill ? "fill" : play.ads == AdMode::NoFill ? "nofill" : "chance";
  GameRecorder recorder({.settingsHash = FileHash(kSettings), .adMode = mode, .window = false});
  WorldServices services;
  services.prefs = std::make_unique<MemoryPrefsStore>();
  services.assets = std::make_shared<Assets>(kAssets);
  services.ads = MakeLocalAds(settings.ads, play.ads, false);
  services.seed = seed;
  auto kept = std::make_unique<KeptRows>();
  // The world's services take ownership below; this pointer stays valid only while the world
  // lives.
  KeptRows* rows = kept.get();
  services.external.Set(std::unique_ptr<Leaderboard>(std::move(kept)));
  // Holds the recorder by reference, which works because the recorder is declared before the world
  // and so is destroyed after it.
  services.hooks.gameOver = [&recorder](std::int64_t score, std::int32_t length) {
    return recorder.GameOver(score, length);
  };
  World world(std::move(services));
  recorder.Attach(world);
  RegisterScenes(world, settings);
  world.LoadScene(kGameScene);
  Bot bot;
  VirtualFinger finger;
  bool wentHome = false;
  for (long long frame = 0; frame < frames; ++frame) {
    recorder.BeginFrame(world.input());
    // The default homeAfter of -1 never equals a size, so the bot then plays every frame. With 2,
    // the back key goes down once, in the first frame that starts in GAMEOVER with two rows kept,
    // and the bot sits that frame out.
    if (!wentHome && static_cast<int>(rows->games.size()) == play.homeAfter &&
        GameController::gameState == GameController::GameState::GAMEOVER) {
      world.input().backDown = true;
      wentHome = true;
    } else {
      bot.Step(world, world.input());
    }
    const float dt = FrameStep(1.0f / 60);
    recorder.Record(world.input(), dt, world.screenWidth(), world.screenHeight());
    finger.Step(world, world.input(), dt);
    // Taken before the frame runs, so a step from REVIVE to GAME within it counts as one revive.
    const GameController::GameState before = GameController::gameState;
    world.Frame(dt);
    if (play.revives && before == GameController::GameState::REVIVE &&
        GameController::gameState == GameController::GameState::GAME)
      ++*play.revives;
  }
  // Copied out before the world, and the leaderboard with it, is destroyed.
  return rows->games;
}

}  // namespace sc::testing
