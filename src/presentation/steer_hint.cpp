#include "presentation/steer_hint.h"

#include <cmath>
#include <numbers>

#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"

namespace sc {

void SteerHint::Start() {
  if (finger) fingerRest_ = finger->localPosition;
  done_ = Get(world().prefs(), keys::SteerHintDone) == 1;
  Show(false);
}

void SteerHint::Show(bool on) {
  shown_ = on;
  if (hint && hint->activeSelf() != on) hint->SetActive(on);
}

void SteerHint::Update() {
  if (done_) return;
  GameController* gc = GameController::_instance.get();
  if (GameController::gameState != GameController::GameState::GAME || (gc && gc->paused())) {
    Show(false);
    return;
  }
  const Input& in = world().input();
  if (in.pointerDown) pressAt_ = in.pointerPosition;
  if (in.pointerHeld && !in.pointerDown) {
    const Vec2 d{in.pointerPosition.x - pressAt_.x, in.pointerPosition.y - pressAt_.y};
    if (std::hypot(d.x, d.y) >= dragPixels) {
      world().prefs().SetInt(keys::SteerHintDone, 1);
      done_ = true;
      Show(false);
      return;
    }
  }
  Show(true);
  phase_ = std::fmod(phase_ + world().time().unscaledDeltaTime / period, 1.0f);
  if (finger)
    finger->localPosition = {fingerRest_.x + swing * std::sin(2 * std::numbers::pi_v<float> * phase_), fingerRest_.y,
                             fingerRest_.z};
}

}  // namespace sc
