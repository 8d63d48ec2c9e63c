#include "platform/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/body_sync.h"
#include "platform/physics/box2d_bridge.h"
#include "platform/physics/collision_filter.h"
#include "platform/physics/contact_dispatch.h"
#include "platform/physics/parking.h"

namespace sc {

using physics_detail::ColliderOf;
using physics_detail::Finite;
using physics_detail::kLayers;

namespace {

constexpr int kVelocityIterations = 8, kPositionIterations = 3;

using Clock = std::chrono::steady_clock;

}  // namespace

// The world's parts, and the components registered with it.
struct Physics2D::Impl {
  explicit Impl(Physics2D& physics)
      : b2(b2Vec2(0, 0)), contacts(b2), parking(physics, b2, filter), sync(b2, filter, parking) {
    b2.SetContactListener(&contacts);
    b2.SetContactFilter(&filter);
    // Resting bodies sleep: a long snake costs only its moving part. Touching contacts of
    // sleeping bodies stay in the contact list, so their Stays keep coming; anything the
    // game moves or pushes is woken first.
    b2.SetAllowSleeping(true);
  }

  ~Impl() {
    // The b2World goes with this: no component may keep pointing into it.
    for (RigidBody2D* rb : bodies)
      if (rb) {
        rb->body_ = nullptr;
        rb->physics_ = nullptr;
      }
    for (Collider2D* c : colliders)
      if (c) {
        c->fixture_ = nullptr;
        c->ownBody_ = nullptr;
        c->physics_ = nullptr;
      }
  }

  // Registration order; the slots of the ones that went are null until compacted.
  template <class T>
  static void Compact(std::vector<T*>& list, bool& dirty) {
    if (!dirty) return;
    std::erase(list, nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->physicsSlot_ = i;
    dirty = false;
  }

  void BeforeStep(Vec2 gravity, float dt) {
    Compact(bodies, bodiesDirty);
    Compact(colliders, collidersDirty);
    parking.StepBegins(dt);
    if (b2.GetGravity() != b2Vec2(gravity.x, gravity.y)) {
      b2.SetGravity(b2Vec2(gravity.x, gravity.y));
      // A body parked at rest before it slept would fall now: it comes back.
      if (parking.anyParked())
        for (RigidBody2D* rb : bodies)
          if (rb && rb->parked_ && rb->parkedAwake_ && rb->gravityScale != 0 && !parking.WouldSleep(*rb))
            parking.Unpark(*rb);
    }
    parking.ForgetPlaced();
    sync.VisitDirty();
    // Parked bodies that something placed now reaches come back, before Box2D looks for
    // contacts (those that awake bodies reach came back with the visit).
    if (parking.WakeReachedByPlaced()) sync.VisitDirty();
  }

  b2World b2;  // first: the parts point into it
  CollisionFilter filter;
  ContactDispatch contacts;
  Parking parking;
  BodySync sync;
  std::vector<RigidBody2D*> bodies;  // registration order; null slots until compacted
  std::vector<Collider2D*> colliders;
  bool bodiesDirty = false, collidersDirty = false;
  bool timing = false;  // Step measures its phases
};

Physics2D::Physics2D(World&) : impl_(std::make_unique<Impl>(*this)) {}
Physics2D::~Physics2D() = default;

Physics2D::StepTimes Physics2D::Step(float dt) {
  Impl& m = *impl_;
  if (m.contacts.busy()) {
    log::Error("Physics2D::Step called from a contact handler; ignored");
    return {};
  }
  const bool timed = m.timing;
  const auto now = [timed] { return timed ? Clock::now() : Clock::time_point{}; };
  const auto micros = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
  };
  const auto t0 = now();
  m.BeforeStep(gravity, dt > 0 ? dt : 0);
  m.contacts.EnterStep();
  // Box2D's own timers read no clock (clockless_b2_timer.cpp): its step is timed here.
  const auto b0 = now();
  m.b2.Step(dt > 0 ? dt : 0, kVelocityIterations, kPositionIterations);
  const auto b1 = now();
  m.contacts.LeaveStep();
  m.sync.CopyBack();
  const auto t1 = now();
  m.contacts.Dispatch();
  if (!timed) return {};
  return {micros(t0, t1), micros(t1, Clock::now()), micros(b0, b1)};
}

void Physics2D::SetTiming(bool on) { impl_->timing = on; }

void Physics2D::IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore) {
  if (&a == &b) return;
  if (!ignore) {  // a pair that meets again: parked sides come back
    MarkDirty(a);
    MarkDirty(b);
  }
  if (!impl_->filter.SetIgnored(a, b, ignore)) return;
  // Existing contacts are filtered again at the next step; pairs let through meet again.
  if (a.fixture_) a.fixture_->Refilter();
  if (b.fixture_) b.fixture_->Refilter();
}

