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
    : physics_(physics), b2_(b2), filter_(filter) {
  placed_.reserve(64);
  awake_.reserve(64);
  toUnpark_.reserve(64);
}

void Physics2D::Parking::ParkIfUntouched(b2Body& b) {
  RigidBody2D& rb = *BodyOf(b);
  if (rb.parkable_ && !b.GetContactList() && !b.GetJointList()) Park(rb, false);
}

// Still after a step with nothing touching it: no force or gravity acts on it, and nothing
// will move it before something reaches it (which brings it back) or the game writes to it.
bool Physics2D::Parking::ParkIfMadeAtRest(b2Body& b) {
  RigidBody2D& rb = *BodyOf(b);
  if (!rb.parkable_ || b.GetLinearVelocity() != b2Vec2(0, 0) || b.GetAngularVelocity() != 0 || b.GetContactList() ||
      b.GetJointList())
    return false;
  Park(rb, true);
  return true;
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
  std::uint32_t layers = 0;
  std::uint16_t categories = 0;
  for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) box.Combine(f->GetAABB(i));
    Collider2D* c = ColliderOf(f);
    c->fixture_ = nullptr;
    layers |= LayerBit(c->syncedLayer_);
    categories |= filter_.FilterFor(c->syncedLayer_, true).categoryBits;
  }
  b2_.DestroyBody(&b);
  rb.body_ = nullptr;
  ParkWithin(rb, box, layers, categories, awake);
}

std::uint32_t Physics2D::Parking::LayerBit(int layer) {
  return layer >= 0 && layer < kLayers ? std::uint32_t{1} << layer : ~0u;
}

void Physics2D::Parking::ParkWithin(RigidBody2D& rb, b2AABB box, std::uint32_t layers, std::uint16_t categories,
                                    bool awake) {
  box.lowerBound -= b2Vec2(kParkMargin, kParkMargin);
  box.upperBound += b2Vec2(kParkMargin, kParkMargin);
  layers_ |= layers;
  categories_ |= categories;
  rb.parkedLayers_ = layers;
  rb.parked_ = true;
  rb.parkedAwake_ = awake;
  rb.parkedStep_ = step_;
  rb.pendingVelocity_ = {};  // at rest
  rb.hasPendingVelocity_ = false;
  rb.parkedProxy_ = tree_.CreateProxy(box, &rb);
  ++parkedCount_;
}

// Whether a collider that may meet a body about to be made is near it: a fixture in Box2D
// (its broad-phase bounds in the box) or a parked body (its parked bounds in the box).
class Physics2D::Parking::NearQuery final : public b2QueryCallback {
 public:
  NearQuery(const CollisionFilter& filter, const b2DynamicTree& parked, std::uint16_t categories, std::uint32_t layers,
            std::uint32_t meets)
      : filter_(filter), parked_(parked), categories_(categories), layers_(layers), meets_(meets) {}
  bool ReportFixture(b2Fixture* f) override {
    found = filter_.MayMeet(*f, categories_, layers_);
    return !found;
  }
  bool QueryCallback(std::int32_t proxy) {
    found = (static_cast<const RigidBody2D*>(parked_.GetUserData(proxy))->parkedLayers_ & meets_) != 0;
    return !found;
  }
  bool found = false;

 private:
  const CollisionFilter& filter_;
  const b2DynamicTree& parked_;
  std::uint16_t categories_;
  std::uint32_t layers_, meets_;
};

bool Physics2D::Parking::ParkAtBirth(RigidBody2D& rb, const b2AABB& box, std::uint32_t layers, std::uint16_t categories,
                                     std::uint32_t meets) {
  // Box2D pairs a new fixture with those whose bounds its own (the shape's, widened by
  // b2_aabbExtension) overlap: none here, so its first step would leave it untouched. A
  // parked body near it must come back to meet it: it is then made, and reaches that one.
  b2AABB reach = box;
  reach.lowerBound -= b2Vec2(b2_aabbExtension, b2_aabbExtension);
  reach.upperBound += b2Vec2(b2_aabbExtension, b2_aabbExtension);
  NearQuery near(filter_, tree_, categories, layers, meets);
  b2_.QueryAABB(&near, reach);
  if (!near.found && (meets & layers_) != 0) tree_.Query(&near, reach);  // only if some parked layer meets it
  if (near.found) return false;
  // Parked as after that first step: still from it on.
  ParkWithin(rb, box, layers, categories, true);
  return true;
}

void Physics2D::Parking::Unpark(RigidBody2D& rb) {
  if (!rb.parked_) return;
  tree_.DestroyProxy(rb.parkedProxy_);
  rb.parkedProxy_ = -1;
  rb.parked_ = false;
  rb.unparked_ = true;
  if (--parkedCount_ == 0) {
    layers_ = 0;
    categories_ = 0;
  }
  physics_.MarkDirty(rb);
  for (const auto& comp : rb.gameObject().components())
    if (auto* c = ComponentCast<Collider2D>(comp.get())) physics_.MarkDirty(*c);
}

bool Physics2D::Parking::QueryCallback(std::int32_t proxy) {
  toUnpark_.push_back(static_cast<RigidBody2D*>(tree_.GetUserData(proxy)));
  return true;
}

void Physics2D::Parking::Reach(b2Body& b) {
  for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
    if (!filter_.MayMeet(*f, categories_, layers_)) continue;
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) tree_.Query(this, f->GetAABB(i));
  }
}

void Physics2D::Parking::WakeReachedByAwake() {
  if (parkedCount_ > 0) {
    toUnpark_.clear();
    for (b2Body* b : awake_) Reach(*b);
    for (RigidBody2D* rb : toUnpark_) Unpark(*rb);
  }
  awake_.clear();
}

bool Physics2D::Parking::WakeReachedByPlaced() {
  if (parkedCount_ == 0) return false;
  toUnpark_.clear();
  for (b2Body* b : placed_)
    if (b->IsEnabled()) Reach(*b);
  for (RigidBody2D* rb : toUnpark_) Unpark(*rb);
  return !toUnpark_.empty();
}

}  // namespace sc
