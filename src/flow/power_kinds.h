#pragma once
// The five power-up kinds in one table: the pickup's tag and the name the spawner gives it,
// where it is counted and switched on, its timer, display, count text, the spawner's flags,
// its look and the snake's tint. The controller, the contact rules, the snake's tint, the
// food spawner and the scene builder read their per-kind data from here; what a kind does
// stays plain code in its own step. Each row names every field it sets, so two fields of
// one type (the three timers, the two spawner flags) cannot trade places unnoticed.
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
  IntKey countKey;              // the held count
  // The activation key the use operation writes; nameless for the double kinds, which run
  // while their count reads 1.
  IntKey onKey;
  // The class-wide flags are per thread: the table holds how to reach this thread's copy.
  bool& (*running)();                        // the menu manager's switch; null for the double kinds
  void (UIManager::*use)();                  // the use operation; null for the double kinds
  std::string_view useName;                  // its name, for the display's button
  float GameController::*timer;              // seconds left; null for the bomb, which has no time
  float GameController::*full;               // the full length, recorded at start-up
  float GameController::*countdown;          // the timer the snake's countdown starts from at pickup
  Ref<GameObject> GameController::*display;  // the radial display with its button
  Ref<UiText> GameController::*countText;    // the held count on screen; null for the double kinds
  bool& (*pending)();                        // the spawner's "placed, not run out"; null for the bomb
  bool& (*generated)();                      // the spawner's "placed at this draw"
  Ref<GameObject> FoodManager::*prefab;      // the pickup's template
  std::string_view templateName;             // the template object's name
  std::string_view displayName;              // the display object's name
  std::string_view sprite;                   // the pickup's look, also on its display's button
  Color tint;                                // the snake's colour while its count reads 1

  // The stored value that reads 1 while the kind is on.
  constexpr IntKey runKey() const { return onKey.name.empty() ? countKey : onKey; }
  constexpr bool timed() const { return timer != nullptr; }
};

inline constexpr std::array<PowerKind, 5> kPowerKinds = {{
    {
        .id = PowerId::Bomb,
        .tag = "Dpower",
        .objectName = "Power",
        .countKey = keys::DPowerCount,
        .onKey = keys::Dpower,
        .running = []() -> bool& { return UIManager::isDpwer; },
        .use = &UIManager::purchaseDPower,
        .useName = "purchaseDPower",
        .timer = nullptr,
        .full = nullptr,
        .countdown = &GameController::setDestroyerTime,  // the bomb has no time: its pickup shows the destroyer's
        .display = &GameController::DistroyerPowerSliderImge,
        .countText = &GameController::Dpower,
        .pending = nullptr,
        .generated = []() -> bool& { return FoodManager::generate; },
        .prefab = &FoodManager::PowerPrefab,
        .templateName = "Bomb Pickup",
        .displayName = "Bomb Display",
        .sprite = "pickup_bomb",
        .tint = Color::FromBytes(255, 145, 56),
    },
    {
        .id = PowerId::Destroyer,
        .tag = "Spower",
        .objectName = "ShieldPower",
        .countKey = keys::DestroyerPowerCount,
        .onKey = keys::DestroyerPower,
        .running = []() -> bool& { return UIManager::isSpower; },
        .use = &UIManager::purchaseDestroyerPower,
        .useName = "purchaseDestroyerPower",
        .timer = &GameController::setDestroyerTime,
        .full = &GameController::origanDestroyerTime,
        .countdown = &GameController::setDestroyerTime,
        .display = &GameController::ShieldPowerSliderImge,
        .countText = &GameController::SPower,
        .pending = []() -> bool& { return FoodManager::isSpawnShield; },
        .generated = []() -> bool& { return FoodManager::generateShield; },
        .prefab = &FoodManager::SPowerPrefab,
        .templateName = "Destroyer Pickup",
        .displayName = "Destroyer Display",
        .sprite = "pickup_destroyer",
        .tint = Color::FromBytes(130, 135, 207),
    },
    {
        .id = PowerId::Magnet,
        .tag = "Mpower",
        .objectName = "MagnetPower",
        .countKey = keys::MagnetPowerCount,
        .onKey = keys::MagnetPower,
        .running = []() -> bool& { return UIManager::isMpower; },
        .use = &UIManager::purchaseMagnetPower,
        .useName = "purchaseMagnetPower",
        .timer = &GameController::setMagnetTimer,
        .full = &GameController::orignalTimer,
        .countdown = &GameController::setMagnetTimer,
        .display = &GameController::MagnetPowerSliderImge,
        .countText = &GameController::MPower,
        .pending = []() -> bool& { return FoodManager::isSpawnMegnet1; },
        .generated = []() -> bool& { return FoodManager::generateMagnet; },
        .prefab = &FoodManager::MPowerPrefab,
        .templateName = "Magnet Pickup",
        .displayName = "Magnet Display",
        .sprite = "pickup_magnet",
        .tint = Color::FromBytes(247, 118, 186),
    },
    {
        .id = PowerId::DoubleSpeed,
        .tag = "Speed",
        .objectName = "2xSpeed",
        .countKey = keys::SpeedPowerCount,
        .onKey = {},
        .running = nullptr,
        .use = nullptr,
        .useName = {},
        .timer = &GameController::set2xSpeedTime,
        .full = &GameController::origan2xSpeedTime,
        .countdown = &GameController::set2xSpeedTime,
        .display = &GameController::SpeedPowerSliderImage,
        .countText = nullptr,
        .pending = []() -> bool& { return FoodManager::isxSpeed; },
        .generated = []() -> bool& { return FoodManager::generateSpeedPower; },
        .prefab = &FoodManager::xSpeed,
        .templateName = "Double Speed Pickup",
        .displayName = "Speed Display",
        .sprite = "pickup_speed",
        .tint = Color::FromBytes(39, 188, 205),
    },
    {
        .id = PowerId::DoubleScore,
        .tag = "Score",
        .objectName = "2xScore",
        .countKey = keys::ScorePowerCount,
        .onKey = {},
        .running = nullptr,
        .use = nullptr,
        .useName = {},
        .timer = &GameController::set2xScoreTime,
        .full = &GameController::origan2xScoreTime,
        .countdown = &GameController::set2xScoreTime,
        .display = &GameController::ScorePowerSliderImge,
        .countText = nullptr,
        .pending = []() -> bool& { return FoodManager::isxScore; },
        .generated = []() -> bool& { return FoodManager::generateScorePower; },
        .prefab = &FoodManager::xScore,
        .templateName = "Double Score Pickup",
        .displayName = "Score Display",
        .sprite = "pickup_score",
        .tint = Color::FromBytes(81, 165, 93),
    },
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
