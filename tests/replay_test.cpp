// Recordings replay: a window's run, whose clock stalls now and then, recorded and played
// back from its own time steps gives the same game; and what a recording says about its
// run is read back for the replay's warnings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "bot/bot.h"
#include "flow/game_controller.h"
#include "game_fixture.h"
#include "platform/io/event_script.h"
#include "platform/io/file_checks.h"
#include "platform/io/input_recorder.h"
#include "platform/ui/virtual_finger.h"
#include "snake/snake_movement.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

class RecordedRun : public testing::WorldFixture {
 protected:
  void TearDown() override { fs::remove(file_); }

  void StartGame() {
    world_.reset();
    ResetClassWideState();
    WorldServices services;
    services.assets = GameAssets();
    services.ads = std::make_unique<LocalAdService>();
    services.seed = 4;
    MakeWorld(std::move(services));
    RegisterScenes(*world_, testing::DefaultSettings());
    world_->LoadScene(kGameScene);
  }

  // What the state line of a run tells, and where the snake's head is.
  std::string Snapshot() const {
    const GameController* gc = GameController::_instance.get();
    std::ostringstream s;
    s << GameStateName(GameController::gameState) << " score " << GameController::SCORE << " frames "
      << world_->time().frameCount << " objects " << world_->objectCount() << " time " << world_->time().time;
    if (gc && gc->SM) {
      s << " segments " << gc->SM->BodyParts.size();
      const Vec3 head = gc->SM->gameObject().position();
      s << " head " << head.x << "," << head.y;
    }
    return s.str();
  }

  const fs::path file_ = fs::temp_directory_path() / ("snake-replay-" + std::to_string(::getpid()) + ".txt");
};

// The frame loop of a window run with the bot, as the app records it (the recorder takes
// the input before the virtual finger), on the clock's steps as they came, stalls and all.
TEST_F(RecordedRun, StallsLongerThanASecondReplayTheSame) {
  std::vector<float> steps(900, 1.0f / 60);
  for (const auto& [frame, dt] : {std::pair{5, 2.5f}, {200, 1.3f}, {201, 0.4f}, {450, 2.5f}, {600, 0.0f}, {700, 7.0f}})
    steps[frame] = dt;

  StartGame();
  {
    InputRecorder recorder(file_, {.seed = 4, .settingsHash = "hash", .splashSkipped = true, .rules = 1},
                           /*window=*/true);
    Bot bot;
    VirtualFinger finger;
    for (std::size_t f = 0; f < steps.size(); ++f) {
      Input& input = world_->input();
      recorder.BeginFrame(input);
      bot.Step(*world_, input);
      recorder.Record(static_cast<long long>(f), input, steps[f], world_->screenWidth(), world_->screenHeight());
      finger.Step(*world_, input, steps[f]);
      world_->Frame(steps[f]);
    }
    ASSERT_EQ(recorder.Finish(), "");
  }
  ASSERT_EQ(GameController::gameState, GameController::GameState::GAME) << "the bot started a game";
  const std::string recorded = Snapshot();

  // The recording loads as a script (a step above a second used to be refused) ...
  std::vector<InputEvent> script;
  ASSERT_NO_THROW(script = LoadEventScript(file_));
  // ... and played back alone, on its own steps, gives the same game.
  StartGame();
  EventPlayer player(std::move(script));
  VirtualFinger finger;
  long long frames = 0;
  for (long long f = 0; !player.Finished(); ++f, ++frames) {
    float dt = -1;
    for (const InputEvent& e : player.EventsFor(f)) {
      if (e.kind == InputEvent::Kind::Dt)
        dt = e.x;
      else if (e.kind == InputEvent::Kind::Size)
        world_->SetScreenSize(static_cast<int>(e.x), static_cast<int>(e.y));
      else
        ApplyInputEvent(e, world_->input());
    }
    ASSERT_GE(dt, 0) << "frame " << f << " has its step";
    finger.Step(*world_, world_->input(), dt);
    world_->Frame(dt);
  }
  EXPECT_EQ(frames, static_cast<long long>(steps.size()));
  EXPECT_EQ(Snapshot(), recorded);
}

TEST(FrameStep, IsWhatTheWorldRuns) {
  const struct {
    float clock, want;
  } cases[] = {
      {1.0f / 60, 1.0f / 60},
      {1, 1},
      {1.2303367f, 1},
      {2.5f, 1},
      {1e30f, 1},
      {std::numeric_limits<float>::infinity(), 1},
      {0, 0},
      {-0.0f, 0},
      {-3, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    const float step = FrameStep(c.clock);
    EXPECT_EQ(step, c.want);
    EXPECT_FALSE(std::signbit(step)) << "written as 0, not -0";
  }
}

// The splash and rules lines are read back, and a replay that differs in either is told.
TEST(RecordedRunHeader, AnotherSplashChoiceOrRulesNumberWarns) {
  const std::string head = "# snake-climb input recording\n# seed 5\n# settings abc\n";
  const struct {
    const char* name;
    std::string text;
    bool replaySkips;
    int replayRules;
    const char* warning;  // the one warning's telling part, or null for none
  } cases[] = {
      {"skipped, replay skips", head + "# splash skipped\nframe 0 dt 0.1\n", true, 1, nullptr},
      {"skipped, replay shows", head + "# splash skipped\nframe 0 dt 0.1\n", false, 1,
       "recorded with the splash skipped"},
      {"shown, replay shows", head + "# splash shown\n", false, 1, nullptr},
      {"shown, replay skips", head + "# splash shown\n", true, 1, "recorded with the splash shown"},
      {"an older recording says neither", head + "frame 0 dt 0.1\n", true, 2, nullptr},
      {"only the opening comments count", head + "frame 0 dt 0.1\n# splash shown\n# rules 9\n", true, 1, nullptr},
      {"the same rules", head + "# rules 1\n", true, 1, nullptr},
      {"other rules", head + "# splash skipped\n# rules 1\n", true, 2,
       "recorded under rules 1, replayed under rules 2"},
      {"a damaged rules line is no rules line", head + "# rules x1\n", true, 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out =
        ReplayMismatches(ReadRecordedRunHeader(c.text),
                         {.seed = 5, .settingsHash = "abc", .splashSkipped = c.replaySkips, .rules = c.replayRules});
    ASSERT_EQ(out.size(), c.warning ? 1u : 0u);
    if (c.warning) {
      EXPECT_NE(out[0].find(c.warning), std::string::npos) << out[0];
      EXPECT_NE(out[0].find("the replay will differ"), std::string::npos) << out[0];
    }
  }
}

// What the recorder writes is what the reader reads.
TEST(RecordedRunHeader, TheRecorderWritesWhatTheReaderReads) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("recorded_run_header-" + std::to_string(::getpid()) + ".txt");
  const RecordedRunHeader run{.seed = 77, .settingsHash = "f00d", .splashSkipped = false, .rules = 3};
  {
    InputRecorder recorder(file, run, /*window=*/false);
    ASSERT_EQ(recorder.Finish(), "");
  }
  const FileText text = ReadRegularFile(file, 1 << 20);
  std::filesystem::remove(file);
  const RecordedRunHeader back = ReadRecordedRunHeader(text.text);
  EXPECT_EQ(back.seed, run.seed);
  EXPECT_EQ(back.settingsHash, run.settingsHash);
  EXPECT_EQ(back.splashSkipped, run.splashSkipped);
  EXPECT_EQ(back.rules, run.rules);
  EXPECT_TRUE(ReplayMismatches(back, run).empty());
}

}  // namespace
}  // namespace sc
