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
  Ref<SnakeMovement> SM;                     // the snake, set by the scene: its head is what placing follows
  float distanceSnakeBarrier = 10;           // how far above the head (plus 2u) blocks are placed
  Ref<GameObject> BlockPrefab;               // the block template; without it nothing is placed
  float minSpawnTime = 1, maxSpawnTime = 3;  // bounds of the random wait between single blocks
  float thisTime = 0;                        // seconds waited for the next single block, in GAME only
  float randomTime = 0;                      // the wait drawn for it
  std::int32_t minSpawnDist = 8;             // a new row once the head has climbed more than this
  Vec2 previousSnakePos;                     // the head's place at the last row block placed
  static inline thread_local Ref<BlocksManager> _instance;  // the scene's spawner, set at Start
  std::vector<Ref<GameObject>> BodyParts;                   // the row blocks still standing
  Ref<GameObject> boxInstance, boxInstance1;                // the last row block and the last single block placed
  Vec3 spawnPos, spawnPos1;                                 // the last place tried for a row block and a single block
  std::vector<Vec3> Col4;                                   // where single blocks were placed since the last row
  float prefabColumnUnit = 0;  // the column unit the block template was drawn for (0: as drawn)
  FieldCull cull;              // its blocks and their bars, lowest first

  // Becomes the scene's spawner, draws the first wait and places the first row.
  void Start() override;
  // Wakes the queue and drops the gone row blocks; in GAME, tries a single block once the
  // wait is over (never a row in that frame), else a row once the head has climbed far enough.
  void Update() override;
  // SpawnBarrier, SpawnBlock, DestroyBoxes and the two head-height steps, by name.
  std::span<const NamedOp> Operations() const override;

  // A row at PlacementHeight in each lane where no row block stands; the whole row waits
  // while the last single-block try took this height. Each block placed moves
  // previousSnakePos to the head.
  void SpawnBarrier();
  // One block in a random lane at PlacementHeight, unless the last row try took this height,
  // a row block stands at the last row slot tried (the rightmost, after a whole row), or
  // Col4 holds the place already.
  void SpawnBlock();
  // Destroys every row block still standing (at the end of the frame); single blocks stay.
  void DestroyBoxes();
  // PreviousPosInvoke in a tenth of a second of game time.
  void SetPreviousSnakePosAfterGameover();
  // The next row is measured from the head's height now; nothing without a head.
  void PreviousPosInvoke();

  // Field geometry, one expression for every placement so equal head heights give
  // bit-identical results. The column unit is half a lane: the view's half-width over five,
  // 0 on a screen with no height. The height is distanceSnakeBarrier + 2u above the head's
  // whole-number height (a height that is not finite counts as 0), and 0 without a head.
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
