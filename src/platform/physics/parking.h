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

  // A registered body became parkable (or stopped being, or went while it was).
  void ParkableChanged(bool parkable) {
    if (parkable)
      ++parkableCount_;
    else
      --parkableCount_;
  }
  // Whether any registered body may be parked: the copy back looks for none otherwise.
  bool anyParkable() const { return parkableCount_ > 0; }
  bool anyParked() const { return parkedCount_ > 0; }

  // A step begins, `dt` seconds long.
  void StepBegins(float dt) {
    ++step_;
    dt_ = dt;
  }
  // A body whose rest has been copied is parked if it may be and touches nothing.
  void ParkIfUntouched(b2Body& b);
  // A body through its first step is parked if it may be, touches nothing and lies still.
  void ParkIfMadeAtRest(b2Body& b);
  // Whether a parked body would be asleep by now, had it stayed in Box2D.
  bool WouldSleep(const RigidBody2D& rb) const;
  // Its body and colliders are made again at the next visit; not parked: nothing.
  void Unpark(RigidBody2D& rb);

  // Bodies made, moved or reshaped before this step, noted only while bodies are parked
  // (only they can be reached; parking happens after a step, so none is parked later in it).
  void ForgetPlaced() { placed_.clear(); }
  void Placed(b2Body* body) {
    if (parkedCount_ > 0) placed_.push_back(body);
  }
  // Parked bodies that something now reaches come back; whether any did.
  bool WakeReached();

  // The parked tree's query visitor.
  bool QueryCallback(std::int32_t proxy);

 private:
  void Park(RigidBody2D& rb, bool awake);
  void Reach(b2Body& b);

  Physics2D& physics_;
  b2World& b2_;
  const CollisionFilter& filter_;
  b2DynamicTree tree_;        // bounds of the parked bodies
  std::uint32_t layers_ = 0;  // the layers parked colliders are on
  std::size_t parkedCount_ = 0;
  std::size_t parkableCount_ = 0;  // registered bodies that may be parked
  std::uint64_t step_ = 0;
  float dt_ = 0;
  std::vector<b2Body*> placed_;
  std::vector<RigidBody2D*> toUnpark_;
};

}  // namespace sc
