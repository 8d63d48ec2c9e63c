#pragma once
// Contacts as the game sees them. Box2D reports a contact's begin and end inside its step
// (world locked) and when a body or fixture goes or is disabled, where no game code may
// run: they are only recorded here, with what is fixed when a contact begins (its kind,
// first point and the distance between the colliders' centres), and delivered after the
// step, one at a time, to both sides: the side whose object was created first, then the other.
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace sc {

class GameObject;

class Physics2D::ContactDispatch final : public b2ContactListener {
 public:
  explicit ContactDispatch(b2World& b2);
  ContactDispatch(const ContactDispatch&) = delete;
  ContactDispatch& operator=(const ContactDispatch&) = delete;

  // Around Box2D's step: what begins or ends in between is this step's.
  void EnterStep() {
    ++stepIndex_;
    inStep_ = true;
  }
  void LeaveStep() { inStep_ = false; }
  // Inside Box2D's step or a dispatch, where no step may start.
  bool busy() const { return inStep_ || dispatching_; }

  // Box2D's calls: only record, never run game code here.
  void BeginContact(b2Contact* c) override;
  void EndContact(b2Contact* c) override;

  // A flushed collider's side of every waiting event becomes empty.
  void Scrub(const Collider2D& c);
  // Delivers what waited since the last dispatch, then this step's Enters, the Stays and
  // this step's Exits, then the Exits the handlers caused. The Enters of one step come in
  // a fixed order, whatever order Box2D found them in (its pair order follows its proxy ids
  // and tree places): the nearest pair first, by the distance between the two colliders'
  // centres when the contact began; equally near pairs by their objects' creation order,
  // compared as pairs (the object created first of each pair, then the other one), so the
  // contacts of one object with several others come in the others' creation order; the
  // same two objects by their colliders' places among the objects' components.
  void Dispatch();

 private:
  enum class Kind : std::uint8_t { Enter, Stay, Exit };
  // One contact event waiting for dispatch. Side 0 is the object created first. A side
  // whose object has been flushed is null.
  struct Event {
    Kind kind;
    bool trigger;
    const b2Contact* contact;  // Stays only: the contact must still touch when delivered
    Collider2D* colliders[2];
    GameObject* objects[2];
    Vec2 point;
    // Enters only, their order: the centres' distance, the objects' creation numbers (as
    // the sides), and the place the event was recorded in (a contact begun twice in a step).
    float distance;
    std::uint64_t created[2];
    std::uint32_t recorded;
  };
  // A touching contact: what was fixed when it began. Sorted by contact.
  struct Touch {
    const b2Contact* contact;
    Vec2 point;
    bool trigger;
    std::uint64_t beganStep;
  };
  using Touches = std::vector<Touch>;

  Touches::iterator LowerTouch(const b2Contact* c);
  Touches::iterator FindTouch(const b2Contact* c);
  static Vec2 FirstPoint(b2Contact* c, bool trigger);
  static float CentreDistance(const b2Contact* c);
  static Event MakeEvent(Kind kind, bool trigger, b2Contact* c, Vec2 point);
  static bool EntersBefore(const Event& a, const Event& b);
  std::vector<Event>& Buffer() { return inStep_ ? stepEvents_ : pending_; }
  void GatherBatch();
  static void Deliver(const Event& e);

  b2World& b2_;
  Touches touches_;
  std::vector<Event> pending_;     // events from outside a step, and from handlers
  std::vector<Event> stepEvents_;  // events from inside the last Box2D step
  std::vector<Event> dispatch_;    // the batch being delivered
  bool inStep_ = false, dispatching_ = false;
  std::uint64_t touchesEnded_ = 0;  // touching contacts that ended, ever
  std::uint64_t stepIndex_ = 0;
};

}  // namespace sc
