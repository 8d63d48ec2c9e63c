// The controller's power steps: the magnet's and destroyer's countdowns, the bomb, the
// double speed's boost and the double score's countdown, each with its radial display.
// They run from the frame step, only while a game is being played and not paused.
#include <string_view>
#include <vector>

#include "field/auto_destroy.h"
#include "field/food_manager.h"
#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "flow/screen_steps.h"
#include "menus/ui_manager.h"
#include "platform/math.h"
#include "platform/prefs_store.h"
#include "platform/sprite_renderer.h"
#include "platform/world.h"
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
void LowerCount(PrefsStore& prefs, std::string_view key) {
  const int held = prefs.GetInt(key, 0);
  prefs.SetInt(key, held > 0 ? held - 1 : 0);
}

ParticleBurst* Smoke(const GameObject& block) {
  const GameObject* smoke = block.FindChild("smoke");
  return smoke ? smoke->GetComponent<ParticleBurst>() : nullptr;
}

}  // namespace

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
  PrefsStore& prefs = world().prefs();
  if (prefs.GetInt(keys::MagnetPower, 0) != 1 || !UIManager::isMpower) return;
  SetActive(MagnetPowerSliderImge, true);
  setMagnetTimer -= dt;
  SetButtonInteractable(MagnetPowerSliderImge, true);
  SetFill(MagnetPowerSliderImge, TimeLeft(setMagnetTimer, orignalTimer));
  if (setMagnetTimer < 0) {
    UIManager::isMpower = false;
    setMagnetTimer = orignalTimer;
    LowerCount(prefs, keys::MagnetPowerCount);
    FoodManager::isSpawnMegnet1 = false;
    SetActive(MagnetPowerSliderImge, false);
    SetFill(MagnetPowerSliderImge, 1);
  }
}

// While the destroyer runs the head wears the power overlay in place of its own looks.
void GameController::DestroyerStep(float dt) {
  PrefsStore& prefs = world().prefs();
  if (prefs.GetInt(keys::DestroyerPower, 0) != 1 || !UIManager::isSpower) return;
  GameObject* head = PowerHead();
  GameObject* overlay = head ? head->child(0) : nullptr;
  if (overlay)
    if (auto* sprite = overlay->GetComponent<SpriteRenderer>()) sprite->enabled = true;
  SetActive(ShieldPowerSliderImge, true);
  if (head) {
    SetActive(overlay, true);
    SetActive(head->child(1), false);
    SetActive(head->child(2), false);
  }
  setDestroyerTime -= dt;
  SetButtonInteractable(ShieldPowerSliderImge, true);
  SetFill(ShieldPowerSliderImge, TimeLeft(setDestroyerTime, origanDestroyerTime));
  if (setDestroyerTime < 0) {
    if (head) {
      SetActive(overlay, false);
      SetActive(head->child(1), true);
      SetActive(head->child(2), true);
    }
    UIManager::isSpower = false;
    SetActive(ShieldPowerSliderImge, false);
    FoodManager::isSpawnShield = false;
    SetFill(ShieldPowerSliderImge, 1);
    LowerCount(prefs, keys::DestroyerPowerCount);
    setDestroyerTime = origanDestroyerTime;
  }
}

// One use fires once: the blocks near the head are emptied into the score (they go away by
// their own rule), and every object tagged "Box" puffs smoke; no block carries that tag (a
// single block is only named so), so no smoke shows, as the rule stands.
void GameController::BombStep() {
  if (world().prefs().GetInt(keys::Dpower, 0) != 1 || !UIManager::isDpwer) return;
  UIManager::isDpwer = false;
  std::vector<GameObject*> found;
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
  PrefsStore& prefs = world().prefs();
  if (prefs.GetInt(keys::SpeedPowerCount, 0) != 1) return;
  set2xSpeedTime -= dt;
  if (!isSpeedPower) {
    isSpeedPower = true;
    if (SM) SM->speed += kSpeedBoost;
  }
  GameObject* head = PowerHead();
  GameObject* overlay = head ? head->child(0) : nullptr;
  SetActive(overlay, true);
  SetActive(SpeedPowerSliderImage, true);
  SetButtonInteractable(SpeedPowerSliderImage, true);
  SetFill(SpeedPowerSliderImage, TimeLeft(set2xSpeedTime, origan2xSpeedTime));
  if (set2xSpeedTime < 0) {
    prefs.SetInt(keys::SpeedPowerCount, 0);
    isSpeedPower = false;
    if (SM) SM->speed -= kSpeedBoost;
    SetActive(overlay, false);
    SetActive(SpeedPowerSliderImage, false);
    FoodManager::isxSpeed = false;
    SetFill(SpeedPowerSliderImage, 1);
    set2xSpeedTime = origan2xSpeedTime;
  }
}

// The doubling itself is the contact rules'; here only its time runs.
void GameController::DoubleScoreStep(float dt) {
  PrefsStore& prefs = world().prefs();
  if (prefs.GetInt(keys::ScorePowerCount, 0) != 1) return;
  SetActive(ScorePowerSliderImge, true);
  set2xScoreTime -= dt;
  SetFill(ScorePowerSliderImge, TimeLeft(set2xScoreTime, origan2xScoreTime));
  if (set2xScoreTime < 0) {
    prefs.SetInt(keys::ScorePowerCount, 0);
    SetActive(ScorePowerSliderImge, false);
    FoodManager::isxScore = false;
    SetFill(ScorePowerSliderImge, 1);
    set2xScoreTime = origan2xScoreTime;
  }
}

}  // namespace sc
