#include "platform/physics/parking.h"

#include "platform/core/game_object.h"
#include "platform/physics/box2d_bridge.h"
#include "platform/physics/collision_filter.h"

namespace sc {

using physics_detail::BodyOf;
using physics_detail::ColliderOf;
using physics_detail::kLayers;

namespace {

// How far around a parked body's bounds another collider wakes it: well beyond Box2D's
// contact skin, so the body is back before the shapes can touch.
constexpr float kParkMargin = 0.1f;

}  // namespace

Physics2D::Parking::Parking(Physics2D& physics, b2World& b2, const CollisionFilter& filter)
    : physics_(physics), b2_(b2), filter_(filter) {}

void Physics2D::Parking::ParkIfUntouched(b2Body& b) {
  RigidBody2D& rb = *BodyOf(b);
  if (rb.parkable_ && !b.GetContactList() && !b.GetJointList()) Park(rb, false);
}

// Still after a step with nothing touching it: no force or gravity acts on it, and nothing
// will move it before something reaches it (which brings it back) or the game writes to it.
void Physics2D::Parking::ParkIfMadeAtRest(b2Body& b) {
  RigidBody2D& rb = *BodyOf(b);
  if (rb.parkable_ && b.GetLinearVelocity() == b2Vec2(0, 0) && b.GetAngularVelocity() == 0 && !b.GetContactList() &&
      !b.GetJointList())
    Park(rb, true);
}

// Box2D puts a body that lies still to sleep once its still time, a step's time added per
// step (in floats, as it adds them), reaches b2_timeToSleep; it lay still from its first step.
bool Physics2D::Parking::WouldSleep(const RigidBody2D& rb) const {
  if (!rb.parkedAwake_) return true;
  // The steps it would have lain still before this one: from its first to the last.
  const std::uint64_t still = step_ - rb.parkedStep_;
  float t = 0;
  for (std::uint64_t i = 0; i < still; ++i) {
    const float next = t + dt_;
    if (next >= b2_timeToSleep) return true;
    if (next <= t) return false;  // no longer growing (no time passes): nor would Box2D's
    t = next;
  }
  return false;
}

// It rests with no contact: nothing it touches ends.
void Physics2D::Parking::Park(RigidBody2D& rb, bool awake) {
  b2Body& b = *rb.body_;
  b2AABB box;
  box.lowerBound = box.upperBound = b.GetPosition();
  for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) box.Combine(f->GetAABB(i));
    Collider2D* c = ColliderOf(f);
    c->fixture_ = nullptr;
    layers_ |= c->syncedLayer_ >= 0 && c->syncedLayer_ < kLayers ? std::uint32_t{1} << c->syncedLayer_ : ~0u;
  }
  box.lowerBound -= b2Vec2(kParkMargin, kParkMargin);
  box.upperBound += b2Vec2(kParkMargin, kParkMargin);
  b2_.DestroyBody(&b);
  rb.body_ = nullptr;
  rb.parked_ = true;
  rb.parkedAwake_ = awake;
  rb.parkedStep_ = step_;
  rb.pendingVelocity_ = {};  // at rest
  rb.hasPendingVelocity_ = false;
  rb.parkedProxy_ = tree_.CreateProxy(box, &rb);
  ++parkedCount_;
}

void Physics2D::Parking::Unpark(RigidBody2D& rb) {
  if (!rb.parked_) return;
  tree_.DestroyProxy(rb.parkedProxy_);
  rb.parkedProxy_ = -1;
  rb.parked_ = false;
  rb.unparked_ = true;
  if (--parkedCount_ == 0) layers_ = 0;
  physics_.MarkDirty(rb);
  for (const auto& comp : rb.gameObject().components())
    if (auto* c = ComponentCast<Collider2D>(comp.get())) physics_.MarkDirty(*c);
}

bool Physics2D::Parking::QueryCallback(std::int32_t proxy) {
  toUnpark_.push_back(static_cast<RigidBody2D*>(tree_.GetUserData(proxy)));
  return true;
}

// Only fixtures that may have moved can reach a parked body: those of awake bodies and of
// bodies made, moved or reshaped before this step.
void Physics2D::Parking::Reach(b2Body& b) {
  for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
    const int layer = ColliderOf(f)->syncedLayer_;
    if (layer >= 0 && layer < kLayers && !(filter_.LayersMet(layer) & layers_)) continue;
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) tree_.Query(this, f->GetAABB(i));
  }
}

bool Physics2D::Parking::WakeReached() {
  if (parkedCount_ == 0) return false;
  toUnpark_.clear();
  for (b2Body* b = b2_.GetBodyList(); b; b = b->GetNext())
    if (b->IsAwake() && b->IsEnabled()) Reach(*b);
  for (b2Body* b : placed_)
    if (b->IsEnabled()) Reach(*b);
  for (RigidBody2D* rb : toUnpark_) Unpark(*rb);
  return !toUnpark_.empty();
}

}  // namespace sc