bool Physics2D::IsIgnoringCollision(const Collider2D& a, const Collider2D& b) const {
  return impl_->filter.IsIgnored(a, b);
}

void Physics2D::SetLayerCollision(int layerA, int layerB, bool collide) {
  if (layerA < 0 || layerA >= kLayers || layerB < 0 || layerB >= kLayers) {
    log::Error("SetLayerCollision: layers are 0..31, got " + std::to_string(layerA) + " and " + std::to_string(layerB));
    return;
  }
  Impl& m = *impl_;
  if (m.filter.LayersCollide(layerA, layerB) == collide) return;
  m.filter.SetLayersCollide(layerA, layerB, collide);
  if (collide)  // layers that meet now: parked bodies come back and look again
    for (RigidBody2D* rb : m.bodies)
      if (rb && rb->parked_) m.parking.Unpark(*rb);
  for (Collider2D* c : m.colliders)
    if (c && c->fixture_ && (c->syncedLayer_ == layerA || c->syncedLayer_ == layerB))
      c->fixture_->SetFilterData(m.filter.FilterFor(*c));  // the new bits, and a refilter
}

bool Physics2D::LayersCollide(int layerA, int layerB) const { return impl_->filter.LayersCollide(layerA, layerB); }

std::size_t Physics2D::bodyCount() const { return static_cast<std::size_t>(impl_->b2.GetBodyCount()); }
b2World& Physics2D::box2d() { return impl_->b2; }

void Physics2D::Register(RigidBody2D& rb) {
  if (rb.physics_ || rb.gameObject().isTemplate()) return;
  rb.physics_ = this;
  rb.physicsSlot_ = impl_->bodies.size();
  impl_->bodies.push_back(&rb);
  rb.gameObject().CountPhysics(1);
  MarkDirty(rb);
  // Colliders that stood on their own static body move onto this one at the next step.
  for (const auto& comp : rb.gameObject().components())
    if (auto* c = ComponentCast<Collider2D>(comp.get()); c && c->ownBody_) {
      impl_->b2.DestroyBody(c->ownBody_);
      c->ownBody_ = nullptr;
      c->fixture_ = nullptr;
      MarkDirty(*c);
    }
}

void Physics2D::Register(Collider2D& c) {
  if (c.physics_ || c.gameObject().isTemplate()) return;
  c.physics_ = this;
  c.physicsSlot_ = impl_->colliders.size();
  impl_->colliders.push_back(&c);
  c.gameObject().CountPhysics(1);
  MarkDirty(c);
}

void Physics2D::MarkDirty(RigidBody2D& rb) {
  if (rb.physics_ != this || impl_->sync.writingBack(rb.gameObject())) return;
  if (rb.parked_) impl_->parking.Unpark(rb);  // written to: it may move now
  impl_->sync.Enlist(rb);
}

void Physics2D::MarkDirty(Collider2D& c) {
  if (c.physics_ != this || impl_->sync.writingBack(c.gameObject())) return;
  // A collider of a parked body that changes may reach something new: the body comes back.
  if (!c.fixture_ && !c.ownBody_)
    if (auto* rb = c.gameObject().GetComponent<RigidBody2D>(); rb && rb->parked_) impl_->parking.Unpark(*rb);
  impl_->sync.Enlist(c);
}

void Physics2D::Unregister(RigidBody2D& rb) {
  Impl& m = *impl_;
  if (rb.physics_ != this || rb.physicsSlot_ >= m.bodies.size() || m.bodies[rb.physicsSlot_] != &rb) return;
  if (rb.body_) {
    // Its colliders lose their fixtures with it (and get bodies of their own if they stay).
    for (b2Fixture* f = rb.body_->GetFixtureList(); f; f = f->GetNext()) {
      ColliderOf(f)->fixture_ = nullptr;
      MarkDirty(*ColliderOf(f));
    }
    m.b2.DestroyBody(rb.body_);  // touching contacts end here; their Exits are buffered
    rb.body_ = nullptr;
  }
  if (rb.parked_) {
    m.parking.Unpark(rb);
    rb.parked_ = false;
  }
  m.sync.Delist(rb);
  rb.gameObject().CountPhysics(-1);
  m.bodies[rb.physicsSlot_] = nullptr;
  m.bodiesDirty = true;
  rb.physics_ = nullptr;
}

void Physics2D::Unregister(Collider2D& c) {
  Impl& m = *impl_;
  m.filter.Forget(c);
  if (c.physics_ != this || c.physicsSlot_ >= m.colliders.size() || m.colliders[c.physicsSlot_] != &c) return;
  if (c.ownBody_)
    m.b2.DestroyBody(c.ownBody_);
  else if (c.fixture_)
    c.fixture_->GetBody()->DestroyFixture(c.fixture_);
  c.ownBody_ = nullptr;
  c.fixture_ = nullptr;
  m.sync.Delist(c);
  c.gameObject().CountPhysics(-1);
  m.contacts.Scrub(c);
  m.colliders[c.physicsSlot_] = nullptr;
  m.collidersDirty = true;
  c.physics_ = nullptr;
}

