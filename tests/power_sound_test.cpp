// The power-up sound player: the double-speed loop starting, stopping and running on, and
// the bomb sound taking over the shared source. A bare world holds just the player, so the
// state of play and the stored keys are set by hand; the backend records what it is told.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "flow/class_wide_state.h"
#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/media/audio.h"
#include "presentation/power_sound_manager.h"
#include "recording_audio.h"

namespace sc {
namespace {

using State = GameController::GameState;

using sc::testing::RecordingAudio;

const AudioClip kBomb{"bomb", "sounds/bomb.ogg"};
const AudioClip kLoop{"power_loop", "sounds/power_loop.ogg"};

class PowerSoundTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  void SetUp() override {
    ResetClassWideState();
    auto audio = std::make_unique<RecordingAudio>();
    audio_ = audio.get();
    WorldServices services;
    services.prefs = std::make_unique<MemoryPrefsStore>();
    services.audio = std::move(audio);
    world_ = std::make_unique<World>(std::move(services));
    GameObject& object = world_->CreateObject("PowerSound");
    source_ = &object.AddComponent<AudioSource>();
    player_ = &object.AddComponent<powerSoundManager>();
    player_->bombSound = &kBomb;
    player_->speedPowerSound = &kLoop;
    Frame();  // starts the player
  }
  void TearDown() override { ResetClassWideState(); }

  void Frame(int count = 1, float dt = kDt) {
    for (int i = 0; i < count; ++i) world_->Frame(dt);
  }
  PrefsStore& prefs() { return world_->prefs(); }

  std::unique_ptr<World> world_;
  RecordingAudio* audio_ = nullptr;
  AudioSource* source_ = nullptr;
  powerSoundManager* player_ = nullptr;
};

TEST_F(PowerSoundTest, TheObjectsStartMakesItTheClassWidePlayer) {
  EXPECT_EQ(powerSoundManager::_instance.get(), player_);
  EXPECT_FALSE(player_->isPlay);
  EXPECT_TRUE(audio_->voices.empty());
}

// One scripted step of a case.
struct Step {
  enum Kind { SetState, SetSound, SetSpeedCount, SetBombCount, Bomb, Frames } kind;
  int value = 0;  // the state, the stored value, or the number of frames
};
Step InState(State s) { return {Step::SetState, static_cast<int>(s)}; }
Step Sound(int v) { return {Step::SetSound, v}; }
Step SpeedCount(int v) { return {Step::SetSpeedCount, v}; }
Step BombCount(int v) { return {Step::SetBombCount, v}; }
Step UseBomb() { return {Step::Bomb, 0}; }
Step Frames(int n) { return {Step::Frames, n}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> sounding;  // what the backend still plays at the end
  bool isPlay;
  std::size_t started;  // sounds started in all
};

// Double speed running in GAME with "Sound" on: the speed loop is playing.
const std::vector<Step> kLooping = {InState(State::GAME), Sound(1), SpeedCount(1), Frames(1)};

std::vector<Step> Then(std::vector<Step> first, std::initializer_list<Step> more) {
  first.insert(first.end(), more);
  return first;
}

const Case kCases[] = {
    {"SpeedLoopStartsInGameWithSoundOn", kLooping, {"power_loop (loop)"}, true, 1},
    {"SpeedLoopStartsOnceWhileDoubleSpeedRuns", Then(kLooping, {Frames(30)}), {"power_loop (loop)"}, true, 1},
    {"NoLoopOnTheMenu", {InState(State::MENU), SpeedCount(1), Frames(5)}, {}, false, 0},
    {"NoLoopWithSoundOff", {InState(State::GAME), Sound(0), SpeedCount(1), Frames(5)}, {}, false, 0},
    {"NoLoopWithoutDoubleSpeed", {InState(State::GAME), Sound(1), Frames(5)}, {}, false, 0},
    {"LoopEndsAfterDoubleSpeedWithNoBombHeld", Then(kLooping, {SpeedCount(0), Frames(2)}), {}, false, 1},
    {"LoopRunsOnWhileABombIsHeld",
     Then(kLooping, {SpeedCount(0), BombCount(1), Frames(30)}),
     {"power_loop (loop)"},
     true,
     1},
    {"GameOverStopsTheLoop", Then(kLooping, {InState(State::GAMEOVER), Frames(2)}), {}, false, 1},
    {"SoundOffLeavesARunningLoopAlone",
     Then(kLooping, {Sound(0), SpeedCount(0), Frames(30)}),
     {"power_loop (loop)"},
     true,
     1},
    {"SoundOffLoopStillEndsAtGameOver", Then(kLooping, {Sound(0), InState(State::GAMEOVER), Frames(2)}), {}, false, 1},
    {"BombAloneIsPlayedOnce", {InState(State::GAME), UseBomb()}, {"bomb"}, false, 1},
    {"BombReplacesTheLoopWhichStaysGone", Then(kLooping, {UseBomb(), Frames(30)}), {"bomb"}, true, 2},
    // isPlay was left set, so the end of double speed still silences the source: the bomb too.
    {"EndOfDoubleSpeedCutsTheBombThatReplacedTheLoop",
     Then(kLooping, {UseBomb(), SpeedCount(0), Frames(2)}),
     {},
     false,
     2},
    // After a stop the next double speed starts the loop afresh.
    {"LoopComesBackWithTheNextDoubleSpeed",
     Then(kLooping, {SpeedCount(0), Frames(5), SpeedCount(1), Frames(1)}),
     {"power_loop (loop)"},
     true,
     2},
};

class PowerSoundCases : public PowerSoundTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PowerSoundCases, LeavesTheSourceAsExpected) {
  const Case& c = GetParam();
  for (const Step& step : c.steps) {
    switch (step.kind) {
      case Step::SetState:
        GameController::gameState = static_cast<State>(step.value);
        break;
      case Step::SetSound:
        prefs().SetInt(keys::Sound, step.value);
        break;
      case Step::SetSpeedCount:
        prefs().SetInt(keys::SpeedPowerCount, step.value);
        break;
      case Step::SetBombCount:
        prefs().SetInt(keys::DPowerCount, step.value);
        break;
      case Step::Bomb:
        player_->playSound();
        break;
      case Step::Frames:
        Frame(step.value);
        break;
    }
  }
  EXPECT_EQ(audio_->Sounding(), c.sounding);
  EXPECT_EQ(player_->isPlay, c.isPlay);
  EXPECT_EQ(audio_->voices.size(), c.started);
  EXPECT_FALSE(source_->loop && !c.isPlay) << "a stopped loop leaves looping off";
}

