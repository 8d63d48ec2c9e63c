// The headless replay that proves a record: a world of its own on the calling thread,
// started from the record's start and fed its input, watched for the game over that ends it.
#include <time.h>

#include <exception>
#include <memory>

#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "game/layers.h"
#include "game/rules.h"
#include "platform/core/world.h"
#include "platform/io/assets.h"
#include "platform/io/event_script.h"
#include "platform/io/input_recorder.h"
#include "platform/io/prefs_store.h"
#include "platform/services/leaderboard.h"
#include "platform/ui/virtual_finger.h"
#include "record/game_record.h"
#include "record/local_ads.h"
#include "record/record_start.h"
#include "scenes/game_scene.h"
#include "scenes/settings.h"
#include "services/local_ad_service.h"

namespace sc {

namespace {

// The leaderboard as the recorded run saw it at the load: its best, nothing more (the rows
// it lists are only shown, never played on).
class RecordedLeaderboard final : public Leaderboard {
 public:
  // The best may be absent, which is a different case from a best of 0.
  explicit RecordedLeaderboard(std::optional<std::int64_t> best) : best_(best) {}
  const std::string& name() const override { return name_; }
  // Reports success but stores nothing, so a game that ends during the replay cannot change the
  // best that later reads get.
  bool RecordGame(std::int64_t, std::int32_t, std::chrono::sys_seconds, std::string) override { return true; }
  using Leaderboard::RecordGame;
  std::optional<LeaderboardEntry> LocalUserScore() override {
    if (!best_) return std::nullopt;
    LeaderboardEntry entry;
    entry.score = *best_;
    return entry;
  }
  std::vector<LeaderboardEntry> Top(int) override { return {}; }

