#pragma once
// Bodies and fixtures kept in step with the components and their transforms. Before a
// step, the parts on the dirty lists are visited in registration order: bodies and
// fixtures that are due are made, settings and transforms the game wrote are passed on
// (velocity kept), forces applied. After it, body motion is copied back to the transforms
// (z kept), passing by bodies that sleep once their resting place has been copied.
#include <box2d/box2d.h>

#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace sc {

class GameObject;

class Physics2D::BodySync {
 public:
  BodySync(b2World& b2, const CollisionFilter& filter, Parking& parking);
  BodySync(const BodySync&) = delete;
  BodySync& operator=(const BodySync&) = delete;

  // On the list of parts to visit before the next step, once; off it when it goes.
  void Enlist(RigidBody2D& rb);
  void Enlist(Collider2D& c);
  void Delist(RigidBody2D& rb);
  void Delist(Collider2D& c);
  // `o`'s transform is being set from its own body: its own parts need no visit for it.
  bool writingBack(const GameObject& o) const { return &o == writingBack_; }

  // The game's changes to Box2D, before a step.
  void VisitDirty();
  // Box2D's motion to the transforms, after a step; may park bodies that rest untouched.
  void CopyBack();

 private:
  // A collider's shape in its body's frame: the object's scale applied to size and offset.
  struct Geometry {
    Collider2D::Shape shape;
    float radius;
    Vec2 half, center;
  };
  static Geometry Measure(const Collider2D& c, Vec3 scale);
  static bool SameGeometry(const Collider2D& c, const Geometry& g);
  static const b2Shape& ShapeOf(const Geometry& g, b2CircleShape& circle, b2PolygonShape& box);

  template <class T>
  static void TakeInOrder(std::vector<T*>& list);
  void VisitBody(RigidBody2D& rb);
  void VisitCollider(Collider2D& c);

  static b2BodyDef BodyDef(const RigidBody2D& rb, Vec2 position, float angle);
  void MakeBody(RigidBody2D& rb);
  bool ParkAtBirth(RigidBody2D& rb);
  void Remake(RigidBody2D& rb);
  static void ApplySettings(const RigidBody2D& rb, b2Body& b);

  void MakeFixture(Collider2D& c);
  void AttachFixture(Collider2D& c, b2Body& body, const Geometry& g) const;
  void UpdateFixture(Collider2D& c, const GameObject& o) const;
  static void Reshape(Collider2D& c, b2Fixture& f, const Geometry& g);

  void WriteBack(RigidBody2D& rb, b2Body& b);

  b2World& b2_;
  const CollisionFilter& filter_;
  Parking& parking_;
  std::vector<RigidBody2D*> dirtyBodies_;
  std::vector<Collider2D*> dirtyColliders_;
  const GameObject* writingBack_ = nullptr;
};

}  // namespace sc
