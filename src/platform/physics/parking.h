#pragma once
// Parked bodies: a parkable body that rests with no contact at all (asleep, or made at rest
// and left there by its first step) has its Box2D body taken away (nothing it touches ends)
// and sits in no per-step list, its bounds kept in a tree of its own. It is put back where
// it rests (asleep once it would have slept by then) before the step in which a moving or
// placed collider whose layer meets it reaches those bounds, or once the game writes to it.
#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/physics/physics.h"

namespace sc {

class Physics2D::Parking {
 public:
  Parking(Physics2D& physics, b2World& b2, const CollisionFilter& filter);
  Parking(const Parking&) = delete;
  Parking& operator=(const Parking&) = delete;

  bool anyParked() const { return parkedCount_ > 0; }  // whether any body is parked now

  // A step begins, `dt` seconds long.
  void StepBegins(float dt) {
    ++step_;
    dt_ = dt;
  }
  // A body whose rest has been copied is parked if it may be and touches nothing.
  void ParkIfUntouched(b2Body& b);
  // A body through its first step is parked if it may be, touches nothing and lies still;
  // whether it was (its Box2D body is gone then).
  bool ParkIfMadeAtRest(b2Body& b);
  // A parkable body about to be made at rest (no velocity, force or gravity on it), its
  // colliders within `box` on `layers` (a bit each) with these filter categories, meeting
  // the layers `meets`: parked now if no collider that may meet it is near enough for Box2D
  // to pair them, as it would be after its first step. Whether it was.
  bool ParkAtBirth(RigidBody2D& rb, const b2AABB& box, std::uint32_t layers, std::uint16_t categories,
                   std::uint32_t meets);
  static std::uint32_t LayerBit(int layer);  // a layer's bit in the layer masks
  // Whether a parked body would be asleep by now, had it stayed in Box2D.
  bool WouldSleep(const RigidBody2D& rb) const;
  // Its body and colliders are made again at the next visit; not parked: nothing.
  void Unpark(RigidBody2D& rb);

  // What can reach a parked body: the fixtures that may have moved. Awake bodies are looked
  // at right after a step, while the copy back walks Box2D's list (a second walk before the
  // next step would find them where the step left them, unless the game moves them, which
  // places them); each is noted as the walk passes it, as a body may be parked later in the
  // same walk. Bodies made, moved or reshaped before a step are looked at then, noted only
  // while bodies are parked (only they can be reached).
  void NoteAwake(b2Body* body) { awake_.push_back(body); }
  // After the copy back: parked bodies that an awake body reaches come back at the next visit.
  void WakeReachedByAwake();
  void ForgetPlaced() { placed_.clear(); }
  void Placed(b2Body* body) {
    if (parkedCount_ > 0) placed_.push_back(body);
  }
  // Before a step: parked bodies that a placed body reaches come back; whether any did.
  bool WakeReachedByPlaced();

  // The parked tree's query visitor.
  bool QueryCallback(std::int32_t proxy);

 private:
  class NearQuery;
  void Park(RigidBody2D& rb, bool awake);
  void ParkWithin(RigidBody2D& rb, b2AABB box, std::uint32_t layers, std::uint16_t categories, bool awake);
  void Reach(b2Body& b);

  Physics2D& physics_;
  b2World& b2_;
  const CollisionFilter& filter_;
  b2DynamicTree tree_;            // bounds of the parked bodies
  std::uint32_t layers_ = 0;      // the layers parked colliders are on
  std::uint16_t categories_ = 0;  // and their filter categories
  std::size_t parkedCount_ = 0;
  std::uint64_t step_ = 0;
  float dt_ = 0;
  std::vector<b2Body*> placed_;
  std::vector<b2Body*> awake_;  // after a step, until the copy back is over
  std::vector<RigidBody2D*> toUnpark_;
};

}  // namespace sc
