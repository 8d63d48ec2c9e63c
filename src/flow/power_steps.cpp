// The controller's power steps: the magnet's and destroyer's countdowns, the bomb, the
// double speed's boost and the double score's countdown, each with its radial display.
// They run from the frame step, only while a game is being played and not paused.
#include <string_view>
#include <vector>

#include "field/auto_destroy.h"
#include "flow/game_controller.h"
#include "flow/power_kinds.h"
#include "flow/pref_keys.h"
#include "flow/screen_steps.h"
#include "menus/ui_manager.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/render/sprite_renderer.h"
#include "snake/snake_movement.h"

namespace sc {

namespace {

using screen::SetActive;
using screen::SetButtonInteractable;
using screen::SetFill;

// The share of a power's time left; a power with no length shows an empty display rather
// than a division by zero.
float TimeLeft(float remaining, float full) { return full > 0 ? remaining / full : 0.0f; }

// Lowers a held count by one when its power runs out. The game never leaves a count at 0
// or below while its power runs, so such a value came from outside: it stays at 0 instead
// of going negative (or wrapping below the smallest integer).
void LowerCount(PrefsStore& prefs, IntKey key) {
  const int held = Get(prefs, key);
  prefs.SetInt(key, held > 0 ? held - 1 : 0);
}

// A timed kind's display shows and its time runs down by dt; the fill is the share left.
void RunDown(GameController& gc, const PowerKind& kind, float dt) {
  SetActive(gc.*kind.display, true);
  gc.*kind.timer -= dt;
  SetFill(gc.*kind.display, TimeLeft(gc.*kind.timer, gc.*kind.full));
}

// Once the time is below 0 the kind ends: its display hides and shows full, the spawner may
// place its pickup again and the time is back at full length. True when it ended.
bool RanOut(GameController& gc, const PowerKind& kind) {
  if (!(gc.*kind.timer < 0)) return false;
  SetActive(gc.*kind.display, false);
  SetFill(gc.*kind.display, 1);
  if (kind.pending) kind.pending() = false;
  gc.*kind.timer = gc.*kind.full;
  return true;
}

ParticleBurst* Smoke(const GameObject& block) {
  const GameObject* smoke = block.FindChild("smoke");
  return smoke ? smoke->GetComponent<ParticleBurst>() : nullptr;
}

}  // namespace

bool GameController::PowerRuns(const PowerKind& kind) {
  static_assert(kPowerKinds.size() == kInventorySlots);
  const PrefsStore& prefs = world().prefs();
  if (runWatch_.Changed(prefs))
    for (std::size_t i = 0; i < kPowerKinds.size(); ++i) runStored_[i] = Get(prefs, kPowerKinds[i].runKey()) == 1;
  return runStored_[static_cast<std::size_t>(kind.id)] && (!kind.running || kind.running());
}

GameObject* GameController::PowerHead() const { return SM ? SM->head() : nullptr; }

void GameController::PowerSteps(float dt) {
  MagnetStep(dt);
  DestroyerStep(dt);
  BombStep();
  DoubleSpeedStep(dt);
  DoubleScoreStep(dt);
}

// The magnet's pull on food is the contact rules'; here only its time runs. Its count
// falls when the time is out, and it runs again only when a use switches it on.
void GameController::MagnetStep(float dt) {
  const PowerKind& magnet = Power(PowerId::Magnet);
  PrefsStore& prefs = world().prefs();
  if (!PowerRuns(magnet)) return;
  RunDown(*this, magnet, dt);
  SetButtonInteractable(MagnetPowerSliderImge, true);
  if (RanOut(*this, magnet)) {
    UIManager::isMpower = false;
    LowerCount(prefs, keys::MagnetPowerCount);
  }
}

// While the destroyer runs the head wears the power overlay in place of its own looks.
void GameController::DestroyerStep(float dt) {
  const PowerKind& destroyer = Power(PowerId::Destroyer);
  PrefsStore& prefs = world().prefs();
  if (!PowerRuns(destroyer)) return;
  GameObject* head = PowerHead();
  GameObject* overlay = head ? head->child(0) : nullptr;
  if (overlay)
    if (auto* sprite = overlay->GetComponent<SpriteRenderer>()) sprite->enabled = true;
  if (head) {
    SetActive(overlay, true);
    // The snake's late duties show the head look again this frame when it keeps one: then
    // it is left on rather than switched off and back.
    if (!SM->ShowsHeadLook()) SetActive(head->child(1), false);
    SetActive(head->child(2), false);
  }
  RunDown(*this, destroyer, dt);
  SetButtonInteractable(ShieldPowerSliderImge, true);
  if (RanOut(*this, destroyer)) {
    if (head) {
      SetActive(overlay, false);
      SetActive(head->child(1), true);
      SetActive(head->child(2), true);
    }
    UIManager::isSpower = false;
    LowerCount(prefs, keys::DestroyerPowerCount);
  }
}

// One use fires once: the blocks near the head are emptied into the score (they go away by
// their own rule), and every object tagged "Box" puffs smoke; no block carries that tag (a
// single block is only named so), so no smoke shows, as the rule stands.
void GameController::BombStep() {
  if (!PowerRuns(Power(PowerId::Bomb))) return;
  UIManager::isDpwer = false;
  std::vector<GameObject*>& found = found_;
  world().FindAllWithTag("Box", found);
  for (GameObject* box : found)
    if (ParticleBurst* smoke = Smoke(*box)) {
      smoke->Stop();
      smoke->Play();
    }
  // With no segment left there is no reach to measure from.
  const GameObject* head = PowerHead();
  if (!head) return;
  const Vec3 centre = head->position();
  world().FindAllWithTag("SimpleBox", found);
  for (GameObject* block : found) {
    if (!(Distance(block->position(), centre) < kBombReach)) continue;
    if (ParticleBurst* smoke = Smoke(*block)) smoke->Play();
    if (auto* rules = block->GetComponent<AutoDestroy>()) {
      AddScore(rules->life);
      rules->life = 0;
    }
  }
}

// The boost rides on the speed the snake has now and comes off at the end, so the slow
// speed-up carries on underneath it.
void GameController::DoubleSpeedStep(float dt) {
  const PowerKind& doubleSpeed = Power(PowerId::DoubleSpeed);
  PrefsStore& prefs = world().prefs();
  if (!PowerRuns(doubleSpeed)) return;
  RunDown(*this, doubleSpeed, dt);
  if (!isSpeedPower) {
    isSpeedPower = true;
    if (SM) SM->speed += kSpeedBoost;
  }
  GameObject* head = PowerHead();
  GameObject* overlay = head ? head->child(0) : nullptr;
  SetActive(overlay, true);
  SetButtonInteractable(SpeedPowerSliderImage, true);
  if (RanOut(*this, doubleSpeed)) {
    prefs.SetInt(keys::SpeedPowerCount, 0);
    isSpeedPower = false;
    if (SM) SM->speed -= kSpeedBoost;
    SetActive(overlay, false);
  }
}

// The doubling itself is the contact rules'; here only its time runs.
// Its button is left as the inventory display set it.
void GameController::DoubleScoreStep(float dt) {
  const PowerKind& doubleScore = Power(PowerId::DoubleScore);
  PrefsStore& prefs = world().prefs();
  if (!PowerRuns(doubleScore)) return;
  RunDown(*this, doubleScore, dt);
  if (RanOut(*this, doubleScore)) prefs.SetInt(keys::ScorePowerCount, 0);
}

}  // namespace sc
