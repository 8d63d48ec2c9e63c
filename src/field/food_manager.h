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
  Ref<SnakeMovement> SM;       // the scene's snake, found at Start: its head is what placing follows
  Ref<GameObject> FoodPrefab;  // the pellet template; without it no pellet is placed
  // A lane gets a pellet with a chance of 1 in (100 - this): every lane from 100 up, none at 99.
  std::int32_t appearanceFrequency = 0;
  float timeBetweenFoodSpawn = 1;  // seconds between rows of pellets, in GAME
  float thisTime = 0;              // seconds since the last row of pellets
  // The pickup templates; the kinds' table in flow/power_kinds.h says whose is whose.
  Ref<GameObject> PowerPrefab;  // the bomb's
  Ref<GameObject> MPowerPrefab;
  Ref<GameObject> SPowerPrefab;  // the destroyer's
  Ref<GameObject> xSpeed, xScore;
  float timeToSpawnDPower = 10;  // seconds to the next pickup draw, in GAME
  std::int32_t random = 0;       // the last draw: 0 bomb, 1 magnet, 2 double speed, 3 double score, 4 destroyer
  // The last pellet placed; the last magnet or double pickup; the destroyer's; the bomb's.
  Ref<GameObject> boxInstance, boxInstance1, boxInstance2, boxInstance3;
  Ref<BlocksManager> blockManager;  // set by the scene: pellets and some pickups leave its row blocks' places
  FieldCull cull;                   // its pellets, lowest first

  // A pickup of this kind has been placed and its power has not run out yet (the bomb has
  // none); `isSpawnShield` is the destroyer's.
  static inline thread_local bool isSpawnMegnet1 = false, isSpawnShield = false, isxSpeed = false, isxScore = false;
  static inline thread_local float DspawnTimer =
      0;  // the first pickup wait, set at Start; later waits are drawn around it
  // A pickup of this kind was placed at this draw; `generate` is the bomb's, `generateShield`
  // the destroyer's.
  static inline thread_local bool generate = false, generateMagnet = false, generateShield = false,
                                  generateSpeedPower = false, generateScorePower = false;
  static inline thread_local std::int32_t PickUpCount = 1;  // one more at each pickup taken
  // The controller hears of each trigger contact of the snake while the count is a multiple
  // of this (0: never); it does nothing with it yet.
  static inline thread_local std::int32_t AdsAtPickUpCount = 10;

  // Clears the pending flags, finds the snake, records DspawnTimer and places a first row.
  void Start() override;
  // Wakes the queue. In GAME: a row of pellets every timeBetweenFoodSpawn; when the pickup
  // wait runs out, the five generate flags clear, a kind is drawn and placed (unless it is
  // pending; the bomb always) and the next wait is drawn. In GAMEOVER the wait restarts.
  void Update() override;
  // The six spawn operations, by name.
  std::span<const NamedOp> Operations() const override;

  // A pellet in each lane with the appearance chance; one placed on a row block's place goes.
  void SpawnFood();
  // Each places its kind's pickup in a random lane, once per draw (its generate flag), and
  // marks the kind pending. The bomb's, magnet's and destroyer's leave a row block's place.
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
  Ref<SnakeMovement> SM;        // the scene's snake, found at Start
  std::int32_t foodAmount = 1;  // drawn from 1 to 9 at Start

  // Draws its amount, shows it on its first child's label and goes on its spawner's queue.
  void Start() override;
  // Goes once left behind; sleeps while the head is far and it has not moved.
  void Update() override;
  // Any trigger contact takes it away; adding its segments is the head's rule.
  void OnTriggerEnter2D(const Collision2D& other) override;
  // Moved (the magnet pulls it): it looks at its own height every frame from now on.
  void OnTransformChanged(bool reshaped) override;

 private:
  friend class FieldCull;
  bool watched_ = false;  // on its spawner's queue, which wakes it as the head comes near
  bool near_ = false;     // the head is near, or it moved: checks every frame
};

}  // namespace sc
