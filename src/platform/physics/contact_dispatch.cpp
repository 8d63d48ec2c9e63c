/*
 * Turns Box2D's begin and end callbacks into Enter, Stay and Exit calls on the components of both
 * objects. The callbacks only keep a sorted table of touching contacts and append events, to one
 * list inside a step and to another outside it. Dispatch then builds a batch from those lists,
 * making the Stays from Box2D's live contact list and the table, and delivers it until handlers
 * cause no more events. It relies on EnterStep and LeaveStep having bracketed the step, since they
 * choose the list and advance the index that tells new touches from old ones.
 */
#include "platform/physics/contact_dispatch.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/physics/box2d_bridge.h"

namespace sc {

using physics_detail::ColliderOf;

Physics2D::ContactDispatch::ContactDispatch(b2World& b2) : b2_(b2) {
  for (auto* v : {&pending_, &stepEvents_, &dispatch_}) v->reserve(64);
  touches_.reserve(64);
}

// Gives the first entry not below `c`, which is both where a known contact sits and where a new
// one must go in to keep the table sorted. std::less orders pointers to unrelated objects, which a
// plain < does not guarantee.
Physics2D::ContactDispatch::Touches::iterator Physics2D::ContactDispatch::LowerTouch(const b2Contact* c) {
  return std::lower_bound(touches_.begin(), touches_.end(), c,
                          [](const Touch& t, const b2Contact* key) { return std::less<>{}(t.contact, key); });
}

Physics2D::ContactDispatch::Touches::iterator Physics2D::ContactDispatch::FindTouch(const b2Contact* c) {
  auto it = LowerTouch(c);
  return it != touches_.end() && it->contact == c ? it : touches_.end();
}

Vec2 Physics2D::ContactDispatch::FirstPoint(b2Contact* c, bool trigger) {
  if (!trigger && c->GetManifold()->pointCount > 0) {
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    return {wm.points[0].x, wm.points[0].y};
  }
  // Sensors have no manifold: the middle of where the two shapes' bounds overlap.
  const b2AABB& a = c->GetFixtureA()->GetAABB(c->GetChildIndexA());
  const b2AABB& b = c->GetFixtureB()->GetAABB(c->GetChildIndexB());
  // The overlap runs from the larger lower bound to the smaller upper one: bounds 0..2 and 1..5 in
  // x give 1..2, so the point lies at 1.5.
  const b2Vec2 lo = b2Max(a.lowerBound, b.lowerBound), hi = b2Min(a.upperBound, b.upperBound);
  return {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
}

namespace {

// A collider's centre in the world: its shape's centre (offset included) on its body.
b2Vec2 Centre(const b2Fixture& f) {
  const b2Transform& xf = f.GetBody()->GetTransform();
  switch (f.GetType()) {
    case b2Shape::e_circle:
      return b2Mul(xf, static_cast<const b2CircleShape*>(f.GetShape())->m_p);
    case b2Shape::e_polygon:
      return b2Mul(xf, static_cast<const b2PolygonShape*>(f.GetShape())->m_centroid);
    default:
      return xf.p;
  }
}

// A collider's place among its object's components.
std::size_t PlaceOf(const Collider2D* c) {
  // A scrubbed side has no collider left to look up and counts as place 0.
  if (!c) return 0;
  const auto& comps = c->gameObject().components();
  std::size_t i = 0;
  while (i < comps.size() && comps[i].get() != c) ++i;
  return i;
}

}  // namespace

float Physics2D::ContactDispatch::CentreDistance(const b2Contact* c) {
  return b2Distance(Centre(*c->GetFixtureA()), Centre(*c->GetFixtureB()));
}

// Distance and record place are left at 0 here; BeginContact fills them in, as only Enters are
// sorted by them.
Physics2D::ContactDispatch::Event Physics2D::ContactDispatch::MakeEvent(Kind kind, bool trigger, b2Contact* c,
                                                                        Vec2 point) {
  Collider2D* a = ColliderOf(c->GetFixtureA());
  Collider2D* b = ColliderOf(c->GetFixtureB());
  GameObject* oa = &a->gameObject();
  GameObject* ob = &b->gameObject();
  if (ob->serial_ < oa->serial_) {  // the side created first hears first
    std::swap(a, b);
    std::swap(oa, ob);
  }
  return Event{kind,  trigger, kind == Kind::Stay ? c : nullptr, {a, b}, {oa, ob},
               point, 0,       {oa->serial_, ob->serial_},       0};
}

// The step index kept with the touch holds back its first Stay: a contact begun in step 7 gets
// only its Enter then, and can get a Stay from step 8 on.
void Physics2D::ContactDispatch::BeginContact(b2Contact* c) {
  const bool trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
  const Vec2 point = FirstPoint(c, trigger);
  auto it = LowerTouch(c);
  if (it != touches_.end() && it->contact == c)
    *it = Touch{c, point, trigger, stepIndex_};
  else
    touches_.insert(it, Touch{c, point, trigger, stepIndex_});
  std::vector<Event>& buffer = Buffer();
  Event e = MakeEvent(Kind::Enter, trigger, c, point);
  e.distance = CentreDistance(c);
  e.recorded = static_cast<std::uint32_t>(buffer.size());
  buffer.push_back(e);
}

// The Enters' order (see Dispatch): a total one, so sorting needs no stable sort.
bool Physics2D::ContactDispatch::EntersBefore(const Event& a, const Event& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  if (a.created[0] != b.created[0]) return a.created[0] < b.created[0];
  if (a.created[1] != b.created[1]) return a.created[1] < b.created[1];
  // Reached only when both creation numbers match, so the same two objects touch through more than
  // one contact, or one contact began twice.
  for (int s = 0; s < 2; ++s)
    if (a.colliders[s] != b.colliders[s]) {
      const std::size_t pa = PlaceOf(a.colliders[s]), pb = PlaceOf(b.colliders[s]);
      if (pa != pb) return pa < pb;
    }
  return a.recorded < b.recorded;
}

void Physics2D::ContactDispatch::EndContact(b2Contact* c) {
  bool trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
  Vec2 point;
  // The kind and point fixed at the beginning win over the fixtures' present state, so an Exit
  // matches its Enter even if a sensor flag has changed since.
  if (auto it = FindTouch(c); it != touches_.end()) {
    trigger = it->trigger;
    point = it->point;
    touches_.erase(it);
    ++touchesEnded_;
  }
  Buffer().push_back(MakeEvent(Kind::Exit, trigger, c, point));
}

// Only the side of `c` is emptied. The event stays in its list, so the other side still hears it,
// with a null object and collider as its partner.
void Physics2D::ContactDispatch::Scrub(const Collider2D& c) {
  for (auto* list : {&pending_, &stepEvents_, &dispatch_})
    for (Event& e : *list)
      for (int s = 0; s < 2; ++s)
        if (e.colliders[s] == &c) {
          e.colliders[s] = nullptr;
          e.objects[s] = nullptr;
        }
}

// The first batch: what waited since the last dispatch, then this step's Enters, the Stays
// of contacts that began before this step, and this step's Exits.
void Physics2D::ContactDispatch::GatherBatch() {
  dispatch_.clear();
  dispatch_.swap(pending_);
  // Sorting starts behind the events that waited, which keep the order they were recorded in: with
  // 2 waiting and 3 new Enters, only places 2 to 4 are sorted.
  const std::size_t enters = dispatch_.size();
  for (const Event& e : stepEvents_)
    if (e.kind == Kind::Enter) dispatch_.push_back(e);
  std::sort(dispatch_.begin() + static_cast<std::ptrdiff_t>(enters), dispatch_.end(), EntersBefore);
  for (b2Contact* c = b2_.GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching()) continue;
    auto it = FindTouch(c);
    if (it == touches_.end() || it->beganStep == stepIndex_) continue;
    dispatch_.push_back(MakeEvent(Kind::Stay, it->trigger, c, it->point));
  }
  for (const Event& e : stepEvents_)
    if (e.kind == Kind::Exit) dispatch_.push_back(e);
  stepEvents_.clear();
}

void Physics2D::ContactDispatch::Dispatch() {
  GatherBatch();
  // Makes busy() true while handlers run, so a Step called from one is refused.
  dispatching_ = true;
  // Handlers may end contacts (deactivating objects): those Exits land in `pending_` and
  // are delivered after this batch.
  while (!dispatch_.empty()) {
    // FindTouch only compares the contact's address and never reads through it, so a Stay whose
    // contact Box2D has since destroyed can still be checked.
    const std::uint64_t endedBefore = touchesEnded_;
    for (std::size_t i = 0; i < dispatch_.size(); ++i) {
      const Event e = dispatch_[i];
      // Ended meanwhile (only looked up once some touch has ended during this batch).
      if (e.kind == Kind::Stay && touchesEnded_ != endedBefore && FindTouch(e.contact) == touches_.end()) continue;
      Deliver(e);
    }
    dispatch_.clear();
    dispatch_.swap(pending_);
  }
  dispatching_ = false;
}

void Physics2D::ContactDispatch::Deliver(const Event& e) {
  for (int s = 0; s < 2; ++s) {
    GameObject* receiver = e.objects[s];
    if (!receiver) continue;  // flushed
    const Collision2D info{e.objects[1 - s], e.colliders[1 - s], e.point};
    // Held by reference and indexed anew on each round, because a handler that adds a component
    // may make the vector move its storage.
    const auto& comps = receiver->components();
    const std::size_t n = comps.size();  // components added by a handler wait for the next event
    // Only the components that take contacts are reached.
    for (std::size_t i = GameObject::NextPart(receiver->contactParts(), 0, n); i < n;
         i = GameObject::NextPart(receiver->contactParts(), i + 1, n)) {
      Component& c = *comps[i];
      if (!c.wantsContacts()) continue;
      switch (e.kind) {
        case Kind::Enter:
          e.trigger ? c.OnTriggerEnter2D(info) : c.OnCollisionEnter2D(info);
          break;
        case Kind::Stay:
          e.trigger ? c.OnTriggerStay2D(info) : c.OnCollisionStay2D(info);
          break;
        case Kind::Exit:
          e.trigger ? c.OnTriggerExit2D(info) : c.OnCollisionExit2D(info);
          break;
      }
    }
  }
}

}  // namespace sc
