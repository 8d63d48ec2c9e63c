/*
 * Keeps the Box2D world behind Impl, so users of the header need no Box2D include, and forwards
 * stepping and body counting to it. Velocities and forces given to a RigidBody2D are held in its
 * pending fields.
 */
#include "platform/physics.h"

#include <box2d/box2d.h>

#include "platform/world.h"

namespace sc {

struct Physics2D::Impl {
  explicit Impl(World& w) : world(w), b2(b2Vec2(0, 0)) {}
  World& world;
  b2World b2;
};

Physics2D::Physics2D(World& world) : impl_(std::make_unique<Impl>(world)) {}
// Defined here because unique_ptr can only delete a complete Impl.
Physics2D::~Physics2D() = default;
// 8 velocity and 3 position iterations per step: more is stiffer but slower.
void Physics2D::Step(float dt) { impl_->b2.Step(dt, 8, 3); }
void Physics2D::IgnoreCollision(Collider2D&, Collider2D&, bool) {}
void Physics2D::SetLayerCollision(int, int, bool) {}
bool Physics2D::LayersCollide(int, int) const { return true; }
std::size_t Physics2D::bodyCount() const { return static_cast<std::size_t>(impl_->b2.GetBodyCount()); }
b2World& Physics2D::box2d() { return impl_->b2; }
void Physics2D::Register(RigidBody2D&) {}
void Physics2D::Register(Collider2D&) {}
void Physics2D::Unregister(RigidBody2D&) {}
void Physics2D::Unregister(Collider2D&) {}

Vec2 RigidBody2D::velocity() const { return pendingVelocity; }
// The flag tells a velocity set to zero from none set.
void RigidBody2D::SetVelocity(Vec2 v) { pendingVelocity = v; hasPendingVelocity = true; }
void RigidBody2D::AddForce(Vec2 f) { pendingForce = pendingForce + f; }
void RigidBody2D::Awake() {}
void RigidBody2D::OnDestroy() {}
void RigidBody2D::OnActiveChanged(bool) {}
void Collider2D::Awake() {}
void Collider2D::OnDestroy() {}
void Collider2D::OnActiveChanged(bool) {}

}  // namespace sc
