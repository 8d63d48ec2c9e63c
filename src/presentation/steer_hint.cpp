/*
 * Shows the steering hint over a running game until it sees a drag, then stores that and goes
 * idle. Update hides the hint outside play or in a pause, measures the pointer's travel from its
 * press, and otherwise shows, fades and swings it. Fade asks CoverBox which part of the world the
 * hint covers and CoverAlpha how opaque it may be there. Start has to run first, as it takes the
 * finger's rest place and the stored flag.
 */
#include "presentation/steer_hint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "platform/core/portable_math.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace sc {

namespace {
// A block's look reaches a little beyond its solid box.
constexpr float kLookMargin = 0.1f;
}  // namespace

void SteerHint::Start() {
  if (finger) fingerRest_ = finger->localPosition;
  done_ = Get(world().prefs(), keys::SteerHintDone) == 1;
  Show(false);
}

void SteerHint::Show(bool on) {
  shown_ = on;
  if (!on) alpha_ = 0;  // each showing fades in
  if (hint && hint->activeSelf() != on) hint->SetActive(on);
}

float SteerHint::CoverAlpha(const Box2& cover, std::span<const Box2> blocks, float reach) {
  float alpha = 1;
  for (const Box2& b : blocks) {
    if (b.max.x + kLookMargin <= cover.min.x || b.min.x - kLookMargin >= cover.max.x) continue;  // beside it
    if (b.max.y + kLookMargin < cover.min.y) continue;                                           // gone below it
    // With reach 2.5, a block whose bottom is 1.35 above the cover has a gap of 1.25 after the
    // margin and allows an opacity of 0.5. An overlapping block gives a negative gap, which clamps
    // to 0. The lowest result among the blocks wins.
    const float gap = b.min.y - kLookMargin - cover.max.y;
    alpha = std::min(alpha, reach > 0 ? std::clamp(gap / reach, 0.0f, 1.0f) : (gap > 0 ? 1.0f : 0.0f));
  }
  return alpha;
}

bool SteerHint::CoverBox(Box2& out) const {
  const Camera* camera = world().mainCamera();
  if (!camera) return false;
  float left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  const auto add = [&](const GameObject* o, float widen) {
    if (!o) return;
    const auto* image = o->GetComponent<UiImage>();
    float x, y, w, h;
    if (!image || !UiSystem::ScreenRect(world(), *o, image->size, x, y, w, h)) return;
    x -= widen;
    w += 2 * widen;
    left = any ? std::min(left, x) : x;
    top = any ? std::min(top, y) : y;
    right = any ? std::max(right, x + w) : x + w;
    bottom = any ? std::max(bottom, y + h) : y + h;
    any = true;
  };
  add(back.get(), 0);
  add(finger.get(), swing * UiSystem::Scale(world()));  // anywhere along its sweep
  if (!any) return false;
  // Screen y grows downward here, so left and bottom give the box's minimum corner in the world.
  const Vec3 a = camera->ScreenToWorldPoint({left, bottom}), b = camera->ScreenToWorldPoint({right, top});
  out = {{a.x, a.y}, {b.x, b.y}};
  return true;
}

// Out at once as a block comes near, back in gradually once none is.
void SteerHint::Fade() {
  Box2 cover;
  // Without a cover box there is nothing to keep clear of, so full opacity is the target.
  const float target = CoverBox(cover) ? CoverAlpha(cover, blocks_.Gather(world()), fadeReach) : 1.0f;
  const float rise = fadeInTime > 0 ? world().time().unscaledDeltaTime / fadeInTime : 1.0f;
  // A fall in the target applies in the same frame, while a rise is limited: a frame of 0.1 s with
  // fadeInTime 0.5 adds at most 0.2.
  alpha_ = std::min(target, alpha_ + rise);
  if (fade) fade->alpha = alpha_;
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
    // Straight distance from the press point, not the length of the path, so small wobbles do not
    // add up to a drag.
    const Vec2 d{in.pointerPosition.x - pressAt_.x, in.pointerPosition.y - pressAt_.y};
    if (portable::Hypot(d.x, d.y) >= dragPixels) {
      world().prefs().SetInt(keys::SteerHintDone, 1);
      done_ = true;
      Show(false);
      return;
    }
  }
  Show(true);
  Fade();
  // The phase is the fraction of a swing done, wrapped below 1; unscaled time keeps it independent
  // of the game's time scale.
  phase_ = std::fmod(phase_ + world().time().unscaledDeltaTime / period, 1.0f);
  if (finger)
    finger->localPosition = {fingerRest_.x + swing * portable::Sin(2 * std::numbers::pi_v<float> * phase_),
                             fingerRest_.y, fingerRest_.z};
}

}  // namespace sc