 private:
  std::string name_ = "Best Score";
  std::optional<std::int64_t> best_;
};

// CPU time of this thread, seconds: the cap counts the replay's own work, not the
// machine's load.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // Joins whole seconds and nanoseconds: 2 s and 500000000 ns give 2.5.
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// For refusals with no replayed result to show: everything but the reason keeps its default.
VerifyResult Refused(std::string reason) {
  VerifyResult r;
  r.reason = std::move(reason);
  return r;
}

// Builds a world from the record's start, plays all its frames and compares the last game over
// with the claims. The caller has already checked that the settings exist and that there is at
// least one frame.
VerifyResult Replay(const GameRecord& record, const VerifyLimits& limits, const ReplayGround& ground,
                    const std::vector<InputEvent>& script, AdMode adMode) {
  struct GameOver {
    long long frame = -1;
    std::int64_t score = 0;
    std::int32_t length = 0;
  };
  // Every game over is kept, but only the last is judged, so an earlier one in the same record
  // does not refuse it.
  std::vector<GameOver> overs;
  // Declared outside the loop because the gameOver hook reads it to note the frame it fires in.
  long long frame = 0;

  auto prefs = std::make_unique<MemoryPrefsStore>();
  // Taken before the pointer is moved into the services: the move passes on ownership but leaves
  // the store where it is, so ApplyRecordStart can still fill it.
  PrefsStore& store = *prefs;
  WorldServices services;
  services.prefs = std::move(prefs);
  services.assets = std::make_shared<Assets>(ground.assetsFolder);
  services.ads = MakeLocalAds(ground.settings->ads, adMode, record.window);
  services.screenWidth = record.screenWidth;
  services.screenHeight = record.screenHeight;
  services.external.Set(std::unique_ptr<Leaderboard>(std::make_unique<RecordedLeaderboard>(record.leaderboardBest)));
  // Holds references to overs and frame, which are declared before the world and therefore outlive
  // it.
  services.hooks.gameOver = [&overs, &frame](std::int64_t score, std::int32_t length) {
    overs.push_back({frame, score, length});
    return std::string();
  };
  World world(std::move(services));
  // Applied ahead of LoadScene because capture happens at the load: the scene has to start from
  // the same random state, clock and stored values.
  if (std::string why = ApplyRecordStart(record, world, store); !why.empty()) return Refused(why);
  RegisterScenes(world, *ground.settings);
  world.LoadScene(kGameScene);
  Input& input = world.input();
  // Set after the load and before the first frame, as the recorder noted it. The input lines are
  // made by comparing each frame with the input before it, so a pointer already held at the load
  // needs this base.
  input.pointerHeld = record.heldAtLoad.pointerHeld;
  input.virtualPointer = record.heldAtLoad.virtualPointer;
  input.pointerPosition = Vec2{record.heldAtLoad.x, record.heldAtLoad.y};
  input.keysHeld = record.heldAtLoad.keys;

  EventPlayer events(script);
  VirtualFinger finger;
  const double cpuStart = ThreadCpuSeconds();
  for (; frame < record.frames; ++frame) {
    // The CPU clock is read on frames 0, 64, 128 and so on, to keep the reads few; a replay can
    // therefore run up to 64 frames past the cap before it is stopped.
    if ((frame & 63) == 0 && ThreadCpuSeconds() - cpuStart > limits.maxCpuSeconds)
      return Refused("the replay took more than " + std::to_string(limits.maxCpuSeconds) + " s of CPU time");
    float dt = 0;
    bool timed = false;
    for (const InputEvent& e : events.EventsFor(frame)) {
      if (e.kind == InputEvent::Kind::Dt) {
        dt = e.x;
        timed = true;
      } else if (e.kind == InputEvent::Kind::Size) {
        world.SetScreenSize(static_cast<int>(e.x), static_cast<int>(e.y));
      } else {
        ApplyInputEvent(e, world.input());
      }
    }
    // The recorder writes a step for every frame it keeps, and a guessed one would let the replay
    // drift from the recorded game.
    if (!timed) return Refused("frame " + std::to_string(frame) + " has no time step");
    // The recorder passed the step through FrameStep before writing it; doing it here as well
    // holds whatever step the record carries to the same rule.
    dt = FrameStep(dt);
    // The recorder takes the input before the virtual finger acts, so the finger is worked out
    // anew here, after the frame's events and before the world's frame.
    finger.Step(world, world.input(), dt);
    world.Frame(dt);
    // Quitting is accepted only on the last frame: with 100 frames, a quit at frame 99 passes and
    // one at 98 is refused, as later frames could not have been played.
    if (world.quitRequested() && frame + 1 < record.frames)
      return Refused("the game quit at frame " + std::to_string(frame));
  }

  VerifyResult result;
  result.frames = frame;
  if (overs.empty()) return Refused("no game ended in the record's " + std::to_string(record.frames) + " frames");
  const GameOver& last = overs.back();
  // Filled in before the checks, so a mismatch still reports what the replay reached.
  result.score = last.score;
  result.length = last.length;
  // Frames count from 0 and the recorder sets frames to the last index plus one, so a record of
  // 100 frames must end its game at frame 99.
  if (last.frame != record.frames - 1) {
    result.reason = "the last game ended at frame " + std::to_string(last.frame) + ", not on the record's last frame " +
                    std::to_string(record.frames - 1);
    return result;
  }
  if (last.score != record.claimedScore) {
    result.reason =
        "the replay scores " + std::to_string(last.score) + ", not the claimed " + std::to_string(record.claimedScore);
    return result;
  }
  if (last.length != record.claimedLength) {
    result.reason = "the replay's longest length is " + std::to_string(last.length) + ", not the claimed " +
                    std::to_string(record.claimedLength);
    return result;
  }
  // Reached only when the final frame, the score and the longest length all agree with the record.
  result.accepted = true;
  return result;
}

}  // namespace

// Everything but the mode and the interactive flag comes from the settings, so a replay has to run
// with the settings file of the recorded game to get the same ad outcomes.
std::unique_ptr<AdService> MakeLocalAds(const Settings::Ads& ads, AdMode mode, bool interactive) {
  LocalAdService::Config c;
  c.ids = ads.ids();
  c.readyDelay = ads.readyDelay;
  c.bannerDelay = ads.bannerDelay;
  c.cardLength = ads.cardLength;
  c.skipAfter = ads.skipAfter;
  c.fillChance = ads.fillChance;
  c.failChance = ads.failChance;
  c.mode = mode;
  c.interactive = interactive;
  return std::make_unique<LocalAdService>(std::move(c));
}

ReplayGround LoadReplayGround(const std::filesystem::path& assetsFolder, const std::filesystem::path& settingsFile) {
  ReplayGround ground;
  // Settings and hash come from the same file, which must not change between the two reads, or the
  // hash would vouch for other values than those replayed.
  ground.settings = std::make_shared<const Settings>(LoadSettings(settingsFile));
  ground.settingsHash = FileHash(settingsFile);
  ground.assetsFolder = assetsFolder;
  return ground;
}

// Runs the cheap checks on the record's own fields first, then parses its events, and only then
// pays for a replay. Each failure comes back as a reason.
VerifyResult VerifyGameRecord(const GameRecord& record, const VerifyLimits& limits, const ReplayGround& ground) {
  if (record.rules != kRulesVersion)
    return Refused("the record was played under rules " + std::to_string(record.rules) + ", these are rules " +
                   std::to_string(kRulesVersion));
  // Replay dereferences the settings without a check of its own.
  if (!ground.settings) return Refused("no settings to replay with");
  if (record.settingsHash != ground.settingsHash)
    return Refused("the record was played with other settings (" + record.settingsHash + ")");
  if (record.frames < 1) return Refused("the record has no frames");
  // Bounds the work before any event is parsed; a record of exactly maxFrames still passes.
  if (record.frames > limits.maxFrames)
    return Refused("the record's " + std::to_string(record.frames) + " frames are more than the " +
                   std::to_string(limits.maxFrames) + " allowed");
  // "chance" is matched here and other words go to ParseAdMode; an empty result means the word is
  // unknown.
  const std::optional<AdMode> adMode = record.adMode == "chance" ? AdMode::Chance : ParseAdMode(record.adMode);
  if (!adMode) return Refused("unknown ad mode " + record.adMode);
  if (*adMode != AdMode::Chance && !limits.allowForcedAds)
    return Refused("the ads' outcomes were forced (" + record.adMode + ")");
  // Every load of the game scene in play finds the powers switched off (a start of the
  // app and going home both switch them off): a record that starts with one on is made up.
  for (const RecordedField& f : record.classWide)
    if ((f.name == "UIManager.isDpwer" || f.name == "UIManager.isSpower" || f.name == "UIManager.isMpower") &&
        f.value != "0")
      return Refused("the record starts with a power switched on (" + f.name + ")");
  // The bought length is the offer's countdown, never more than its start.
  for (const RecordedPref& p : record.prefs)
    if (p.key == keys::SnakeLength.name && !p.isFloat && p.intValue > GameController::kMaxSnakeLength)
      return Refused("the record starts with more bought length than the offer gives");
  std::vector<InputEvent> script;
  try {
    script = RecordedEvents(record);
  } catch (const EventScriptError& e) {
    return Refused(e.what());
  }
  // The game's own faults (a rule that throws) refuse the record instead of the caller.
  try {
    return Replay(record, limits, ground, script, *adMode);
  } catch (const std::exception& e) {
    // Only exceptions derived from std::exception become a refusal; anything else still reaches
    // the caller.
    return Refused(std::string("the replay failed: ") + e.what());
  }
}

}  // namespace sc
