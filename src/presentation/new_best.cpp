/*
 * Activation compares the score with the stored best once and keeps the answer; Update pulses the
 * badge only while that answer is true.
 */
#include "presentation/new_best.h"

#include <cmath>
#include <numbers>

#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "platform/core/portable_math.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"

namespace sc {

void NewBest::OnActiveChanged(bool activeInHierarchy) {
  if (!activeInHierarchy) return;
  const double before = Get(world().prefs(), keys::BestScore);
  beaten_ = GameController::SCORE > 0 && static_cast<double>(GameController::SCORE) > before;
  phase_ = 0;
  if (badge) {
    badge->SetActive(beaten_);
    // A badge left in mid-pulse starts again at its plain size.
    badge->localScale = {1, 1, 1};
  }
}

void NewBest::Update() {
  if (!beaten_ || !badge) return;
  // Unscaled time keeps the pulse going whatever the time scale; the remainder carries into the
  // next pulse.
  phase_ = std::fmod(phase_ + world().time().unscaledDeltaTime / period, 1.0f);
  // In steps of 1/40, so the badge's text renders at a handful of sizes.
  const float s = 1 + std::round(pulse * 0.5f * (1 - portable::Cos(2 * std::numbers::pi_v<float> * phase_)) * 40) / 40;
  // With pulse 0.08 and phase 0.5, s is 1.075.
  badge->localScale = {s, s, 1};
}

}  // namespace sc
