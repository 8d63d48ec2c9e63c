/*
 * Keeps a tree of scene objects consistent while they are moved, re-parented, switched on and off
 * and given components. World placement is not stored: reads walk the parent chain, and the world
 * setters convert back into the local fields. Writes to those fields come back through change
 * listeners, which tell the physics parts of the subtree. Each object also holds subtree totals of
 * physics and UI parts, so every change to a count or a parent has to be carried up through the
 * ancestors.
 */
#include "platform/core/game_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/portable_math.h"
#include "platform/core/world.h"

namespace sc {

namespace {
// Turns v counter-clockwise about z and leaves z alone: (1, 0, 5) by 90 degrees gives about (0, 1,
// 5). Zero degrees returns v bit for bit.
Vec3 Rotate(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = portable::Cos(r), s = portable::Sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// An axis scaled to zero has no inverse, so it maps back to 0 instead of infinity or NaN.
float SafeDivide(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

GameObject::GameObject(World& world, std::string objectName, bool isTemplate)
    : name(std::move(objectName)), world_(&world), template_(isTemplate) {}

GameObject::~GameObject() = default;

// A template is not filed, but its tag gets its list now, so its copies never make one in play.
void GameObject::TagListener::FieldChanged() {
  if (owner->template_)
    owner->world_->PrepareTag(owner->tag);
  else
    owner->world_->Retag(*owner);
}

// A transform write moves this object and everything under it: their physics parts note it.
void GameObject::FieldChanged() { TellPhysics(false); }

void GameObject::TellPhysics(bool reshaped) {
  if (physicsInTree_ == 0) return;
  if (physicsParts_ > 0)
    for (const auto& c : components_) c->OnTransformChanged(reshaped);
  for (GameObject* child : children_)
    if (child->physicsInTree_ > 0) child->TellPhysics(reshaped);  // most have none: no call
}

// The total goes to this object and every ancestor, so a part must be uncounted with the opposite
// delta on the same object.
void GameObject::CountPhysics(int delta) {
  physicsParts_ += delta;
  for (GameObject* o = this; o; o = o->parent_) o->physicsInTree_ += delta;
}

// The component must already be in components_. Indexes from 63 on share the last bit, so index 70
// sets bit 63.
void GameObject::NotePart(std::size_t index) {
  const Component& c = *components_[index];
  if (c.wantsUpdate()) updateParts_ |= PartBit(index);
  if (c.wantsContacts()) contactParts_ |= PartBit(index);
}

void GameObject::CountUi(int delta) {
  for (GameObject* o = this; o; o = o->parent_) o->uiInTree_ += delta;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  // Must be read before the flag flips. Under an inactive parent both readings are false, so no
  // handler runs.
  const bool was = activeInHierarchy();
  active_ = active;
  PropagateActive(was);
}

void GameObject::PropagateActive(bool wasActive) {
  const bool now = activeInHierarchy();
  if (now == wasActive || template_) return;
  if (now) world_->NoteStartsTree(*this);
  // Only the subtree parts whose own flag is set change their effective state.
  // Index loops over the sizes at hand: a handler may add components or children.
  auto notify = [now](auto& self, GameObject& o) -> void {
    const std::size_t components = o.components_.size(), children = o.children_.size();
    if (o.updaters_ > 0) o.world_->RefreshUpdater(o);
    for (std::size_t i = 0; i < components; ++i) o.components_[i]->OnActiveChanged(now);
    // The live size is tested again because a handler may detach children; ones added during the
    // walk are not visited by it.
    for (std::size_t i = 0; i < children && i < o.children_.size(); ++i)
      if (o.children_[i]->active_) self(self, *o.children_[i]);
  };
  notify(notify, *this);
}

GameObject* GameObject::FindChild(std::string_view childName) const {
  for (GameObject* c : children_)
    if (c->name == childName) return c;
  return nullptr;
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition) {
  if (newParent == parent_) return;
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // World placement and active state depend on the chain, so they are captured before the link
  // changes.
  const Vec3 worldPos = position();
  const float worldRot = rotation();
  const bool was = activeInHierarchy();
  // The whole subtree's totals leave the old ancestors here and join the new ones below; skipping
  // either would make walks miss or wrongly enter branches.
  for (GameObject* p = parent_; p; p = p->parent_) {
    p->physicsInTree_ -= physicsInTree_;
    p->uiInTree_ -= uiInTree_;
  }
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  for (GameObject* p = parent_; p; p = p->parent_) {
    p->physicsInTree_ += physicsInTree_;
    p->uiInTree_ += uiInTree_;
  }
  if (keepWorldPosition) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
  TellPhysics(true);  // the world transform and scale follow the new parent
  PropagateActive(was);
}

// Scale, then rotate, then translate, then the parent does the same. With scale 2, rotation 90 and
// position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), about (0, 2, 0), then (5, 2, 0).
Vec3 GameObject::TransformPoint(Vec3 p) const {
  const Vec3 s = localScale;
  if (!(s == Vec3{1, 1, 1})) p = {p.x * s.x, p.y * s.y, p.z * s.z};  // a unit scale changes nothing
  Vec3 q = Rotate(p, localRotation) + localPosition;
  return parent_ ? parent_->TransformPoint(q) : q;
}

Vec3 GameObject::position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition.get(); }

void GameObject::SetPosition(Vec3 w) { localPosition = parent_ ? parent_->InverseTransformPoint(w) : w; }

// Undoes the chain from the root down: translate, rotate back, unscale.
Vec3 GameObject::InverseTransformPoint(Vec3 world) const {
  Vec3 q = parent_ ? parent_->InverseTransformPoint(world) : world;
  q = Rotate(q - localPosition, -localRotation);
  if (localScale == Vec3{1, 1, 1}) return q;  // what the divisions give, without their wait
  return {SafeDivide(q.x, localScale.x), SafeDivide(q.y, localScale.y), SafeDivide(q.z, localScale.z)};
}

// Angles add up the chain without wrapping: 350 under 20 reads 370.
float GameObject::rotation() const { return parent_ ? parent_->rotation() + localRotation : localRotation; }

void GameObject::SetRotation(float worldDegrees) {
  localRotation = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

// A per-axis product that ignores rotation between the levels.
Vec3 GameObject::lossyScale() const {
  Vec3 s = localScale;
  for (const GameObject* p = parent_; p; p = p->parent_)
    s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
  return s;
}

void GameObject::Translate(Vec3 delta) { SetPosition(position() + Rotate(delta, rotation())); }

Component& GameObject::Attach(std::unique_ptr<Component> component) {
  component->owner_ = this;
  component->started_ = false;
  // Taken before the move, and still valid if Awake attaches more components and the vector
  // reallocates, since the component itself stays put on the heap.
  Component& c = *component;
  components_.push_back(std::move(component));
  NotePart(components_.size() - 1);
  // The increment runs only for components wanting updates, and only the first one makes the world
  // refresh this object.
  if (c.wantsUpdate() && ++updaters_ == 1) world_->RefreshUpdater(*this);
  if (c.wantsLateUpdate() && !template_) world_->lateRoutines_.push_back(&c);
  if (!template_) {
    c.Awake();
    world_->NoteStarts(*this);
  }
  return c;
}

}  // namespace sc
