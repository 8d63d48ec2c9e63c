#include "field/auto_destroy.h"

#include <cmath>
#include <string>
#include <utility>

#include "field/block_flash.h"
#include "field/blocks_manager.h"
#include "field/field_cull.h"
#include "flow/conversions.h"
#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/media/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "snake/snake_movement.h"

namespace sc {

namespace {

// The first component of a kind in a depth-first search of `object` and its active
// children, `object` itself first.
template <class T>
T* FindFirst(const GameObject& object) {
  if (T* t = object.GetComponent<T>()) return t;
  for (const GameObject* child : object.children())
    if (child->activeSelf())
      if (T* t = FindFirst<T>(*child)) return t;
  return nullptr;
}

// Every active object named `name` in the hierarchy below `object`.
template <class F>
void ForEachActiveNamed(const GameObject& object, std::string_view name, F&& f) {
  for (GameObject* child : object.children()) {
    if (!child->activeSelf()) continue;
    if (child->name == name) f(*child);
    ForEachActiveNamed(*child, name, f);
  }
}

// A spent block lets everything through: its box colliders (solid and trigger) and those of
// its side walls are switched off.
void LetThrough(const GameObject& object) {
  for (const auto& c : object.components())
    if (auto* collider = ComponentCast<Collider2D>(c.get()))
      if (collider->shape == Collider2D::Shape::Box) collider->enabled = false;
}

bool SamePosition(const GameObject& a, const GameObject& b) {
  return BlocksManager::SamePosition(a.position(), b.position());
}

}  // namespace

// ---- the block -----------------------------------------------------------------------

AutoDestroy::Bounds AutoDestroy::LifeBounds(std::int64_t score, std::int64_t segments) {
  if (score < 100) return {1.0f, static_cast<float>(score / 2 + 5)};
  if (segments > 10 && score < 700) return {static_cast<float>(segments - 10), static_cast<float>(score / 10 + 5)};
  if (segments > 10) return {static_cast<float>(segments - 10), static_cast<float>(score / 15 + 5)};
  return {1.0f, static_cast<float>(score / 10 + 5)};
}

std::int64_t AutoDestroy::RoundLife(float drawn) { return TruncateToInt64(std::nearbyint(drawn)); }

BlockLife& BlockLife::operator=(std::int64_t value) {
  if (value == value_) return *this;
  value_ = value;
  if (owner_) owner_->LifeChanged();
  return *this;
}

void AutoDestroy::Awake() {
  life.owner_ = this;
  mySpr = gameObject().GetComponent<SpriteRenderer>();
  spentSound = gameObject().GetComponent<AudioSource>();
}

void AutoDestroy::Start() {
  SM = SnakeMovement::InScene(world());

  std::int64_t L;
  const GameController* gc = GameController::_gc.get();
  if (gc && gc->isReMatch) {
    L = world().random().Range(1, 15);
  } else {
    const auto n = SM ? static_cast<std::int64_t>(SM->BodyParts.size()) : 0;
    const Bounds b = LifeBounds(GameController::SCORE, n);
    L = RoundLife(world().random().Range(b.lo, b.hi));
  }
  life = blockLife = blockLife1 = L;

  thisTextMesh = FindFirst<TextMesh>(gameObject());
  if (thisTextMesh) thisTextMesh->text = std::to_string(L);

  ToDestroy.assign(gameObject().childCount(), nullptr);
  ToUnparent.assign(gameObject().childCount(), nullptr);
  StartCoroutine(EnableSomeBars());
  SetBoxColor();

  initialPos = gameObject().position();
  dontMove = false;
  watched_ = FieldCull::Watch(*this, initialPos.y);
}

void AutoDestroy::Update() {
  GameObject& self = gameObject();
  if (dontMove) self.SetPosition(initialPos);
  if (SM && SM->LeftBehind(self)) world().Destroy(self);
  if (life > 0) {
    // Nothing to do until the life changes or the head comes near.
    if (watched_ && !near_ && !dontMove) EnableUpdate(false);
    return;
  }

  // Spent: hidden, passable, its effect playing, and gone 0.7 s after it was first found so.
  if (mySpr) mySpr->enabled = false;
  if (auto* label = FindFirst<TextMesh>(self)) label->enabled = false;
  LetThrough(self);
  ForEachActiveNamed(self, "Sides", [](GameObject& side) { LetThrough(side); });
  if (auto* effect = FindFirst<ParticleBurst>(self))
    if (effect->alive() == 0) effect->Play();
  if (!std::exchange(spentSounded_, true) && spentSound && Get(world().prefs(), keys::Sound) == 1) spentSound->Play();
  boxLife = 0;
  world().Destroy(self, kSpentDelay);
}

void AutoDestroy::OnTriggerEnter2D(const Collision2D& other) {
  if (!other.gameObject) return;
  // The own-tag test never holds (every block is tagged "SimpleBox"); it is kept as it is.
  if (other.gameObject->tag == "SimpleBox" || gameObject().tag == "Box") {
    log::Info("Enter...." + other.gameObject->tag);
    world().Destroy(*other.gameObject);
  }
}

void AutoDestroy::OnCollisionExit2D(const Collision2D& other) {
  if (!other.gameObject) return;
  GameObject& self = gameObject();
  if (other.gameObject->name == "SimpleBox" && self.name == "Box" && SamePosition(self, *other.gameObject))
    world().Destroy(self);
}

void AutoDestroy::OnCollisionStay2D(const Collision2D& other) {
  if (!other.gameObject) return;
  GameObject& self = gameObject();
  if (other.gameObject->name != "Box" || self.name != "Box" || !SamePosition(self, *other.gameObject)) return;
  const auto* theirs = other.gameObject->GetComponent<AutoDestroy>();
  if (!theirs) return;
  // Of two single blocks on one spot the smaller life goes; equal lives both go.
  if (theirs->life < life)
    world().Destroy(*other.gameObject);
  else
    world().Destroy(self);
}

void AutoDestroy::SetBoxColor() {
  if (blockSprt.empty() || !mySpr) return;
  const int i = world().random().Range(0, static_cast<int>(blockSprt.size()));
  mySpr->sprite = blockSprt[static_cast<std::size_t>(i)];
}

void AutoDestroy::LifeChanged() {
  EnableUpdate(true);
  if (auto* flash = gameObject().GetComponent<BlockFlash>()) flash->EnableUpdate(true);
}

void AutoDestroy::UpdateText() {
  if (thisTextMesh) thisTextMesh->text = std::to_string(life);
}

// Each "Bar" child stays in the field with a chance of one in six; the fate of all of them
// is carried out together once every child has been looked at.
Routine AutoDestroy::EnableSomeBars() {
  for (std::size_t i = 0; i < gameObject().childCount(); ++i) {
    GameObject* child = gameObject().child(i);
    if (child->tag != "Bar") continue;
    const int r = world().random().Range(0, 6);
    if (i < ToUnparent.size()) (r == 1 ? ToUnparent : ToDestroy)[i] = child;
    co_await WaitForSeconds{0.01f};
  }
  for (std::size_t j = 0; j < ToUnparent.size(); ++j) {
    if (ToUnparent[j]) ToUnparent[j]->SetParent(nullptr, true);
    if (j < ToDestroy.size() && ToDestroy[j]) world().Destroy(*ToDestroy[j]);
  }
  co_await NextFrame{};
}

// ---- bars and template helpers -------------------------------------------------------

void AutoDestroyBar::Start() {
  SM = SnakeMovement::InScene(world());
  watched_ = FieldCull::Watch(*this, gameObject().position().y);
}

void AutoDestroyBar::Update() {
  if (SM && SM->LeftBehind(gameObject())) world().Destroy(gameObject());
  if (watched_ && !near_) EnableUpdate(false);
}

void tryToDestroy::Update() {
  if (!SM || !SM->PartsAmountTextMesh) return;
  if (auto* text = gameObject().GetComponent<TextMesh>()) text->text = SM->PartsAmountTextMesh->text;
}

void DestroyEffect::Update() {
  const Input& input = world().input();
  if (input.KeyDown("z") || input.KeyDown("x") || input.KeyDown("c")) world().Destroy(gameObject());
}

}  // namespace sc