INSTANTIATE_TEST_SUITE_P(PowerSound, PowerSoundCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The stop waits 0.01 s of game time: on short frames the loop is still heard for a moment.
TEST_F(PowerSoundTest, TheLoopStopsOneHundredthOfASecondAfterDoubleSpeedEnds) {
  GameController::gameState = State::GAME;
  prefs().SetInt(keys::SpeedPowerCount, 1);
  Frame();
  prefs().SetInt(keys::SpeedPowerCount, 0);
  constexpr float kShort = 0.004f;
  Frame(2, kShort);  // the stop is asked for in the first of these, 0.004 s before the second ends
  EXPECT_EQ(audio_->Sounding(), std::vector<std::string>{"power_loop (loop)"});
  EXPECT_TRUE(player_->isPlay);
  Frame(2, kShort);
  EXPECT_TRUE(audio_->Sounding().empty());
  EXPECT_FALSE(player_->isPlay);
}

TEST_F(PowerSoundTest, TheBombSoundIsLoggedAndPlaysWithoutLooping) {
  ::testing::internal::CaptureStderr();
  player_->playSound();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Play Sound..."), std::string::npos) << err;
  ASSERT_EQ(audio_->voices.size(), 1u);
  EXPECT_EQ(audio_->voices[0].clip, "bomb");
  EXPECT_FALSE(audio_->voices[0].loop);
  EXPECT_EQ(source_->clip, &kBomb);
}

// The player is also reachable by name, as scene controls and delayed calls reach it.
TEST_F(PowerSoundTest, PlaySoundIsANamedOperation) {
  const NamedOp* op = player_->FindOperation("playSound");
  ASSERT_NE(op, nullptr);
  op->call(*player_);
  EXPECT_EQ(audio_->Sounding(), std::vector<std::string>{"bomb"});
}

// Without an audio source on its object the player still keeps its state and never crashes.
TEST(PowerSoundWithoutSource, KeepsItsStateSilently) {
  GameController::gameState = State::GAME;
  WorldServices services;
  services.prefs = std::make_unique<MemoryPrefsStore>();
  World world(std::move(services));
  auto& player = world.CreateObject("PowerSound").AddComponent<powerSoundManager>();
  world.prefs().SetInt(keys::SpeedPowerCount, 1);
  world.Frame(1.0f / 60);
  world.Frame(1.0f / 60);
  EXPECT_TRUE(player.isPlay);
  player.playSound();
  GameController::gameState = State::GAMEOVER;
  world.Frame(1.0f / 60);
  world.Frame(1.0f / 60);
  EXPECT_FALSE(player.isPlay);
  GameController::gameState = State::MENU;
}

}  // namespace
}  // namespace sc
