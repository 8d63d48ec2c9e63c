#include "field/blocks_manager.h"

#include <algorithm>
#include <cmath>

#include "flow/game_controller.h"
#include "game/layers.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "snake/snake_movement.h"

namespace sc {

namespace {

constexpr NamedOp kOps[] = {
    Op<&BlocksManager::PreviousPosInvoke>("PreviousPosInvoke"),
    Op<&BlocksManager::SetPreviousSnakePosAfterGameover>("SetPreviousSnakePosAfterGameover"),
    Op<&BlocksManager::DestroyBoxes>("DestroyBoxes"),
    Op<&BlocksManager::SpawnBarrier>("SpawnBarrier"),
    Op<&BlocksManager::SpawnBlock>("SpawnBlock"),
};

// The snake's head: the first child of the snake manager, when there is one.
GameObject* HeadOf(const Ref<SnakeMovement>& sm) { return sm ? sm->firstChild() : nullptr; }

}  // namespace

std::span<const NamedOp> BlocksManager::Operations() const { return kOps; }

// ---- geometry ------------------------------------------------------------------------

float BlocksManager::ColumnUnit(float orthographicSize, int screenWidth, int screenHeight) {
  if (screenHeight <= 0) return 0;
  return orthographicSize * static_cast<float>(screenWidth) / static_cast<float>(screenHeight) / 5.0f;
}

float BlocksManager::PlacementHeight(float distanceSnakeBarrier, float u, bool hasHead, float headY) {
  if (!hasHead) return 0;
  // std::trunc keeps a huge or odd head height away from an undefined integer cast; for
  // every ordinary height it equals truncating to a whole number and back.
  const float whole = std::isfinite(headY) ? std::trunc(headY) : 0.0f;
  return distanceSnakeBarrier + (2.0f * u + whole);
}

float BlocksManager::ColumnUnit() const {
  const Camera* camera = world().mainCamera();
  if (!camera) return 0;
  const PlayArea area = world().playArea();  // the lanes are the play area's, not the window's
  return ColumnUnit(camera->orthographicSize, area.width, area.height);
}

float BlocksManager::PlacementHeight() const {
  const GameObject* head = HeadOf(SM);
  return PlacementHeight(distanceSnakeBarrier, ColumnUnit(), head != nullptr, head ? head->position().y : 0.0f);
}

bool BlocksManager::RowBlockAt(Vec3 position) const {
  return std::any_of(BodyParts.begin(), BodyParts.end(), [&](const Ref<GameObject>& block) {
    return block && SamePosition(block->localPosition, position);
  });
}

// ---- routines ------------------------------------------------------------------------

void BlocksManager::Start() {
  _instance = this;
  thisTime = 0;
  randomTime = world().random().Range(minSpawnTime, maxSpawnTime);
  BodyParts.clear();
  Col4.clear();
  BodyParts.reserve(16);  // a row, and room: the lists keep their memory through play
  Col4.reserve(16);
  SpawnBarrier();
}

void BlocksManager::Update() {
  if (const GameObject* head = HeadOf(SM)) cull.Wake(head->position().y);
  std::erase_if(BodyParts, [](const Ref<GameObject>& block) { return !block; });
  if (GameController::gameState != GameController::GameState::GAME) return;

  if (thisTime >= randomTime) {
    SpawnBlock();
    thisTime = 0;
    randomTime = world().random().Range(minSpawnTime, maxSpawnTime);
    return;  // never a row in a frame that tried a single block
  }
  thisTime += world().time().deltaTime;
  if (const GameObject* head = HeadOf(SM))
    if (head->position().y - previousSnakePos.y > static_cast<float>(minSpawnDist)) {
      SpawnBarrier();
      Col4.clear();
    }
}

// ---- operations ----------------------------------------------------------------------

// The template was drawn for one column unit; on a screen of another shape a block is
// stretched sideways so it fills its lane and its bars stand on the lane boundaries.
void BlocksManager::FitToLane(GameObject& block, float u) const {
  if (prefabColumnUnit > 0 && u > 0) block.localScale.x *= u / prefabColumnUnit;
}

void BlocksManager::SpawnBarrier() {
  for (int c = -2; c <= 2; ++c) {
    const float u = ColumnUnit();
    const float h = PlacementHeight();
    spawnPos = {static_cast<float>(2 * c) * u, h, 0};
    // The last single-block attempt took this height: the whole row waits for another.
    if (spawnPos1.y == h) return;
    if (RowBlockAt(spawnPos)) continue;
    if (!BlockPrefab) continue;
    GameObject& block = world().Instantiate(*BlockPrefab, spawnPos, 0, &gameObject());
    FitToLane(block, u);
    boxInstance = &block;
    block.name = "SimpleBox";
    block.tag = "SimpleBox";
    BodyParts.emplace_back(&block);
    if (const GameObject* head = HeadOf(SM)) previousSnakePos = head->position().xy();
  }
}

void BlocksManager::SpawnBlock() {
  const int c = world().random().Range(-2, 3);
  const float u = ColumnUnit();
  const float h = PlacementHeight();
  spawnPos1 = {static_cast<float>(2 * c) * u, h, 0};
  if (spawnPos.y == spawnPos1.y) return;
  // While the last row's rightmost block stands at its slot, no single block comes.
  if (RowBlockAt(spawnPos)) return;
  if (std::find(Col4.begin(), Col4.end(), spawnPos1) != Col4.end()) return;
  if (!BlockPrefab) return;
  GameObject& block = world().Instantiate(*BlockPrefab, spawnPos1, 0, &gameObject());
  FitToLane(block, u);
  boxInstance1 = &block;
  block.name = "Box";
  block.tag = "SimpleBox";
  block.layer = layers::Default;
  Col4.push_back(spawnPos1);
}

void BlocksManager::DestroyBoxes() {
  for (const Ref<GameObject>& block : BodyParts)
    if (block) world().Destroy(*block);
}

void BlocksManager::SetPreviousSnakePosAfterGameover() { Invoke("PreviousPosInvoke", 0.1f); }

void BlocksManager::PreviousPosInvoke() {
  if (const GameObject* head = HeadOf(SM)) previousSnakePos.y = head->position().y;
}

}  // namespace sc
