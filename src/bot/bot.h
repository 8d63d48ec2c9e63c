#pragma once
// The autoplay bot: presses start, then steers the snake through the field the way a
// careful player would, by feeding the same pointer input a finger gives.
//
// Each frame it picks a lane: the one whose next block ahead costs the fewest segments,
// with food counting in its favour; a block the snake cannot survive is taken only when
// no lane is open. Bars standing between lanes near the head rule out crossing them.
// Every wait and every steering gain is in game seconds, so the bot plays the same at
// any frame time.
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/io/input.h"

namespace sc {

class World;

class Bot {
 public:
  Bot();

  // Writes this frame's pointer input; call after the frame's other input was applied.
  void Step(const World& world, Input& input);

  static constexpr float kLookahead = 7;          // world units ahead that count
  static constexpr double kSettle = 0.75;         // seconds: a ready check, a card opening, a delayed step
  static constexpr double kAfterClose = 1.0 / 6;  // seconds after closing an ad card

 private:
  void ClickObject(const World& world, const GameObject& button, Input& input);
  // The revive offer and the game-over screen: take the revive, buy the rematch's length
  // when the offer pays, then continue (or restart).
  void EndScreens(const World& world, Input& input);
  bool ClickIfShown(const World& world, std::string_view name, Input& input);
  void Steer(const World& world, Input& input);
  int ChooseLane(const World& world, Vec3 head, float u, int segments);
  // A bar level with the head stands on this lane boundary (barsBeside_ of this frame).
  bool BarBetween(float boundaryX, float u) const;

  bool pressing_ = false;      // the pointer is down
  double clock_ = 0;           // game seconds the bot has seen, unscaled
  double waitUntil_ = 0;       // lets a click take effect (an ad, a delayed step) until then
  bool watched_ = false;       // the game-over offer was taken for this game over
  bool clickPending_ = false;  // a UI click's press went out last frame
  int lane_ = 0;
  float fingerX_ = 0;                             // screen pixels
  std::vector<GameObject*> boxes_, food_, bars_;  // this frame's, kept for their capacity
  std::vector<float> barsBeside_;                 // x of this frame's bars level with the head
};

}  // namespace sc
