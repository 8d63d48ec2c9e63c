#pragma once
// Keeps the record of the game being played: from each load of the game scene, the input
// of every frame, so that at a game over the record of that game (game_record.h) is ready
// to be kept with its leaderboard row.
//
// The app calls BeginFrame and Record around its devices exactly as it does for an input
// recording (platform/io/input_recorder.h), and routes the world's gameOver hook to
// GameOver. Lines are kept in memory from the load on: a record holds the frames since the
// load, about 20 bytes a frame.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "record/game_record.h"

namespace sc {

class World;
struct Input;

class GameRecorder {
 public:
  // What the run is, beyond the world: its settings file's hash and the ad stand-in's mode
  // ("chance" unless forced) and whether its cards wait for a player's close.
  struct Run {
    std::string settingsHash;
    std::string adMode = "chance";
    bool window = false;
  };
  explicit GameRecorder(Run run) : run_(std::move(run)) {}

  // Listens for the world's scene loads (replacing any scene-load listener).
  void Attach(World& world);

  // As InputRecorder: before this frame's devices write the input, and once they have
  // (before the virtual finger), with the frame's time step as the world takes it.
  void BeginFrame(const Input& input);
  void Record(const Input& input, float dt, int screenWidth, int screenHeight);

  // The serialized record of the game that has just ended with this score and longest
  // length; empty before any game scene has loaded or once the record would be too large.
  std::string GameOver(std::int64_t score, std::int32_t length);

  bool recording() const { return started_; }

 private:
  void StartAtLoad(World& world);

  Run run_;
  World* world_ = nullptr;
  bool started_ = false;     // a game scene has loaded: lines are kept
  bool firstFrame_ = false;  // the next Record is frame 0 of the record
  bool leaderboardAsked_ = false;
  GameRecord start_;  // the start as the load left it; claims filled at GameOver
  std::string events_;
  // The last frame step and its text: the step rarely changes, and a float's text is slow
  // to make in the browser build.
  float stepShown_ = 0;
  std::string stepText_ = "0";
  long long frame_ = -1;  // the record's frame of the last Record
  bool held_ = false, virtual_ = false;
  Vec2 pos_;
  std::vector<std::string> keys_;
  int width_ = 0, height_ = 0;
};

}  // namespace sc
