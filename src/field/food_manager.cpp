/*
 * Keeps the field ahead of the snake's head stocked with pellets and power-up pickups, driven by
 * two timers that run only in GAME. Placing goes through one path: a lane and height from the
 * head's position, an object made under this spawner, then for most kinds a check against the row
 * blocks' places. Class-wide flags limit each kind of pickup, and they outlast a scene, so Start
 * clears the pending ones first. A pellet finds the spawner's queue through its ancestors, sleeps,
 * and is woken by the spawner's Update or by being moved.
 */
#include "field/food_manager.h"

#include <string>

#include "field/blocks_manager.h"
#include "flow/class_wide_state.h"
#include "flow/game_controller.h"
#include "flow/power_kinds.h"
#include "flow/pref_keys.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "snake/snake_movement.h"

namespace sc {

namespace {

using State = GameController::GameState;

constexpr NamedOp kOps[] = {
    Op<&FoodManager::SpawnFood>("SpawnFood"),
    Op<&FoodManager::SpawnPower>("SpawnPower"),
    Op<&FoodManager::SpawnMagnetPower>("SpawnMagnetPower"),
    Op<&FoodManager::Spawn2xPower>("Spawn2xPower"),
    Op<&FoodManager::Spawn2x_ScorePower>("Spawn2x_ScorePower"),
    Op<&FoodManager::SpawnShieldPower>("SpawnShieldPower"),
};

}  // namespace

std::span<const NamedOp> FoodManager::Operations() const { return kOps; }

void FoodManager::Start() {
  ClearPendingPickupFlags();
  SM = SnakeMovement::InScene(world());
  // Taken before Update counts the field down: this keeps the full wait, which later draws and the
  // game-over reset start from.
  DspawnTimer = timeToSpawnDPower;
  log::Info("Color Counitng.." + std::to_string(Get(world().prefs(), keys::ColorCount)));
  SpawnFood();
}

void FoodManager::Update() {
  // Outside the state test, so sleeping pellets are woken in whatever state the head climbs.
  if (const GameObject* head = SM ? SM->firstChild() : nullptr) cull.Wake(head->position().y);
  const float dt = world().time().deltaTime;
  if (GameController::gameState == State::GAME) {
    if (thisTime >= timeBetweenFoodSpawn) {
      SpawnFood();
      // Back to zero, not less the interval: time beyond the interval is dropped, so a long frame
      // gives one row and no burst.
      thisTime = 0;
    } else {
      thisTime += dt;
    }
    timeToSpawnDPower -= dt;
    if (timeToSpawnDPower <= 0) {
      // Must come before the draw: SpawnPickup places nothing for a kind whose flag is still up.
      generate = generateShield = generateMagnet = generateScorePower = generateSpeedPower = false;
      // The upper bound is excluded, so the draw is 0 to 4 and the default case is 4. A kind still
      // pending places nothing, yet the next wait is drawn all the same.
      random = world().random().Range(0, 5);
      switch (random) {
        case 0:
          SpawnPower();
          break;
        case 1:
          if (!isSpawnMegnet1) SpawnMagnetPower();
          break;
        case 2:
          if (!isxSpeed) Spawn2xPower();
          break;
        case 3:
          if (!isxScore) Spawn2x_ScorePower();
          break;
        default:
          if (!isSpawnShield) SpawnShieldPower();
          break;
      }
      // With a first wait of 10 seconds, later waits fall between 9 and 15.
      timeToSpawnDPower = world().random().Range(DspawnTimer - 1, DspawnTimer + 5);
    }
  }
  if (GameController::gameState == State::GAMEOVER) timeToSpawnDPower = DspawnTimer;
}

// Lanes are 2u apart around x = 0: with u = 0.5, columns -2 to 2 stand at x = -2, -1, 0, 1 and 2.
// Without a camera u is 0 and the lanes fall together.
Vec3 FoodManager::Slot(int column) const {
  const Camera* camera = world().mainCamera();
  const PlayArea area = world().playArea();
  const float u = camera ? BlocksManager::ColumnUnit(camera->orthographicSize, area.width, area.height) : 0.0f;
  const GameObject* head = SM ? SM->gameObject().child(0) : nullptr;
  const float h = BlocksManager::PlacementHeight(kLead, u, head != nullptr, head ? head->position().y : 0.0f);
  return {2.0f * static_cast<float>(column) * u, h, 0};
}

GameObject* FoodManager::Place(const Ref<GameObject>& prefab, Vec3 at) {
  if (!prefab) return nullptr;
  return &world().Instantiate(*prefab, at, 0, &gameObject());
}

void FoodManager::RemoveIfOnRowBlock(Ref<GameObject>& placed) {
  // One already due to be destroyed is passed over, so it is not destroyed twice.
  if (!blockManager || !placed || placed->destroyPending()) return;
  for (const auto& block : blockManager->BodyParts)
    if (block && BlocksManager::SamePosition(placed->position(), block->position())) {
      world().Destroy(*placed);
      return;
    }
}

void FoodManager::SpawnFood() {
  for (int c = -2; c <= 2; ++c) {
    const Vec3 at = Slot(c);
    // At 90 the draw is 0 to 9 and 1 wins, a chance of 1 in 10; at 99 it can only be 0. From 100
    // up the first test decides alone, so Range never gets an empty span.
    const bool pellet = appearanceFrequency > 99 || world().random().Range(0, 100 - appearanceFrequency) == 1;
    if (pellet)
      if (GameObject* made = Place(FoodPrefab, at)) boxInstance = made;
    RemoveIfOnRowBlock(boxInstance);
  }
}

void FoodManager::SpawnPickup(const PowerKind& kind, const char* logLine, Ref<GameObject>& slot, bool overlapCheck) {
  // Drawn before the flag is looked at, so a call that places nothing still uses up a random
  // number; moving it would change the draws that follow.
  const int column = world().random().Range(-2, 3);
  const Vec3 at = Slot(column);
  if (!kind.generated()) {
    log::Info(logLine);
    if (GameObject* made = Place(this->*kind.prefab, at)) {
      made->name = std::string(kind.objectName);
      slot = made;
    }
    kind.generated() = true;
    // The bomb has no pending flag, hence the test.
    if (kind.pending) kind.pending() = true;
  }
  if (overlapCheck) RemoveIfOnRowBlock(slot);
}

void FoodManager::SpawnPower() { SpawnPickup(Power(PowerId::Bomb), "Generate Bomb Power...", boxInstance3, true); }
void FoodManager::SpawnMagnetPower() {
  SpawnPickup(Power(PowerId::Magnet), "Generate Magnet Power...", boxInstance1, true);
}
void FoodManager::Spawn2xPower() {
  SpawnPickup(Power(PowerId::DoubleSpeed), "Generate Speed Power...", boxInstance1, false);
}
void FoodManager::Spawn2x_ScorePower() {
  SpawnPickup(Power(PowerId::DoubleScore), "Generate score Power...", boxInstance1, false);
}
void FoodManager::SpawnShieldPower() {
  SpawnPickup(Power(PowerId::Destroyer), "Generate Shield Power...", boxInstance2, true);
}

// ---- the pellet ----------------------------------------------------------------------

void FoodBehavior::Start() {
  SM = SnakeMovement::InScene(world());
  foodAmount = world().random().Range(1, 10);
  if (GameObject* label = gameObject().child(0))
    if (auto* text = label->GetComponent<TextMesh>()) text->text = std::to_string(foodAmount);
  // Comes last: until it is set, OnTransformChanged ignores changes, so being put in place does
  // not count as a move. Under no spawner it stays false and the pellet checks every frame.
  watched_ = FieldCull::Watch(*this, gameObject().position().y);
}

// A pellet that stays where it was placed cannot be left behind before its queue wakes it;
// one that moved (the magnet, or anything else) may be anywhere, so it checks every frame.
void FoodBehavior::Update() {
  if (SM && SM->LeftBehind(gameObject())) {
    world().Destroy(gameObject());
    return;
  }
  // After the check above, so the pellet looks at its height once before it sleeps.
  if (watched_ && !near_) EnableUpdate(false);
}

void FoodBehavior::OnTransformChanged(bool) {
  if (!watched_ || near_) return;
  // Never goes back to false, so the pellet stays awake; the queue's later wake only sets the same
  // values again.
  near_ = true;
  EnableUpdate(true);
}

void FoodBehavior::OnTriggerEnter2D(const Collision2D&) { world().Destroy(gameObject()); }

}  // namespace sc
