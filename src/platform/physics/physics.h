#pragma once
// 2D physics on Box2D 2.4.
//
// Bodies and colliders are components. A Collider2D belongs to the RigidBody2D on its own
// object; a collider without one gets a static body of its own. Bodies are created at the
// first physics step after their object became active, disabled while it is inactive and
// destroyed when it is flushed (never inside a step). Templates never get bodies.
//
// Each step: bodies and fixtures that are due are made, and transforms moved by the game
// since the last step are written to their bodies (velocity kept) -> body settings, gravity
// and forces are applied -> Box2D steps -> body positions are copied back to the transforms
// (z kept) -> buffered contacts are dispatched one at a time, to both sides, so each
// handler sees the scene as the previous one left it.
//
// Only what changed is visited before a step: writes to a transform (of the object or a
// parent), to a body's or collider's fields, a force, an activation or a new registration
// put the part on a list, taken in registration order. The copy back after a step skips
// bodies that sleep (once their resting place has been copied).
//
// Dispatch order after a step: events buffered since the last dispatch (Exits of bodies
// disabled or destroyed in between) first, then this step's Enters, the Stays of contacts
// that began before this step, and this step's Exits. Exits caused by handlers themselves
// (an object deactivated in a handler) are delivered in the same dispatch, after the rest.
// Each event reaches the side whose object was created first, then the other side.
//
// Which contact comes first is a rule of the game, not an accident of Box2D's pair order
// (which follows its proxy ids and tree places, so anything made or remade earlier would
// move it): the Enters of one step are delivered nearest pair first, by the distance
// between the two colliders' centres (shape centre, offset included) when the contact
// began. Equally near pairs go by their objects' creation order, compared as pairs: the
// object created first of each, then the other, so one object's contacts with several
// others at one distance come in the others' creation order. Two contacts of the same two
// objects go by their colliders' places among the components. The order is total.
//
// A contact is a trigger contact (OnTrigger*) when either collider is a sensor; its kind
// and first contact point are fixed when it begins. An object that has been flushed gets
// no event; the surviving side of such a contact gets its Exit with a null gameObject and
// collider (the other object no longer exists).
//
// A parkable body (SetParkable) that rests with no contact at all is parked: one that
// sleeps, and one made at rest that its first step left where it was (no velocity, so no
// force or gravity on it: it would only lie there until something reaches it); such a body
// is parked as it is made when nothing that may meet it is near enough for Box2D to pair
// them. Its Box2D body goes (no event: it touches nothing) and it sits in no per-step list,
// keeping its place. It gets its body again where it rests, asleep once it would have
// fallen asleep by then, before the step in which a collider whose layer meets it reaches
// its bounds, and at the next step once the game writes its transform or settings, pushes
// it, sets its velocity or makes it unparkable (or changes the gravity, for one that was
// still awake). Box2D's own float results may differ by a rounding from a body that never
// left (its proxies and pair order are new), never its contacts: a parked body costs a
// step nothing, as no Box2D body of it is left to walk.
//
// The layer matrix and each collider's on/off switch are kept in its fixture's Box2D filter
// data (the physics layer owns it), so Box2D's pair filter rejects most pairs cheaply.
//
// Box2D only makes contacts when at least one side is dynamic, sensors included.
// Resting bodies sleep; their touching contacts stay listed, so Stay events keep coming, and
// a body the game moves or pushes is woken before the step.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/tracked.h"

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

  // Where one step's time went, microseconds; the world adds these into its frame profile.
  struct StepTimes {
    double simulate = 0;  // body sync, the Box2D step and the copy back
    double contacts = 0;  // the contact dispatch (the game's own handlers)
    double box2d = 0;     // the b2World::Step call alone (part of `simulate`)
  };
  // One fixed step of `dt` seconds, including the contact dispatch. The times are measured
  // only while timing is on (all zero otherwise: no clock is read).
  StepTimes Step(float dt);
  void SetTiming(bool on);
  // Contacts between these two colliders are ignored (or no longer ignored). A touching
  // pair that becomes ignored gets its Exit after the next step.
  void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore = true);
  bool IsIgnoringCollision(const Collider2D& a, const Collider2D& b) const;
  // Whether colliders on these layers (0..31) meet at all; all pairs meet by default.
  // Layers outside 0..31 always meet.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;

  Vec2 gravity{0, 0};
  std::size_t bodyCount() const;
  b2World& box2d();

  // Used by the components.
  void MarkDirty(RigidBody2D& body);
  void MarkDirty(Collider2D& collider);
  void Register(RigidBody2D& body);
  void Register(Collider2D& collider);
  void Unregister(RigidBody2D& body);
  void Unregister(Collider2D& collider);
  void ActiveChanged(RigidBody2D& body, bool active);
  void ActiveChanged(Collider2D& collider, bool active);

 private:
  // The Box2D layer behind it, a part per concept, each in a private header of this folder.
  // The components befriend Physics2D, which lets these nested parts in as well.
  struct Impl;            // the parts together, the registries and the step (physics.cpp)
  class CollisionFilter;  // the layer matrix and the ignored pairs
  class ContactDispatch;  // contacts recorded while Box2D steps, delivered after it
  class Parking;          // resting bodies taken out of Box2D and put back
  class BodySync;         // bodies and fixtures made and kept in step with the transforms
  std::unique_ptr<Impl> impl_;
};

