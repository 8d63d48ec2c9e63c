#pragma once
// The block spawner: rows of five numbered blocks each time the head has climbed far
// enough, and single blocks on a random timer, all above the head.
#include <cstdint>
#include <span>
#include <vector>

#include "field/field_cull.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace sc {

class SnakeMovement;

class BlocksManager final : public ComponentOf<BlocksManager> {
 public:
  Ref<SnakeMovement> SM;
  float distanceSnakeBarrier = 10;
  Ref<GameObject> BlockPrefab;
  float minSpawnTime = 1, maxSpawnTime = 3;
  float thisTime = 0;
  float randomTime = 0;
  std::int32_t minSpawnDist = 8;
  Vec2 previousSnakePos;
  static inline Ref<BlocksManager> _instance;
  std::vector<Ref<GameObject>> BodyParts;  // the row blocks
  Ref<GameObject> boxInstance, boxInstance1;
  Vec3 spawnPos, spawnPos1;
  std::vector<Vec3> Col4;
  float prefabColumnUnit = 0;  // the column unit the block template was drawn for (0: as drawn)
  FieldCull cull;              // its blocks and their bars, lowest first

  void Start() override;
  void Update() override;
  std::span<const NamedOp> Operations() const override;

  void SpawnBarrier();
  void SpawnBlock();
  void DestroyBoxes();
  void SetPreviousSnakePosAfterGameover();
  void PreviousPosInvoke();

  // Field geometry, one expression for every placement so equal head heights give
  // bit-identical results. The column unit is 0 on a screen with no height.
  static float ColumnUnit(float orthographicSize, int screenWidth, int screenHeight);
  static float PlacementHeight(float distanceSnakeBarrier, float u, bool hasHead, float headY);
  // Two positions are the same when the square of their distance is below this.
  static constexpr float kSamePosition = 9.99999944e-11f;
  static bool SamePosition(Vec3 a, Vec3 b) { return SqrMagnitude(a - b) < kSamePosition; }

 private:
  float ColumnUnit() const;
  float PlacementHeight() const;
  bool RowBlockAt(Vec3 position) const;
  void FitToLane(GameObject& block, float u) const;
};

}  // namespace sc
