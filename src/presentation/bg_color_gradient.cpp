/*
 * Each frame in the GAME state takes a step off the countdown, turns it into a pair of colours and
 * writes their blend to the camera. In other states the countdown and the colour stay as they are.
 * The blend's phase comes from the world's time, so the pair can change in mid-sweep.
 */
#include "presentation/bg_color_gradient.h"

#include <cmath>

#include "flow/game_controller.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"

namespace sc {

void bgColorGradient::Start() { originalTime = timer; }

void bgColorGradient::Update() {
  if (GameController::gameState != GameController::GameState::GAME) return;
  // The fixed step, not the frame time: the countdown's speed follows the frame rate.
  timer -= world().time().fixedDeltaTime;
  Color from, to;
  if (Pair(timer, *this, from, to)) {
    const float f = static_cast<float>(PingPong(world().time().time, duration) / duration);
    if (Camera* camera = OwnCamera())
      camera->backgroundColor = {from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f,
                                 from.b + (to.b - from.b) * f, from.a + (to.a - from.a) * f};
  }
  // Reloaded after the colour is set: a countdown just below 0 still shows the first pair for this
  // frame.
  if (timer < 0) timer = originalTime;
}

Camera* bgColorGradient::OwnCamera() {
  if (owner_ != &gameObject()) {
    owner_ = &gameObject();
    camera_ = gameObject().GetComponent<Camera>();
  }
  return camera_;
}

bool bgColorGradient::Pair(float t, const bgColorGradient& g, Color& from, Color& to) {
  if (t < 15) {
    from = g.color1, to = g.color2;
  } else if (t < 30) {
    from = g.color2, to = g.color3;
  } else if (t < 45) {
    from = g.color3, to = g.color4;
  } else if (t < 60) {
    from = g.color4, to = g.color1;
  } else {
    return false;
  }
  return true;
}

// With t 3 and length 2 the period is 4 and r is 3, so the result is 1, halfway down.
double bgColorGradient::PingPong(double t, double length) {
  const double period = 2 * length;
  const double r = t - std::floor(t / period) * period;
  return length - std::abs(r - length);
}

}  // namespace sc
