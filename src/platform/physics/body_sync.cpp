#include "platform/physics/body_sync.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/physics/box2d_bridge.h"
#include "platform/physics/collision_filter.h"
#include "platform/physics/parking.h"

namespace sc {

using physics_detail::BodyOf;
using physics_detail::Finite;
using physics_detail::kDegToRad;
using physics_detail::kParkable;
using physics_detail::kRadToDeg;
using physics_detail::kRestCopied;

namespace {

// Smallest half extent or radius a fixture gets: a collider scaled to nothing (or given a
// non-finite size) still makes a valid shape with a positive mass.
constexpr float kMinExtent = 0.001f;

float Extent(float v) { return std::isfinite(v) && v > kMinExtent ? v : kMinExtent; }

b2BodyType ToBox2d(RigidBody2D::BodyType t) {
  switch (t) {
    case RigidBody2D::BodyType::Dynamic:
      return b2_dynamicBody;
    case RigidBody2D::BodyType::Kinematic:
      return b2_kinematicBody;
    case RigidBody2D::BodyType::Static:
      return b2_staticBody;
  }
  return b2_staticBody;
}

// Writes a transform moved by the game (since it was last synced) to its body.
bool SyncToBody(const GameObject& o, b2Body& b, Vec3& syncedPosition, float& syncedRotation) {
  const Vec3 p = o.position();
  const float r = o.rotation();
  if (p == syncedPosition && r == syncedRotation) return false;
  syncedPosition = p;
  syncedRotation = r;
  if (!Finite(p, r)) return false;  // a broken transform never reaches the broad phase
  b.SetTransform(b2Vec2(p.x, p.y), r * kDegToRad);
  b.SetAwake(true);
  return true;
}

}  // namespace

Physics2D::BodySync::BodySync(b2World& b2, const CollisionFilter& filter, Parking& parking)
    : b2_(b2), filter_(filter), parking_(parking) {
  dirtyBodies_.reserve(64);
  dirtyColliders_.reserve(64);
}

void Physics2D::BodySync::Enlist(RigidBody2D& rb) {
  if (rb.dirty_) return;
  rb.dirty_ = true;
  dirtyBodies_.push_back(&rb);
}

void Physics2D::BodySync::Enlist(Collider2D& c) {
  if (c.dirty_) return;
  c.dirty_ = true;
  dirtyColliders_.push_back(&c);
}

void Physics2D::BodySync::Delist(RigidBody2D& rb) {
  if (rb.dirty_) std::erase(dirtyBodies_, &rb);
  rb.dirty_ = false;
}

void Physics2D::BodySync::Delist(Collider2D& c) {
  if (c.dirty_) std::erase(dirtyColliders_, &c);
  c.dirty_ = false;
}

// ---- geometry ----

Physics2D::BodySync::Geometry Physics2D::BodySync::Measure(const Collider2D& c, Vec3 scale) {
  Geometry g{c.shape, 0, {}, {Finite(c.offset.x * scale.x), Finite(c.offset.y * scale.y)}};
  const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
  if (c.shape == Collider2D::Shape::Circle)
    g.radius = Extent(std::fabs(c.radius) * std::max(sx, sy));
  else
    g.half = {Extent(std::fabs(c.size.x) * sx * 0.5f), Extent(std::fabs(c.size.y) * sy * 0.5f)};
  return g;
}

bool Physics2D::BodySync::SameGeometry(const Collider2D& c, const Geometry& g) {
  if (g.center != c.builtCenter_) return false;
  return g.shape == Collider2D::Shape::Circle ? g.radius == c.builtRadius_ : g.half == c.builtHalf_;
}

// ---- the visit before a step ----

// The parts on the lists, in registration order (the order bodies and fixtures are made
// and moved in decides Box2D's own order, so it stays the order of a full pass).
template <class T>
void Physics2D::BodySync::TakeInOrder(std::vector<T*>& list) {
  std::sort(list.begin(), list.end(), [](const T* a, const T* b) { return a->physicsSlot_ < b->physicsSlot_; });
  for (T* part : list) part->dirty_ = false;
}

void Physics2D::BodySync::VisitDirty() {
  TakeInOrder(dirtyBodies_);
  // Index loop: making a body lists its colliders.
  for (std::size_t i = 0; i < dirtyBodies_.size(); ++i) VisitBody(*dirtyBodies_[i]);
  dirtyBodies_.clear();
  TakeInOrder(dirtyColliders_);
  for (Collider2D* c : dirtyColliders_) VisitCollider(*c);
  dirtyColliders_.clear();
}

void Physics2D::BodySync::VisitBody(RigidBody2D& rb) {
  const Vec2 force = std::exchange(rb.pendingForce_, Vec2{});  // forces last one step
  const GameObject& o = rb.gameObject();
  if (!rb.body_ && !rb.parked_ && rb.unparked_ && o.activeInHierarchy()) Remake(rb);
  if (!rb.body_) {
    if (rb.parked_ || !o.activeInHierarchy()) return;
    if (rb.parkable_ && force.x == 0 && force.y == 0 && ParkAtBirth(rb)) return;
    MakeBody(rb);
  } else {
    if (!rb.body_->IsEnabled()) return;
    parking_.Placed(rb.body_);
    if (std::exchange(rb.settingsChanged_, false)) ApplySettings(rb, *rb.body_);  // not when it only moved
    if (SyncToBody(o, *rb.body_, rb.syncedPosition_, rb.syncedRotation_)) {
      const b2Vec2 bp = rb.body_->GetPosition();
      rb.syncedBodyPosition_ = {bp.x, bp.y};
      rb.syncedBodyAngle_ = rb.body_->GetAngle();
    }
  }
  if ((force.x != 0 || force.y != 0) && Finite(force)) rb.body_->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void Physics2D::BodySync::VisitCollider(Collider2D& c) {
  const GameObject& o = c.gameObject();
  if (!c.fixture_) {
    if (o.activeInHierarchy()) MakeFixture(c);
    if (c.fixture_) parking_.Placed(c.fixture_->GetBody());
    return;
  }
  if (!c.fixture_->GetBody()->IsEnabled()) return;
  if (c.ownBody_) SyncToBody(o, *c.ownBody_, c.syncedPosition_, c.syncedRotation_);
  UpdateFixture(c, o);
  parking_.Placed(c.fixture_->GetBody());
}

// ---- bodies ----

// A body's definition from its component's settings, at `position` and `angle` (radians).
b2BodyDef Physics2D::BodySync::BodyDef(const RigidBody2D& rb, Vec2 position, float angle) {
  b2BodyDef def;
  def.type = ToBox2d(rb.bodyType);
  def.position.Set(position.x, position.y);
  def.angle = angle;
  def.gravityScale = rb.gravityScale;
  def.linearDamping = rb.linearDamping;
  def.angularDamping = rb.angularDamping;
  def.fixedRotation = rb.fixedRotation;
  def.bullet = rb.bullet;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb) | (rb.parkable_ ? kParkable : 0);
  return def;
}

void Physics2D::BodySync::MakeBody(RigidBody2D& rb) {
  const GameObject& o = rb.gameObject();
  const Vec3 p = o.position();
  const float r = o.rotation();
  b2BodyDef def = BodyDef(rb, {Finite(p.x), Finite(p.y)}, Finite(r) * kDegToRad);
  if (rb.hasPendingVelocity_) def.linearVelocity.Set(rb.pendingVelocity_.x, rb.pendingVelocity_.y);
  rb.body_ = b2_.CreateBody(&def);  // its rest not copied yet: the user data's bit is clear
  rb.young_ = true;
  rb.hasPendingVelocity_ = false;
  rb.syncedPosition_ = p;
  rb.syncedRotation_ = r;
  rb.syncedBodyPosition_ = {def.position.x, def.position.y};
  rb.syncedBodyAngle_ = def.angle;
}

// A parkable body made at rest, with nothing near enough to meet it, is parked instead of
// made: its body would only lie there and be parked after its first step.
bool Physics2D::BodySync::ParkAtBirth(RigidBody2D& rb) {
  if (rb.bodyType == RigidBody2D::BodyType::Static) return false;
  if (rb.hasPendingVelocity_ && (rb.pendingVelocity_.x != 0 || rb.pendingVelocity_.y != 0)) return false;
  const b2Vec2 g = b2_.GetGravity();
  if (rb.bodyType == RigidBody2D::BodyType::Dynamic && rb.gravityScale != 0 && (g.x != 0 || g.y != 0)) return false;
  const GameObject& o = rb.gameObject();
  const Vec3 p = o.position();
  const float r = o.rotation();
  const b2Transform xf(b2Vec2(Finite(p.x), Finite(p.y)), b2Rot(Finite(r) * kDegToRad));
  b2AABB box;
  box.lowerBound = box.upperBound = xf.p;
  std::uint32_t layers = 0, meets = 0;
  std::uint16_t categories = 0;
  for (const auto& comp : o.components())
    if (auto* c = ComponentCast<Collider2D>(comp.get()); c && c->physics_) {
      b2CircleShape circle;
      b2PolygonShape polygon;
      b2AABB bounds;
      ShapeOf(Measure(*c, o.lossyScale()), circle, polygon).ComputeAABB(&bounds, xf, 0);
      box.Combine(bounds);
      layers |= Parking::LayerBit(o.layer);
      meets |= o.layer >= 0 && o.layer < physics_detail::kLayers ? filter_.LayersMet(o.layer) : ~0u;
      categories |= filter_.FilterFor(o.layer, true).categoryBits;
    }
  if (!parking_.ParkAtBirth(rb, box, layers, categories, meets)) return false;
  // Where MakeBody would have put it: a body made again later starts there.
  rb.syncedPosition_ = p;
  rb.syncedRotation_ = r;
  rb.syncedBodyPosition_ = {xf.p.x, xf.p.y};
  rb.syncedBodyAngle_ = Finite(r) * kDegToRad;
  rb.young_ = false;
  return true;
}

// A parked body back as it was left: where it rested, asleep if it would be asleep by now,
// so what follows (the game's writes, forces, contacts) wakes it as it would have woken
// the body that never left.
void Physics2D::BodySync::Remake(RigidBody2D& rb) {
  b2BodyDef def = BodyDef(rb, rb.syncedBodyPosition_, rb.syncedBodyAngle_);
  def.awake = !parking_.WouldSleep(rb);
  rb.body_ = b2_.CreateBody(&def);
  rb.unparked_ = false;
  rb.young_ = false;
  if (!def.awake) rb.body_->GetUserData().pointer |= kRestCopied;
  if (rb.hasPendingVelocity_) rb.body_->SetLinearVelocity(b2Vec2(rb.pendingVelocity_.x, rb.pendingVelocity_.y));
  rb.hasPendingVelocity_ = false;
}

void Physics2D::BodySync::ApplySettings(const RigidBody2D& rb, b2Body& b) {
  b.SetType(ToBox2d(rb.bodyType));  // no-op when unchanged
  b.SetGravityScale(rb.gravityScale);
  b.SetLinearDamping(rb.linearDamping);
  b.SetAngularDamping(rb.angularDamping);
  if (b.IsFixedRotation() != rb.fixedRotation) b.SetFixedRotation(rb.fixedRotation);
  b.SetBullet(rb.bullet);
}

// ---- fixtures ----

void Physics2D::BodySync::MakeFixture(Collider2D& c) {
  GameObject& o = c.gameObject();
  b2Body* body = nullptr;
  const RigidBody2D* rb = o.GetComponent<RigidBody2D>();
  if (rb && rb->physics_) {
    body = rb->body_;
    if (!body) return;  // made by the bodies' pass when its object is active
  } else {
    const Vec3 p = o.position();
    const float r = o.rotation();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(Finite(p.x), Finite(p.y));
    def.angle = Finite(r) * kDegToRad;
    body = c.ownBody_ = b2_.CreateBody(&def);
    c.syncedPosition_ = p;
    c.syncedRotation_ = r;
  }
  AttachFixture(c, *body, Measure(c, o.lossyScale()));
}

// The Box2D shape of a geometry, built in one of the two given.
const b2Shape& Physics2D::BodySync::ShapeOf(const Geometry& g, b2CircleShape& circle, b2PolygonShape& box) {
  if (g.shape == Collider2D::Shape::Circle) {
    circle.m_radius = g.radius;
    circle.m_p.Set(g.center.x, g.center.y);
    return circle;
  }
  box.SetAsBox(g.half.x, g.half.y, b2Vec2(g.center.x, g.center.y), 0);
  return box;
}

void Physics2D::BodySync::AttachFixture(Collider2D& c, b2Body& body, const Geometry& g) const {
  b2CircleShape circle;
  b2PolygonShape box;
  b2FixtureDef fd;
  fd.shape = &ShapeOf(g, circle, box);
  fd.density = std::max(0.0f, Finite(c.density));
  fd.friction = c.friction;
  fd.restitution = c.restitution;
  fd.isSensor = c.isTrigger;
  fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
  c.syncedLayer_ = c.gameObject().layer;
  c.syncedEnabled_ = c.enabled;
  fd.filter = filter_.FilterFor(c);
  c.fixture_ = body.CreateFixture(&fd);
  c.builtShape_ = g.shape;
  c.builtRadius_ = g.radius;
  c.builtHalf_ = g.half;
  c.builtCenter_ = g.center;
}

// Follows changes of the collider's fields, its object's scale and layer.
void Physics2D::BodySync::UpdateFixture(Collider2D& c, const GameObject& o) const {
  b2Fixture& f = *c.fixture_;
  b2Body& body = *f.GetBody();
  const Geometry g = Measure(c, o.lossyScale());
  if (g.shape != c.builtShape_) {
    body.DestroyFixture(&f);  // touching contacts end (their Exits are buffered)
    c.fixture_ = nullptr;
    AttachFixture(c, body, g);
    return;
  }
  bool massChanged = false;
  if (!SameGeometry(c, g)) {
    Reshape(c, f, g);
    massChanged = true;
  }
  const float density = std::max(0.0f, Finite(c.density));
  if (f.GetDensity() != density) {
    f.SetDensity(density);
    massChanged = true;
  }
  if (massChanged) body.ResetMassData();
  f.SetFriction(c.friction);
  f.SetRestitution(c.restitution);
  if (f.IsSensor() != c.isTrigger) f.SetSensor(c.isTrigger);
  if (c.syncedLayer_ != o.layer || c.syncedEnabled_ != c.enabled) {
    c.syncedLayer_ = o.layer;
    c.syncedEnabled_ = c.enabled;
    f.SetFilterData(filter_.FilterFor(c));  // refilters, as a new layer or switch needs
  }
}

// Reshaped in place, so touching contacts go on.
void Physics2D::BodySync::Reshape(Collider2D& c, b2Fixture& f, const Geometry& g) {
  if (g.shape == Collider2D::Shape::Circle) {
    auto& circle = static_cast<b2CircleShape&>(*f.GetShape());
    circle.m_radius = g.radius;
    circle.m_p.Set(g.center.x, g.center.y);
  } else {
    static_cast<b2PolygonShape&>(*f.GetShape()).SetAsBox(g.half.x, g.half.y, b2Vec2(g.center.x, g.center.y), 0);
  }
  c.builtRadius_ = g.radius;
  c.builtHalf_ = g.half;
  c.builtCenter_ = g.center;
  b2Body& body = *f.GetBody();
  body.SetTransform(body.GetPosition(), body.GetAngle());  // refreshes the broad-phase bounds
}

// ---- the copy back after a step ----

void Physics2D::BodySync::CopyBack() {
  // Box2D's own list: parked bodies are in none. The next one is taken first, as a body
  // may be parked here.
  for (b2Body *b = b2_.GetBodyList(), *next = nullptr; b; b = next) {
    next = b->GetNext();
    std::uintptr_t& data = b->GetUserData().pointer;
    if (data == 0 || !b->IsEnabled() || b->GetType() == b2_staticBody) continue;
    // A sleeping body does not move: once the step it fell asleep in is copied, skip it.
    if (!b->IsAwake()) {
      if (data & kRestCopied) {
        if (data & kParkable) parking_.ParkIfUntouched(*b);
        continue;
      }
      data |= kRestCopied;
    } else {
      data &= ~kRestCopied;
    }
    RigidBody2D& rb = *BodyOf(*b);
    WriteBack(rb, *b);
    if (rb.young_) {
      rb.young_ = false;
      if ((data & kParkable) && parking_.ParkIfMadeAtRest(*b)) continue;
    }
    if (b->IsAwake()) parking_.NoteAwake(b);
  }
  parking_.WakeReachedByAwake();
}

// Body motion back to the transform; z and unchanged values are left alone.
void Physics2D::BodySync::WriteBack(RigidBody2D& rb, b2Body& b) {
  const b2Vec2 bp = b.GetPosition();
  const Vec2 pos{bp.x, bp.y};
  const float angle = b.GetAngle();
  const bool moved = pos != rb.syncedBodyPosition_, turned = angle != rb.syncedBodyAngle_;
  if (!moved && !turned) return;
  GameObject& o = rb.gameObject();
  writingBack_ = &o;  // its own parts need no visit for it; its children do
  if (moved) o.SetPosition({pos.x, pos.y, o.position().z});
  if (turned) o.SetRotation(angle * kRadToDeg);
  writingBack_ = nullptr;
  rb.syncedBodyPosition_ = pos;
  rb.syncedBodyAngle_ = angle;
  rb.syncedPosition_ = o.position();
  rb.syncedRotation_ = o.rotation();
}

}  // namespace sc
