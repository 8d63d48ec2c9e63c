#include "snake/snake_movement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/game_controller.h"
#include "flow/power_kinds.h"
#include "flow/pref_keys.h"
#include "menus/ad_service_manager.h"
#include "menus/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "snake/climb_guard.h"
#include "snake/hit_box_behavior.h"
#include "snake/snake_selection.h"

namespace sc {

namespace {

constexpr std::string_view kLabelName = "Parts Amount Text";
constexpr float kMagnetReach = 2.0f;

// The delayed calls by the name "AddBodyPart" are the requested body's segments.
constexpr NamedOp kOps[] = {
    Op<&SnakeMovement::AddRequestedPart>("AddBodyPart"),
    Op<&SnakeMovement::SpawnBodyParts>("SpawnBodyParts"),
    Op<&SnakeMovement::setGame>("setGame"),
};

void SetLookActive(GameObject& segment, std::size_t child, bool active) {
  if (GameObject* look = segment.child(child)) look->SetActive(active);
}

}  // namespace

std::span<const NamedOp> SnakeMovement::Operations() const { return kOps; }

SnakeMovement* SnakeMovement::InScene(const World& world) {
  GameObject* manager = world.FindWithTag("SnakeManager");
  return manager ? manager->GetComponent<SnakeMovement>() : nullptr;
}

bool SnakeMovement::LeftBehind(const GameObject& object) const {
  const GameObject* first = firstChild();
  return first && object.position().y - first->position().y < -10;
}

void SnakeMovement::PlaceLabelOn(GameObject& segment) {
  if (!PartsAmountTextMesh) return;
  GameObject& label = PartsAmountTextMesh->gameObject();
  label.SetParent(&segment);
  label.SetPosition(segment.position() + Vec3{0, kLabelLift, 0});
}

float SnakeMovement::SideLimit(float orthographicSize, int screenWidth, int screenHeight) {
  if (screenHeight <= 0) return 0;
  return orthographicSize * static_cast<float>(screenWidth - 50) / static_cast<float>(screenHeight);
}

float SnakeMovement::FollowFactor(float speed, float dt, float distance, float minDistance) {
  const float t = speed * (dt * distance / minDistance);
  return std::isnan(t) ? 0.0f : std::min(t, 0.5f);
}

Vec2 SnakeMovement::SteeringForce(float rotationSpeed, float previousX, float currentX) {
  const float d = previousX - currentX;
  const float sign = d >= 0 ? 1.0f : -1.0f;  // sign(0) is +1
  return {rotationSpeed * std::fabs(d) * -sign, 0};
}

void SnakeMovement::Start() {
  // A heavy hit stores its carry the first time one happens, well into play.
  world().prefs().KeepRoomFor(keys::CurrentValue);
  SpawnBodyParts();
}

void SnakeMovement::SpawnBodyParts() {
  firstPart = true;
  const int amount = std::max(0, initialAmount);
  for (int i = 0; i < amount; ++i) Invoke("AddBodyPart", 0.1f);
  pendingParts_ += amount;
}

void SnakeMovement::RemoveAt(std::size_t index) {
  if (index < BodyParts.size()) BodyParts.erase(BodyParts.begin() + static_cast<std::ptrdiff_t>(index));
}

void SnakeMovement::AddRequestedPart() {
  if (pendingParts_ > 0) --pendingParts_;
  AddBodyPart();
}

void SnakeMovement::AddBodyPart() {
  if (!BodyPrefab) return;
  // Entries empty only at a flush, so one sweep holds until the next.
  if (sweptAtFrame_ != world().time().frameCount) {
    std::erase_if(BodyParts, [](const Ref<GameObject>& s) { return !s; });
    sweptAtFrame_ = world().time().frameCount;
  }
  // A new head replaces whatever is left of an old body, so the list stays head first.
  if (firstPart && !BodyParts.empty()) {
    log::Warning("a new snake replaces " + std::to_string(BodyParts.size()) + " segments still alive");
    for (const auto& s : BodyParts) world().Destroy(*s);
    BodyParts.clear();
  }
  // A tail needs a head to follow: without one the segment becomes the head.
  const bool asHead = firstPart || BodyParts.empty();
  GameObject* segment = nullptr;
  if (asHead) {
    segment = &world().Instantiate(*BodyPrefab, Vec3{0, 0, 0}, 0);
    PlaceLabelOn(*segment);
    firstPart = false;
    SetLookActive(*segment, 1, true);
    SetLookActive(*segment, 2, false);
  } else {
    const GameObject& last = *BodyParts.back();
    segment = &world().Instantiate(*BodyPrefab, last.position(), last.rotation());
    SetLookActive(*segment, 1, false);
    SetLookActive(*segment, 2, true);
  }
  if (GameObject* overlay = segment->child(0))
    if (auto* sr = overlay->GetComponent<SpriteRenderer>()) sr->enabled = false;
  segment->SetParent(&gameObject(), true);
  BodyParts.emplace_back(segment);
  // Beyond the follow window nothing moves it: it may leave Box2D while it rests untouched.
  if (auto* body = segment->GetComponent<RigidBody2D>()) body->SetParkable(BodyParts.size() > kFollowCap + 1u);

  // The first four segments made while the menu shows wait hidden for the start.
  if (GameController::gameState == GameController::GameState::MENU && v <= 3) {
    if (static_cast<std::size_t>(v) < BodyParts.size())
      if (GameObject* hidden = BodyParts[static_cast<std::size_t>(v)].get()) {
        if (auto* skin = hidden->GetComponent<SnakeSelection>()) skin->LoadSnakeSkin();
        hidden->SetActive(false);
      }
    ++v;
  }
}

void SnakeMovement::setGame() {
  for (int i = 0; i < initialAmount && static_cast<std::size_t>(i) < BodyParts.size(); ++i)
    if (GameObject* segment = BodyParts[static_cast<std::size_t>(i)].get()) {
      if (auto* skin = segment->GetComponent<SnakeSelection>()) skin->LoadSnakeSkin();
      segment->SetActive(true);
    }
}

void SnakeMovement::Update() {
  if (PowerUpTimer > 0) PowerUpTimer -= world().time().deltaTime;

  if (GameController::gameState == GameController::GameState::GAME) {
    Move();
    // The body is empty and no requested segment is still on its way: the game is over
    // or may be revived.
    if (BodyParts.empty() && pendingParts_ == 0 && GC && GC->_GameState() == GameController::GameState::GAME) {
      if ((GC->gameoverCanvas && GC->gameoverCanvas->activeSelf()) ||
          (GC->ReviveCanvas && GC->ReviveCanvas->activeSelf()))
        return;
      AdServiceManager* ads = AdServiceManager::Instance();
      log::Error(std::string("Rewarded ") + (ads && ads->isRewardVideoAvailable() ? "True" : "False"));
      if (ads && ads->isRewardVideoAvailable())
        GC->OpenRevieveScreen();
      else
        GC->SetGameover();
    }
    PowerTint();
  }

  if (PartsAmountTextMesh) PartsAmountTextMesh->text = std::to_string(gameObject().childCount());
}

// These were each segment's own frame routine. All but the magnet pull give the same result
// however often they run, so they run once; the pull runs once for every live segment.
void SnakeMovement::LateUpdate() {
  if (liveSegments_ <= 0) return;
  ShowCountdown();
  GameObject* h = head();
  if (BodyParts.size() >= 2 && h) {
    if (GameObject* look = h->child(1)) look->SetActive(true);
    if (GameObject* look = h->child(2)) look->SetActive(false);
  }
  if (h && UIManager::isMpower && MagnetOn()) MagnetPull(liveSegments_);
  if (h && PartsAmountTextMesh) {
    GameObject& label = PartsAmountTextMesh->gameObject();
    if (label.parent() != h && !h->FindChild(kLabelName)) {
      log::Info("Set Fisrt...");
      PlaceLabelOn(*h);
    }
  }
}

void SnakeMovement::ShowCountdown() {
  if (PowerUpTimerText && (!countdown_ || &countdown_->gameObject() != PowerUpTimerText.get()))
    countdown_ = PowerUpTimerText->GetComponent<UiText>();
  if (!countdown_ || !PowerUpTimerText) return;
  const std::int64_t n = HitBoxBehavior::CarryToInt(PowerUpTimer);
  if (n >= 1)
    countdown_->text = std::to_string(n);
  else if (!countdown_->text.empty())
    countdown_->text.clear();
}

bool SnakeMovement::MagnetOn() {
  const PrefsStore& prefs = world().prefs();
  if (magnetWatch_.Changed(prefs)) magnetOn_ = Get(prefs, keys::MagnetPower) == 1;
  return magnetOn_;
}

// Each pellet in reach steps `times` times toward the head. A pellet out of reach or on the
// head stays as it is, so its remaining steps are skipped.
void SnakeMovement::MagnetPull(int times) {
  const Vec3 target = head()->position();
  const float step = 0.5f * world().time().fixedDeltaTime;
  world().FindAllWithTag("Food", food_);
  for (GameObject* pellet : food_)
    for (int i = 0; i < times; ++i) {
      const Vec3 from = pellet->position();
      const float d = Distance(from, target);
      if (d >= kMagnetReach) break;
      pellet->SetPosition(d <= step ? target : from + (target - from) * (step / d));
      if (d <= step) break;
    }
}

void SnakeMovement::PowerTint() {
  // The first kind whose count reads 1, in this order, gives the snake its colour.
  static constexpr PowerId kTintOrder[] = {PowerId::Magnet, PowerId::Destroyer, PowerId::Bomb, PowerId::DoubleSpeed,
                                           PowerId::DoubleScore};
  const PrefsStore& prefs = world().prefs();
  if (tintWatch_.Changed(prefs)) {
    tintKind_ = nullptr;
    for (PowerId id : kTintOrder)
      if (const PowerKind& kind = Power(id); Get(prefs, kind.countKey) == 1) {
        tintKind_ = &kind;
        break;
      }
  }
  if (tintKind_) {
    PaintBody(tintKind_->tint);
    isPowerFinish = true;
    return;
  }
  if (isPowerFinish) {
    isPowerFinish = false;
    lastTinted_.reset();  // every segment back to the skin's colour
    PaintBody(snake);
    if (BodyPrefab)
      if (auto* sr = BodyPrefab->GetComponent<SpriteRenderer>()) sr->color = snake;
  }
}

// Colours the body `c`: only the segments added since the last paint when the colour holds
// (the rest show it already), every one when it changed or the last painted one left.
void SnakeMovement::PaintBody(Color c) {
  std::size_t from = 0;
  if (tint_ == c)
    if (const GameObject* last = lastTinted_.get()) {
      std::size_t i = BodyParts.size();
      while (i > 0 && BodyParts[i - 1].get() != last) --i;
      from = i;  // 0 when it is no longer listed: all again
    }
  for (std::size_t i = from; i < BodyParts.size(); ++i)
    if (GameObject* s = BodyParts[i].get())
      if (auto* sr = s->GetComponent<SpriteRenderer>()) sr->color = c;
  tint_ = c;
  lastTinted_ = BodyParts.empty() ? Ref<GameObject>() : BodyParts.back();
}

// The climb, cut where the head would first touch a live block it would otherwise pass
// (see climb_guard.h). The way checked starts where the same head stood after the last
// frame's climb, so what the physics steps did to it since (a push, a fast drift) cannot
// carry it through a block either. A way that ends on a block or passes none is left as it
// is.
void SnakeMovement::Climb(GameObject& h, float rise) {
  const std::int64_t frame = world().time().frameCount;
  const Vec3 from = climbedFrame_ + 1 == frame && climbedHead_.get() == &h ? climbedTo_ : h.position();
  h.Translate({0, rise, 0});
  const Vec3 to = h.position();
  const auto* collider = h.GetComponent<Collider2D>();
  if (collider && collider->shape == Collider2D::Shape::Circle && !(to == from)) {
    const Vec3 scale = h.lossyScale();
    const float radius = std::fabs(collider->radius) * std::max(std::fabs(scale.x), std::fabs(scale.y));
    const float allowed = ClimbAllowance(from.xy(), (to - from).xy(), radius, blocks_.Gather(world()));
    if (allowed < 1) h.SetPosition(from + (to - from) * allowed);
  }
  climbedHead_ = &h;
  climbedTo_ = h.position();
  climbedFrame_ = frame;
}

void SnakeMovement::Move() {
  const GameController* gc = GameController::_instance.get();
  if (gc && gc->paused()) return;
  GameObject* h = head();
  const Camera* camera = world().mainCamera();
  const PlayArea area = world().playArea();  // the field's sides are the play area's, not the window's
  const float L = camera ? SideLimit(camera->orthographicSize, area.width, area.height) : 0;
  // The side limit before the climb (the two commute, one moving x and the other y), so the
  // climb is checked against the blocks in the lane the head ends in.
  if (L > 0 && h) {
    Vec3 p = h->position();
    if (p.x > L) {
      p.x = L - 0.01f;
      h->SetPosition(p);
    } else if (p.x < -L) {
      p.x = -L + 0.01f;
      h->SetPosition(p);
    }
  }
  if (h) Climb(*h, speed * world().time().smoothDeltaTime);

  // With no visible field (a minimised window) there is no side limit and no steering.
  if (L > 0) {
    const Input& input = world().input();
    if (input.pointerDown) {
      mousePreviousPos = camera->ScreenToWorldPoint(input.pointerPosition).xy();
    } else if (input.pointerHeld && h) {
      Vec3 p = h->position();
      if (std::fabs(p.x) < L) {
        mouseCurrentPos = camera->ScreenToWorldPoint(input.pointerPosition).xy();
        if (auto* body = h->GetComponent<RigidBody2D>())
          body->AddForce(SteeringForce(rotationSpeed, mousePreviousPos.x, mouseCurrentPos.x));
        mousePreviousPos = mouseCurrentPos;
      } else if (p.x > L) {
        p.x = L - 0.01f;
        h->SetPosition(p);
      } else if (p.x < L) {
        p.x = -L + 0.01f;
        h->SetPosition(p);
      }
    }
  }

  const float dt = world().time().deltaTime;
  // Raw pointers inside the loop: the pair is kept in the members once, at its end.
  const std::size_t last = BodyParts.empty() ? 0 : std::min(BodyParts.size() - 1, static_cast<std::size_t>(kFollowCap));
  for (std::size_t i = 1; i <= last; ++i) {
    GameObject* prev = BodyParts[i - 1].get();
    GameObject* cur = BodyParts[i].get();
    if (!prev || !cur) continue;
    const Vec3 from = cur->position(), to = prev->position();
    distance = Distance(from, to);
    const float t = FollowFactor(speed, dt, distance, minDistance);
    cur->SetPosition(from + (to - from) * t);
  }
  if (last >= 1) {
    prevBodyPart = BodyParts[last - 1];
    curBodyPart = BodyParts[last];
  }

  if (BodyParts.size() == 1 && BodyParts[0])
    if (auto* skin = BodyParts[0]->GetComponent<SnakeSelection>()) skin->OnlyHead();
}

}  // namespace sc
