#pragma once
// Cycles the camera's background through four colours while a game runs: a countdown
// picks the pair, the game time swings the blend between them.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sc {

class Camera;
class GameObject;

class bgColorGradient final : public ComponentOf<bgColorGradient> {
 public:
  Color color1, color2, color3, color4;
  float duration = 1;      // one sweep of the blend, seconds (> 0)
  float timer = 60;        // countdown that selects the pair
  float originalTime = 0;  // reload value of the countdown, taken at start

  void Start() override;
  void Update() override;

  // The pair for a countdown value, or false at 60 and above (no colour that frame).
  static bool Pair(float timer, const bgColorGradient& g, Color& from, Color& to);
  // Rises from 0 to length as t goes from 0 to length, falls back by 2 x length, repeats.
  static double PingPong(double t, double length);

 private:
  // The camera beside this component, found once (again in a copy, whose owner differs).
  Camera* OwnCamera();
  const GameObject* owner_ = nullptr;
  Camera* camera_ = nullptr;
};

}  // namespace sc
