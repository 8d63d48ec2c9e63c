#pragma once
// The food spawner: rows of pellets on a fixed interval and one power-up pickup at a time
// on a random interval, ahead of the head; and the pellet's own behaviour.
#include <cstdint>
#include <span>

#include "field/field_cull.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace sc {

class SnakeMovement;
class BlocksManager;
struct PowerKind;

class FoodManager final : public ComponentOf<FoodManager> {
 public:
  Ref<SnakeMovement> SM;
  Ref<GameObject> FoodPrefab;
  std::int32_t appearanceFrequency = 0;
  float timeBetweenFoodSpawn = 1;
  float thisTime = 0;
  // The pickup templates; the kinds' table in flow/power_kinds.h says whose is whose.
  Ref<GameObject> PowerPrefab;  // the bomb's
  Ref<GameObject> MPowerPrefab;
  Ref<GameObject> SPowerPrefab;  // the destroyer's
  Ref<GameObject> xSpeed, xScore;
  float timeToSpawnDPower = 10;
  std::int32_t random = 0;
  Ref<GameObject> boxInstance, boxInstance1, boxInstance2, boxInstance3;
  Ref<BlocksManager> blockManager;
  FieldCull cull;  // its pellets, lowest first

  // A pickup of this kind has been placed and its power has not run out yet (the bomb has
  // none); `isSpawnShield` is the destroyer's.
  static inline bool isSpawnMegnet1 = false, isSpawnShield = false, isxSpeed = false, isxScore = false;
  static inline float DspawnTimer = 0;
  // A pickup of this kind was placed at this draw; `generate` is the bomb's, `generateShield`
  // the destroyer's.
  static inline bool generate = false, generateMagnet = false, generateShield = false, generateSpeedPower = false,
                     generateScorePower = false;
  static inline std::int32_t PickUpCount = 1;
  static inline std::int32_t AdsAtPickUpCount = 10;

  void Start() override;
  void Update() override;
  std::span<const NamedOp> Operations() const override;

  void SpawnFood();
  void SpawnPower();  // the bomb
  void SpawnMagnetPower();
  void Spawn2xPower();  // the double speed
  void Spawn2x_ScorePower();
  void SpawnShieldPower();  // the destroyer

  // Pellets and pickups stand this high above the head's whole-number height, plus 2u.
  static constexpr float kLead = 10;

 private:
  Vec3 Slot(int column) const;
  GameObject* Place(const Ref<GameObject>& prefab, Vec3 at);
  void RemoveIfOnRowBlock(Ref<GameObject>& placed);
  // The shared procedure of the five pickup spawners: places the kind's pickup into `slot`
  // once per draw, and with `overlapCheck` takes it away again from a row block's place.
  void SpawnPickup(const PowerKind& kind, const char* logLine, Ref<GameObject>& slot, bool overlapCheck);
};

// A food pellet: the number of segments it gives, shown on its label.
class FoodBehavior final : public ComponentOf<FoodBehavior> {
 public:
  Ref<SnakeMovement> SM;
  std::int32_t foodAmount = 1;

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(const Collision2D& other) override;
  // Moved (the magnet pulls it): it looks at its own height every frame from now on.
  void OnTransformChanged(bool reshaped) override;

 private:
  friend class FieldCull;
  bool watched_ = false;  // on its spawner's queue, which wakes it as the head comes near
  bool near_ = false;     // the head is near, or it moved: checks every frame
};

}  // namespace sc
