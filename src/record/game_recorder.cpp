#include "record/game_recorder.h"

#include <array>
#include <bit>
#include <charconv>

#include "game/layers.h"
#include "game/rules.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/input.h"
#include "platform/io/input_recorder.h"
#include "record/record_start.h"

namespace sc {

namespace {

std::string Number(float v) {
  std::array<char, 32> buf{};
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return ec == std::errc{} ? std::string(buf.data(), end) : "0";
}

// Room left under the record's cap for everything but the events.
constexpr std::size_t kMaxEventBytes = kMaxGameRecordBytes - 64 * 1024;

}  // namespace

void GameRecorder::Attach(World& world) {
  world_ = &world;
  world.SetSceneLoadListener([this](int scene) {
    if (scene == kGameScene)
      StartAtLoad(*world_);
    else
      started_ = false;  // the splash, or a scene of no game
  });
}

void GameRecorder::StartAtLoad(World& world) {
  start_ = GameRecord{};
  start_.rules = kRulesVersion;
  start_.settingsHash = run_.settingsHash;
  start_.adMode = run_.adMode;
  start_.window = run_.window;
  CaptureRecordStart(world, start_);
  events_.clear();
  frame_ = -1;
  width_ = start_.screenWidth;
  height_ = start_.screenHeight;
  started_ = true;
  firstFrame_ = true;
  leaderboardAsked_ = false;
}

void GameRecorder::BeginFrame(const Input& input) {
  held_ = input.pointerHeld;
  virtual_ = input.virtualPointer;
  pos_ = input.pointerPosition;
  keys_ = input.keysHeld;
}

void GameRecorder::Record(const Input& input, float dt, int screenWidth, int screenHeight) {
  if (!started_) return;
  if (!leaderboardAsked_) {
    // The app may set the leaderboard after the first load: asked before the scene's
    // first frame, whose menu start asks it too.
    leaderboardAsked_ = true;
    if (world_) {
      if (const auto entry = world_->external().leaderboard().LocalUserScore()) start_.leaderboardBest = entry->score;
    }
  }
  if (firstFrame_) {
    // The input as the load left it (what BeginFrame saw), which the replay starts from.
    start_.heldAtLoad = {.pointerHeld = held_, .virtualPointer = virtual_, .x = pos_.x, .y = pos_.y, .keys = keys_};
    firstFrame_ = false;
  }
  ++frame_;
  if (events_.size() > kMaxEventBytes) return;  // GameOver refuses from here on
  const std::string f = "frame " + std::to_string(frame_) + " ";
  const float step = FrameStep(dt);
  if (std::bit_cast<std::uint32_t>(step) != std::bit_cast<std::uint32_t>(stepShown_)) {
    stepShown_ = step;
    stepText_ = Number(step);
  }
  events_ += f + "dt " + stepText_ + "\n";
  if (screenWidth != width_ || screenHeight != height_) {
    width_ = screenWidth;
    height_ = screenHeight;
    events_ += f + "size " + std::to_string(screenWidth) + " " + std::to_string(screenHeight) + "\n";
  }
  for (const std::string& line : InputRecorder::LinesFor(frame_, held_, pos_, keys_, input)) {
    events_ += line;
    events_ += '\n';
  }
}

std::string GameRecorder::GameOver(std::int64_t score, std::int32_t length) {
  if (!started_ || frame_ < 0) return {};
  if (events_.size() > kMaxEventBytes) {
    log::Warning("the game was too long to keep its record");
    return {};
  }
  GameRecord record = start_;
  record.events = events_;
  record.frames = frame_ + 1;
  record.claimedScore = score;
  record.claimedLength = length;
  return SerializeGameRecord(record);
}

}  // namespace sc