// What was written while inactive reaches the body once it is active again.
void Physics2D::ActiveChanged(RigidBody2D& rb, bool active) {
  if (rb.body_ && rb.body_->IsEnabled() != active) rb.body_->SetEnabled(active);  // disabling ends its contacts
  if (active) MarkDirty(rb);
}

void Physics2D::ActiveChanged(Collider2D& c, bool active) {
  if (c.ownBody_ && c.ownBody_->IsEnabled() != active) c.ownBody_->SetEnabled(active);
  if (active) MarkDirty(c);
}

// ---- components ----------------------------------------------------------------------

RigidBody2D::RigidBody2D(const RigidBody2D& o)
    : ComponentOf(o),
      ChangeListener(),
      bodyType(this, o.bodyType.get()),
      gravityScale(this, o.gravityScale.get()),
      linearDamping(this, o.linearDamping.get()),
      angularDamping(this, o.angularDamping.get()),
      fixedRotation(this, o.fixedRotation.get()),
      bullet(this, o.bullet.get()),
      pendingVelocity_(o.pendingVelocity_),
      hasPendingVelocity_(o.hasPendingVelocity_) {}

RigidBody2D::~RigidBody2D() {
  if (physics_) physics_->Unregister(*this);
}

Vec2 RigidBody2D::velocity() const {
  if (!body_) return pendingVelocity_;
  const b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void RigidBody2D::SetVelocity(Vec2 v) {
  if (!Finite(v)) return;
  if (body_) {
    const bool asleep = !body_->IsAwake();
    body_->SetLinearVelocity(b2Vec2(v.x, v.y));
    // Woken: it may reach parked bodies before the next step, as a placed body.
    if (asleep && body_->IsAwake() && physics_) physics_->MarkDirty(*this);
  } else {
    pendingVelocity_ = v;
    hasPendingVelocity_ = true;
    if (parked_ && physics_) physics_->MarkDirty(*this);  // it moves: back at the next step
  }
}

void RigidBody2D::SetParkable(bool parkable) {
  if (parkable_ == parkable) return;
  parkable_ = parkable;
  if (body_) {
    std::uintptr_t& data = body_->GetUserData().pointer;
    data = parkable ? data | physics_detail::kParkable : data & ~physics_detail::kParkable;
  }
  if (!parkable && physics_) physics_->MarkDirty(*this);  // back at the next step
}

void RigidBody2D::AddForce(Vec2 f) {
  pendingForce_ = pendingForce_ + f;
  if (physics_) physics_->MarkDirty(*this);
}
void RigidBody2D::FieldChanged() {
  settingsChanged_ = true;
  if (physics_) physics_->MarkDirty(*this);
}
void RigidBody2D::OnTransformChanged(bool) {
  if (physics_) physics_->MarkDirty(*this);
}
void RigidBody2D::Awake() { world().physics().Register(*this); }
void RigidBody2D::OnDestroy() {
  if (physics_) physics_->Unregister(*this);
}
void RigidBody2D::OnActiveChanged(bool active) {
  if (physics_) physics_->ActiveChanged(*this, active);
}

Collider2D::Collider2D(const Collider2D& o)
    : ComponentOf(o),
      ChangeListener(),
      shape(this, o.shape.get()),
      radius(this, o.radius.get()),
      size(this, o.size.get()),
      offset(this, o.offset.get()),
      isTrigger(this, o.isTrigger.get()),
      enabled(this, o.enabled.get()),
      density(this, o.density.get()),
      friction(this, o.friction.get()),
      restitution(this, o.restitution.get()) {}

void Collider2D::FieldChanged() {
  if (physics_) physics_->MarkDirty(*this);
}
// On a body of its own object a new place is the body's business; only a new scale or
// layer reshapes or refilters the fixture.
void Collider2D::OnTransformChanged(bool reshaped) {
  if (physics_ && (reshaped || ownBody_ || !fixture_)) physics_->MarkDirty(*this);
}

Collider2D::~Collider2D() {
  if (physics_) physics_->Unregister(*this);
}

void Collider2D::Awake() { world().physics().Register(*this); }
// Always told, registered or not: ignore pairs naming this collider go with it.
void Collider2D::OnDestroy() { world().physics().Unregister(*this); }
void Collider2D::OnActiveChanged(bool active) {
  if (physics_) physics_->ActiveChanged(*this, active);
}

}  // namespace sc