class RigidBody2D final : public ComponentOf<RigidBody2D>, private ChangeListener {
 public:
  enum class BodyType { Dynamic, Kinematic, Static };
  Tracked<BodyType> bodyType{this, BodyType::Dynamic};
  Tracked<float> gravityScale{this, 1.0f};
  Tracked<float> linearDamping{this, 0.0f};
  Tracked<float> angularDamping{this, 0.05f};
  Tracked<bool> fixedRotation{this, false};
  Tracked<bool> bullet{this, false};

  Vec2 velocity() const;
  // Takes effect at once on a live body; a body not made yet starts with it.
  void SetVelocity(Vec2 v);
  // A force that acts until the next physics step.
  void AddForce(Vec2 force);
  // Whether the body may be parked while it rests untouched (see above).
  void SetParkable(bool parkable);
  bool parkable() const { return parkable_; }
  bool parked() const { return parked_; }

  RigidBody2D() = default;
  RigidBody2D(const RigidBody2D& other);  // a copy gets its own body
  RigidBody2D& operator=(const RigidBody2D&) = delete;
  ~RigidBody2D() override;

  void Awake() override;
  void OnDestroy() override;
  void OnActiveChanged(bool active) override;

  // The Box2D body, once made (for inspection; the physics layer owns it).
  b2Body* box2dBody() const { return body_; }

 private:
  friend class Physics2D;  // and its parts
  void FieldChanged() override;
  void OnTransformChanged(bool reshaped) override;
  // Engine side, kept by the physics layer.
  b2Body* body_ = nullptr;
  bool dirty_ = false;           // on the list of parts to visit before the next step
  bool settingsChanged_ = true;  // a setting was written since the body last took them
  bool parkable_ = false;
  bool parked_ = false;
  bool unparked_ = false;           // parked until now: its body is made again as it was left
  bool young_ = false;              // made, and not yet through a step
  bool parkedAwake_ = false;        // parked at rest before it ever slept
  std::uint64_t parkedStep_ = 0;    // the step it was parked after
  std::uint32_t parkedLayers_ = 0;  // the layers its colliders were on when parked
  int parkedProxy_ = -1;            // its bounds among the parked bodies
  Vec2 pendingForce_;
  Vec2 pendingVelocity_;
  bool hasPendingVelocity_ = false;
  Vec3 syncedPosition_;  // transform position written to / read from the body last
  float syncedRotation_ = 0;
  Vec2 syncedBodyPosition_;  // body position and angle (radians) seen last
  float syncedBodyAngle_ = 0;
  Physics2D* physics_ = nullptr;  // where it is registered
  std::size_t physicsSlot_ = 0;
};

class Collider2D final : public ComponentOf<Collider2D>, private ChangeListener {
 public:
  enum class Shape { Circle, Box };
  Tracked<Shape> shape{this, Shape::Box};
  Tracked<float> radius{this, 0.5f};     // circle, before the object's scale
  Tracked<Vec2> size{this, Vec2{1, 1}};  // box, before the object's scale
  Tracked<Vec2> offset{this};
  Tracked<bool> isTrigger{this, false};
  // A collider switched off meets nothing (its touching contacts end after the next step);
  // its body keeps moving.
  Tracked<bool> enabled{this, true};
  Tracked<float> density{this, 1.0f}, friction{this, 0.4f}, restitution{this, 0.0f};

  Collider2D() = default;
  Collider2D(const Collider2D& other);  // a copy gets its own fixture
  Collider2D& operator=(const Collider2D&) = delete;
  ~Collider2D() override;

  void Awake() override;
  void OnDestroy() override;
  void OnActiveChanged(bool active) override;

  // The Box2D fixture, once made, and the static body of a collider with no RigidBody2D
  // (for inspection; the physics layer owns both).
  b2Fixture* box2dFixture() const { return fixture_; }
  b2Body* ownBox2dBody() const { return ownBody_; }

 private:
  friend class Physics2D;  // and its parts
  void FieldChanged() override;
  void OnTransformChanged(bool reshaped) override;
  // Engine side, kept by the physics layer.
  b2Fixture* fixture_ = nullptr;
  bool dirty_ = false;         // on the list of parts to visit before the next step
  b2Body* ownBody_ = nullptr;  // static body made for a collider with no RigidBody2D
  // The geometry the fixture was built with (scaled), so changes of size, offset or the
  // object's scale reshape it.
  Shape builtShape_ = Shape::Box;
  float builtRadius_ = 0;
  Vec2 builtHalf_, builtCenter_;
  int syncedLayer_ = 0;  // the layer and switch its fixture's filter was made from
  bool syncedEnabled_ = true;
  Vec3 syncedPosition_;  // own body: transform position and rotation written last
  float syncedRotation_ = 0;
  Physics2D* physics_ = nullptr;
  std::size_t physicsSlot_ = 0;
};

}  // namespace sc
