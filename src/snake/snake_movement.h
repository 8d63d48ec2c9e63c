#pragma once
// The snake: its segments (the children of the snake manager, head first in BodyParts),
// its climb, its steering, the power tint and the length label.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/io/prefs_store.h"
#include "snake/climb_guard.h"

namespace sc {

class GameController;
class ParticleBurst;
class AudioSource;
class TextMesh;
class UiText;
class World;
struct PowerKind;

class SnakeMovement final : public ComponentOf<SnakeMovement> {
 public:
  Ref<GameController> GC;
  std::vector<Ref<GameObject>> BodyParts;  // head first; never holds a destroyed segment after a hit
  float minDistance = 0.25f;
  std::int32_t initialAmount = 4;
  float speed = 1;
  float rotationSpeed = 50;
  Ref<GameObject> BodyPrefab;  // the segment template
  Ref<TextMesh> PartsAmountTextMesh;
  float distance = 0;
  Ref<GameObject> curBodyPart, prevBodyPart;
  bool firstPart = false;
  Vec2 mousePreviousPos, mouseCurrentPos;
  Ref<ParticleBurst> SnakeParticle;
  Ref<AudioSource> As;
  Color snake{0, 0, 0, 0};  // the resting colour after a power tint
  bool isPowerFinish = false;
  std::int32_t v = 0;
  float PowerUpTimer = 0;
  Ref<GameObject> PowerUpTimerText;

  static constexpr float kLabelLift = 0.7f;  // the length label rides this far above the head
  static constexpr int kFollowCap = 21;      // segments behind the head moved per frame

  void Start() override;
  void Update() override;
  // The segments' own duties, once for the whole body after every frame routine ran.
  void LateUpdate() override;
  std::span<const NamedOp> Operations() const override;

  // Requests a new body (head first) 0.1 s from now.
  void SpawnBodyParts();
  void AddBodyPart();
  // One segment of a requested body (the delayed "AddBodyPart" calls).
  void AddRequestedPart();
  void setGame();
  void Move();

  // The head (entry 0) when there is one.
  GameObject* head() const { return BodyParts.empty() ? nullptr : BodyParts.front().get(); }
  // Takes entry `index` out of the list (the object is destroyed by the caller).
  void RemoveAt(std::size_t index);
  // The snake manager's first child (what the field measures from) and the snake of a scene.
  GameObject* firstChild() const { return gameObject().child(0); }
  static SnakeMovement* InScene(const World& world);
  // More than 10 units below the manager's first child: left behind, to be removed.
  bool LeftBehind(const GameObject& object) const;
  // The length label onto `segment` (the head), kLabelLift above it.
  void PlaceLabelOn(GameObject& segment);
  // Segments whose contact rules have started and are active: each pulls the food once a
  // frame while the magnet runs. Kept by the segments themselves.
  void SegmentLive(bool live) { liveSegments_ += live ? 1 : -1; }
  // Whether this frame's late duties show the head's own look (more than one segment and
  // a live one): a step that hides it for the frame may leave it as it is.
  bool ShowsHeadLook() const { return liveSegments_ > 0 && BodyParts.size() >= 2 && head(); }

  // The side limit: half the visible width less 25 pixels, 0 on a screen with no height.
  static float SideLimit(float orthographicSize, int screenWidth, int screenHeight);
  // The follow step's blend factor for one segment.
  static float FollowFactor(float speed, float dt, float distance, float minDistance);
  // The steering force for a finger that moved from previousX to currentX (world units).
  static Vec2 SteeringForce(float rotationSpeed, float previousX, float currentX);

 private:
  void PowerTint();
  void ShowCountdown();
  void MagnetPull(int times);
  void PaintBody(Color c);
  void Climb(GameObject& h, float rise);
  bool MagnetOn();  // the stored magnet switch reads 1
  int pendingParts_ = 0;
  int liveSegments_ = 0;
  Ref<UiText> countdown_;          // the text of the countdown display, found once
  std::vector<GameObject*> food_;  // the magnet's pellets, the list kept for its capacity
  BlockBoxes blocks_;              // what the climb must not pass
  // The head and where the climb left it, and in which frame.
  Ref<GameObject> climbedHead_;
  Vec3 climbedTo_;
  std::int64_t climbedFrame_ = -2;
  // The list holds no flushed segment while the world's frame count still reads this.
  std::int64_t sweptAtFrame_ = -1;
  // The power tint on the body: every segment up to lastTinted_ (empty: none known) shows
  // tint_. Only PowerTint colours segments, and new ones are appended, so only those need
  // paint.
  Color tint_{0, 0, 0, 0};
  Ref<GameObject> lastTinted_;
  // Stored values read again only when the store changed: the first kind whose count reads
  // 1 (null for none) and the magnet's switch.
  PrefsWatch tintWatch_, magnetWatch_;
  const PowerKind* tintKind_ = nullptr;
  bool magnetOn_ = false;
};

}  // namespace sc
