#pragma once
// 2D physics on Box2D 2.4.
//
// Bodies and colliders are components. A Collider2D belongs to the RigidBody2D on its own
// object; a collider without one gets a static body of its own. Bodies are created at the
// first physics step after their object became active, disabled while it is inactive and
// destroyed when it is flushed (never inside a step).
//
// Each step: transforms moved by the game since the last step are written to their bodies
// (velocity kept) -> forces applied -> Box2D steps -> body positions are copied back to the
// transforms -> buffered contacts are dispatched one at a time (Enter, Stay, Exit), to both
// sides. A contact is a trigger contact when either collider is a sensor.
#include <memory>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

class b2World;
class b2Body;
class b2Fixture;

namespace sc {

class World;
class Collider2D;
class RigidBody2D;

class Physics2D {
 public:
  explicit Physics2D(World& world);
  ~Physics2D();
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // One fixed step of `dt` seconds, including the contact dispatch.
  void Step(float dt);
  // Contacts between these two colliders are ignored (or no longer ignored).
  void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore = true);
  // Whether colliders on these layers (0..31) meet at all; all pairs meet by default.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;

  Vec2 gravity{0, 0};
  std::size_t bodyCount() const;
  b2World& box2d();

  // Used by the components.
  void Register(RigidBody2D& body);
  void Register(Collider2D& collider);
  void Unregister(RigidBody2D& body);
  void Unregister(Collider2D& collider);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

class RigidBody2D : public ComponentOf<RigidBody2D> {
 public:
  enum class BodyType { Dynamic, Kinematic, Static };
  BodyType bodyType = BodyType::Dynamic;
  float gravityScale = 1;
  float linearDamping = 0;
  float angularDamping = 0.05f;
  bool fixedRotation = false;
  bool bullet = false;

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  // A force that acts until the next physics step.
  void AddForce(Vec2 force);

  void Awake() override;
  void OnDestroy() override;
  void OnActiveChanged(bool active) override;

  // Engine side.
  b2Body* body = nullptr;
  Vec2 pendingForce;
  Vec2 pendingVelocity;
  bool hasPendingVelocity = false;
  Vec3 syncedPosition;  // transform position written to / read from the body last
  float syncedRotation = 0;
};

class Collider2D : public ComponentOf<Collider2D> {
 public:
  enum class Shape { Circle, Box };
  Shape shape = Shape::Box;
  float radius = 0.5f;   // circle, before the object's scale
  Vec2 size{1, 1};       // box, before the object's scale
  Vec2 offset;
  bool isTrigger = false;
  float density = 1, friction = 0.4f, restitution = 0;

  void Awake() override;
  void OnDestroy() override;
  void OnActiveChanged(bool active) override;

  // Engine side.
  b2Fixture* fixture = nullptr;
  b2Body* ownBody = nullptr;  // static body made for a collider with no RigidBody2D
};

}  // namespace sc
