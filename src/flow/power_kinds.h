#pragma once
// The five power-up kinds in one table: the pickup's tag and the name the spawner gives it,
// where it is counted and switched on, its timer, display, count text, the spawner's flags,
// its look and the snake's tint. The controller, the contact rules, the snake's tint, the
// food spawner and the scene builder read their per-kind data from here; what a kind does
// stays plain code in its own step.
//
// The stored names cross over between kinds: `ShieldPowerSliderImge`, `SPower`,
// `SPowerPrefab`, `isSpower`, `isSpawnShield` and `generateShield` are the destroyer's;
// `DistroyerPowerSliderImge`, `Dpower`, `PowerPrefab` and `generate` the bomb's.
#include <array>
#include <cstddef>
#include <string_view>

#include "field/food_manager.h"
#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "menus/ui_manager.h"
#include "platform/core/math.h"

namespace sc {

// In table order, which is also the order of the displays on screen.
enum class PowerId : std::size_t { Bomb, Destroyer, Magnet, DoubleSpeed, DoubleScore };

struct PowerKind {
  PowerId id;
  std::string_view tag;         // the pickup's tag, matched by the contact rules
  std::string_view objectName;  // the name the food spawner gives a placed pickup
  std::string_view countKey;    // the held count
  // The activation key the use operation writes; empty for the double kinds, which run
  // while their count reads 1.
  std::string_view onKey;
  bool* running;                             // the menu manager's switch; null for the double kinds
  void (UIManager::*use)();                  // the use operation; null for the double kinds
  std::string_view useName;                  // its name, for the display's button
  float GameController::*timer;              // seconds left; null for the bomb, which has no time
  float GameController::*full;               // the full length, recorded at start-up
  float GameController::*countdown;          // the timer the snake's countdown starts from at pickup
  Ref<GameObject> GameController::*display;  // the radial display with its button
  Ref<UiText> GameController::*countText;    // the held count on screen; null for the double kinds
  bool* pending;                             // the spawner's "placed, not run out"; null for the bomb
  bool* generated;                           // the spawner's "placed at this draw"
  Ref<GameObject> FoodManager::*prefab;      // the pickup's template
  std::string_view templateName;             // the template object's name
  std::string_view displayName;              // the display object's name
  std::string_view sprite;                   // the pickup's look, also on its display's button
  Color tint;                                // the snake's colour while its count reads 1

  // The stored value that reads 1 while the kind is on.
  constexpr std::string_view runKey() const { return onKey.empty() ? countKey : onKey; }
  constexpr bool timed() const { return timer != nullptr; }
};

inline constexpr std::array<PowerKind, 5> kPowerKinds = {{
    {PowerId::Bomb,
     "Dpower",
     "Power",
     keys::DPowerCount,
     keys::Dpower,
     &UIManager::isDpwer,
     &UIManager::purchaseDPower,
     "purchaseDPower",
     nullptr,
     nullptr,
     &GameController::setDestroyerTime,  // the bomb has no time: its pickup shows the destroyer's
     &GameController::DistroyerPowerSliderImge,
     &GameController::Dpower,
     nullptr,
     &FoodManager::generate,
     &FoodManager::PowerPrefab,
     "Bomb Pickup",
     "Bomb Display",
     "pickup_bomb",
     Color::FromBytes(255, 145, 56)},
    {PowerId::Destroyer,
     "Spower",
     "ShieldPower",
     keys::DestroyerPowerCount,
     keys::DestroyerPower,
     &UIManager::isSpower,
     &UIManager::purchaseDestroyerPower,
     "purchaseDestroyerPower",
     &GameController::setDestroyerTime,
     &GameController::origanDestroyerTime,
     &GameController::setDestroyerTime,
     &GameController::ShieldPowerSliderImge,
     &GameController::SPower,
     &FoodManager::isSpawnShield,
     &FoodManager::generateShield,
     &FoodManager::SPowerPrefab,
     "Destroyer Pickup",
     "Destroyer Display",
     "pickup_destroyer",
     Color::FromBytes(130, 135, 207)},
    {PowerId::Magnet,
     "Mpower",
     "MagnetPower",
     keys::MagnetPowerCount,
     keys::MagnetPower,
     &UIManager::isMpower,
     &UIManager::purchaseMagnetPower,
     "purchaseMagnetPower",
     &GameController::setMagnetTimer,
     &GameController::orignalTimer,
     &GameController::setMagnetTimer,
     &GameController::MagnetPowerSliderImge,
     &GameController::MPower,
     &FoodManager::isSpawnMegnet1,
     &FoodManager::generateMagnet,
     &FoodManager::MPowerPrefab,
     "Magnet Pickup",
     "Magnet Display",
     "pickup_magnet",
     Color::FromBytes(247, 118, 186)},
    {PowerId::DoubleSpeed,
     "Speed",
     "2xSpeed",
     keys::SpeedPowerCount,
     {},
     nullptr,
     nullptr,
     {},
     &GameController::set2xSpeedTime,
     &GameController::origan2xSpeedTime,
     &GameController::set2xSpeedTime,
     &GameController::SpeedPowerSliderImage,
     nullptr,
     &FoodManager::isxSpeed,
     &FoodManager::generateSpeedPower,
     &FoodManager::xSpeed,
     "Double Speed Pickup",
     "Speed Display",
     "pickup_speed",
     Color::FromBytes(39, 188, 205)},
    {PowerId::DoubleScore,
     "Score",
     "2xScore",
     keys::ScorePowerCount,
     {},
     nullptr,
     nullptr,
     {},
     &GameController::set2xScoreTime,
     &GameController::origan2xScoreTime,
     &GameController::set2xScoreTime,
     &GameController::ScorePowerSliderImge,
     nullptr,
     &FoodManager::isxScore,
     &FoodManager::generateScorePower,
     &FoodManager::xScore,
     "Double Score Pickup",
     "Score Display",
     "pickup_score",
     Color::FromBytes(81, 165, 93)},
}};

constexpr const PowerKind& Power(PowerId id) { return kPowerKinds[static_cast<std::size_t>(id)]; }

// The kind whose pickup carries this tag, or null.
constexpr const PowerKind* PowerByTag(std::string_view tag) {
  for (const PowerKind& kind : kPowerKinds)
    if (kind.tag == tag) return &kind;
  return nullptr;
}

// Every row sits at its own id, so Power(id) finds it.
static_assert([] {
  for (std::size_t i = 0; i < kPowerKinds.size(); ++i)
    if (static_cast<std::size_t>(kPowerKinds[i].id) != i) return false;
  return true;
}());

}  // namespace sc
