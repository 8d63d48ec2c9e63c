/*
 * Puts class-wide fields back to their starting values, in one full reset and several smaller ones
 * for steps of the game's flow. The smaller ones share helpers and build on each other, so a field
 * added to a helper changes each reset that calls it. Only memory is touched: stored keys are the
 * caller's to write.
 */
#include "flow/class_wide_state.h"

#include "field/blocks_manager.h"
#include "field/food_manager.h"
#include "flow/game_controller.h"
#include "menus/ad_service_manager.h"
#include "menus/facebook_manager.h"
#include "menus/ui_manager.h"
#include "menus/watch_video.h"
#include "presentation/power_sound_manager.h"

namespace sc {

namespace {

void SwitchPowersOff() { UIManager::isSpower = UIManager::isMpower = UIManager::isDpwer = false; }

}  // namespace

void ResetClassWideState() {
  GameController::gameState = GameController::GameState::MENU;
  GameController::SCORE = 0;
  GameController::BESTSCORE = 0;
  GameController::_instance.reset();
  GameController::_gc.reset();

  ClearPendingPickupFlags();
  FoodManager::DspawnTimer = 0;
  FoodManager::generate = FoodManager::generateMagnet = FoodManager::generateShield = FoodManager::generateSpeedPower =
      FoodManager::generateScorePower = false;
  FoodManager::PickUpCount = 1;
  FoodManager::AdsAtPickUpCount = 10;

  UIManager::_instace.reset();
  UIManager::isGameoverAd = false;
  SwitchPowersOff();

  BlocksManager::_instance.reset();

  AdServiceManager::_Instance.reset();
  AdServiceManager::sceneManager_.reset();

  WatchVideo::_instance.reset();
  FacebookManager::_instance.reset();
  powerSoundManager::_instance.reset();
}

void ResetClassWideForNewGame() {
  GameController::SCORE = 0;
  UIManager::isGameoverAd = false;
}

void ResetClassWideForRestart() {
  ClearPendingPickupFlags();
  // The other three generate flags stay as they are until the spawner's next draw, which clears
  // all five.
  FoodManager::generate = FoodManager::generateMagnet = false;
  ResetClassWideForNewGame();
}

// SetGameover still reads SCORE after this call, to record the game, so clearing it here would
// record 0.
void ResetClassWideForGameOver() {
  SwitchPowersOff();
  FoodManager::PickUpCount = 1;
}

void ResetClassWideForHome() { SwitchPowersOff(); }

void ClearPendingPickupFlags() {
  FoodManager::isSpawnMegnet1 = FoodManager::isSpawnShield = FoodManager::isxSpeed = FoodManager::isxScore = false;
}

}  // namespace sc
