#include "platform/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace sc {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
constexpr int kVelocityIterations = 8, kPositionIterations = 3;
constexpr int kLayers = 32;
// Smallest half extent or radius a fixture gets: a collider scaled to nothing (or given a
// non-finite size) still makes a valid shape with a positive mass.
constexpr float kMinExtent = 0.001f;
// How far around a parked body's bounds another collider wakes it: well beyond Box2D's
// contact skin, so the body is back before the shapes can touch.
constexpr float kParkMargin = 0.1f;
// The layer matrix sits in the fixtures' Box2D filter bits (16 of them), so the contact
// filter turns most pairs down from the fixtures alone, without reaching the colliders:
// layers 0..14 have a bit of their own; every other layer shares the last bit, and pairs
// with a side on it are decided by the full check. A collider switched off has no bits.
constexpr int kOwnBitLayers = 15;
constexpr std::uint16_t kSharedLayerBit = std::uint16_t{1} << kOwnBitLayers;

float Extent(float v) { return std::isfinite(v) && v > kMinExtent ? v : kMinExtent; }
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
bool Finite(Vec3 p, float r) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(r); }
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
// A body's user data is its RigidBody2D, with the lowest bit set while the body sleeps and
// its resting place has been copied: the copy back after a step passes such a body by
// from Box2D's own list, without reaching the component (a long resting tail is most bodies).
constexpr std::uintptr_t kRestCopied = 1;
RigidBody2D* BodyOf(b2Body& b) { return reinterpret_cast<RigidBody2D*>(b.GetUserData().pointer & ~kRestCopied); }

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

// A collider's shape in its body's frame: the object's scale applied to size and offset.
struct Geometry {
  Collider2D::Shape shape;
  float radius;
  Vec2 half, center;
};

Geometry Measure(const Collider2D& c, Vec3 scale) {
  Geometry g{c.shape, 0, {}, {Finite(c.offset.x * scale.x), Finite(c.offset.y * scale.y)}};
  const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
  if (c.shape == Collider2D::Shape::Circle)
    g.radius = Extent(std::fabs(c.radius) * std::max(sx, sy));
  else
    g.half = {Extent(std::fabs(c.size.x) * sx * 0.5f), Extent(std::fabs(c.size.y) * sy * 0.5f)};
  return g;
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

using Clock = std::chrono::steady_clock;

}  // namespace

struct Physics2D::Impl final : b2ContactListener, b2ContactFilter {
  static bool SameGeometry(const Collider2D& c, const Geometry& g) {
    if (g.center != c.builtCenter) return false;
    return g.shape == Collider2D::Shape::Circle ? g.radius == c.builtRadius : g.half == c.builtHalf;
  }

  enum class Kind : std::uint8_t { Enter, Stay, Exit };
  // One contact event waiting for dispatch. A side whose object has been flushed is null.
  struct Event {
    Kind kind;
    bool trigger;
    const b2Contact* contact;  // Stays only: the contact must still touch when delivered
    Collider2D* colliders[2];
    GameObject* objects[2];
    Vec2 point;
  };
  // A touching contact: what was fixed when it began. Sorted by contact.
  struct Touch {
    const b2Contact* contact;
    Vec2 point;
    bool trigger;
    std::uint64_t beganStep;
  };

  Impl(Physics2D& s, World& w) : self(s), world(w), b2(b2Vec2(0, 0)) {
    b2.SetContactListener(this);
    b2.SetContactFilter(this);
    // Resting bodies sleep: a long snake costs only its moving part. Touching contacts of
    // sleeping bodies stay in the contact list, so their Stays keep coming; anything the
    // game moves or pushes is woken first.
    b2.SetAllowSleeping(true);
    layerMasks.fill(~std::uint32_t{0});
    for (auto* v : {&pending, &stepEvents, &dispatch}) v->reserve(64);
    dirtyBodies.reserve(64);
    dirtyColliders.reserve(64);
    touches.reserve(64);
  }

  ~Impl() override {
    // The b2World goes with this: no component may keep pointing into it.
    for (RigidBody2D* rb : bodies)
      if (rb) {
        rb->body = nullptr;
        rb->physics = nullptr;
      }
    for (Collider2D* c : colliders)
      if (c) {
        c->fixture = nullptr;
        c->ownBody = nullptr;
        c->physics = nullptr;
      }
  }

  Physics2D& self;
  World& world;
  b2World b2;
  std::vector<RigidBody2D*> bodies;  // registration order; null slots until compacted
  std::vector<Collider2D*> colliders;
  std::vector<RigidBody2D*> dirtyBodies;  // to visit before the next step
  std::vector<Collider2D*> dirtyColliders;
  const GameObject* writingBack = nullptr;  // its transform is being set from its own body
  b2DynamicTree parked;                     // bounds of the parked bodies
  std::uint32_t parkedLayers = 0;           // the layers parked colliders are on
  std::size_t parkedCount = 0;
  std::size_t parkableCount = 0;            // registered bodies that may be parked
  std::vector<b2Body*> placed;              // bodies made, moved or reshaped before this step
  std::vector<RigidBody2D*> toUnpark;
  bool bodiesDirty = false, collidersDirty = false;
  std::vector<std::pair<const Collider2D*, const Collider2D*>> ignored;  // sorted pairs (lower first)
  std::array<std::uint32_t, kLayers> layerMasks{};
  std::vector<Touch> touches;
  std::vector<Event> pending;     // events from outside a step, and from handlers
  std::vector<Event> stepEvents;  // events from inside the last Box2D step
  std::vector<Event> dispatch;    // the batch being delivered
  bool inStep = false, dispatching = false;
  bool timing = false;  // Step measures its phases
  std::uint64_t touchesEnded = 0;  // touching contacts that ended, ever
  std::uint64_t stepIndex = 0;

  // ---- registries ----
  template <class T>
  static void Compact(std::vector<T*>& list, bool& dirty) {
    if (!dirty) return;
    std::erase(list, nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->physicsSlot = i;
    dirty = false;
  }

  // ---- contact records ----
  std::vector<Touch>::iterator FindTouch(const b2Contact* c) {
    auto it = std::lower_bound(touches.begin(), touches.end(), c,
                               [](const Touch& t, const b2Contact* key) { return std::less<>{}(t.contact, key); });
    return it != touches.end() && it->contact == c ? it : touches.end();
  }

  static Vec2 FirstPoint(b2Contact* c, bool trigger) {
    if (!trigger && c->GetManifold()->pointCount > 0) {
      b2WorldManifold wm;
      c->GetWorldManifold(&wm);
      return {wm.points[0].x, wm.points[0].y};
    }
    // Sensors have no manifold: the middle of where the two shapes' bounds overlap.
    const b2AABB& a = c->GetFixtureA()->GetAABB(c->GetChildIndexA());
    const b2AABB& b = c->GetFixtureB()->GetAABB(c->GetChildIndexB());
    const b2Vec2 lo = b2Max(a.lowerBound, b.lowerBound), hi = b2Min(a.upperBound, b.upperBound);
    return {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
  }

  static Event MakeEvent(Kind kind, bool trigger, b2Contact* c, Vec2 point) {
    Collider2D* a = ColliderOf(c->GetFixtureA());
    Collider2D* b = ColliderOf(c->GetFixtureB());
    return Event{kind, trigger, kind == Kind::Stay ? c : nullptr, {a, b}, {&a->gameObject(), &b->gameObject()}, point};
  }

  // Box2D calls these inside Step (world locked) and when a body or fixture goes or is
  // disabled: only record, never run game code here.
  void BeginContact(b2Contact* c) override {
    const bool trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    const Vec2 point = FirstPoint(c, trigger);
    auto it = std::lower_bound(touches.begin(), touches.end(), c,
                               [](const Touch& t, const b2Contact* key) { return std::less<>{}(t.contact, key); });
    if (it != touches.end() && it->contact == c)
      *it = Touch{c, point, trigger, stepIndex};
    else
      touches.insert(it, Touch{c, point, trigger, stepIndex});
    (inStep ? stepEvents : pending).push_back(MakeEvent(Kind::Enter, trigger, c, point));
  }

  void EndContact(b2Contact* c) override {
    bool trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    Vec2 point;
    if (auto it = FindTouch(c); it != touches.end()) {
      trigger = it->trigger;
      point = it->point;
      touches.erase(it);
      ++touchesEnded;
    }
    (inStep ? stepEvents : pending).push_back(MakeEvent(Kind::Exit, trigger, c, point));
  }

  // The filter bits of a fixture on `layer` (see kSharedLayerBit). They never turn down a
  // pair the full check lets through; between own-bit layers they are the whole answer.
  b2Filter FilterFor(int layer, bool enabled) const {
    b2Filter f;
    f.groupIndex = 0;
    if (!enabled) {
      f.categoryBits = f.maskBits = 0;
    } else if (layer < 0 || layer >= kOwnBitLayers) {
      f.categoryBits = kSharedLayerBit;
      f.maskBits = 0xFFFF;
    } else {
      f.categoryBits = static_cast<std::uint16_t>(1u << layer);
      const std::uint32_t meets = layerMasks[static_cast<std::size_t>(layer)];
      f.maskBits = static_cast<std::uint16_t>((meets & 0x7FFFu) | kSharedLayerBit);
    }
    return f;
  }
  b2Filter FilterFor(const Collider2D& c) const { return FilterFor(c.syncedLayer, c.syncedEnabled); }

  // Box2D asks this for every new pair of overlapping bounds, so a long resting tail makes
  // it the hottest call of a step: the fixtures' filter bits answer first.
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    const b2Filter& ba = fa->GetFilterData();
    const b2Filter& bb = fb->GetFilterData();
    if ((ba.maskBits & bb.categoryBits) == 0 || (ba.categoryBits & bb.maskBits) == 0) return false;
    if (((ba.categoryBits | bb.categoryBits) & kSharedLayerBit) == 0 && ignored.empty()) return true;
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    if (!a->syncedEnabled || !b->syncedEnabled) return false;
    if (!self.LayersCollide(a->syncedLayer, b->syncedLayer)) return false;
    return ignored.empty() || !IsIgnored(*a, *b);
  }

  static std::pair<const Collider2D*, const Collider2D*> Key(const Collider2D& a, const Collider2D& b) {
    return std::less<>{}(&a, &b) ? std::pair{&a, &b} : std::pair{&b, &a};
  }
  bool IsIgnored(const Collider2D& a, const Collider2D& b) const {
    return std::binary_search(ignored.begin(), ignored.end(), Key(a, b), std::less<>{});
  }

  // A flushed collider's side of every waiting event becomes empty.
  void Scrub(const Collider2D& c) {
    for (auto* list : {&pending, &stepEvents, &dispatch})
      for (Event& e : *list)
        for (int s = 0; s < 2; ++s)
          if (e.colliders[s] == &c) {
            e.colliders[s] = nullptr;
            e.objects[s] = nullptr;
          }
  }

  // ---- bodies and fixtures ----
  // A body's definition from its component's settings, at `position` and `angle` (radians).
  static b2BodyDef BodyDef(const RigidBody2D& rb, Vec2 position, float angle) {
    b2BodyDef def;
    def.type = ToBox2d(rb.bodyType);
    def.position.Set(position.x, position.y);
    def.angle = angle;
    def.gravityScale = rb.gravityScale;
    def.linearDamping = rb.linearDamping;
    def.angularDamping = rb.angularDamping;
    def.fixedRotation = rb.fixedRotation;
    def.bullet = rb.bullet;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    return def;
  }

  void MakeBody(RigidBody2D& rb) {
    const GameObject& o = rb.gameObject();
    const Vec3 p = o.position();
    const float r = o.rotation();
    b2BodyDef def = BodyDef(rb, {Finite(p.x), Finite(p.y)}, Finite(r) * kDegToRad);
    if (rb.hasPendingVelocity) def.linearVelocity.Set(rb.pendingVelocity.x, rb.pendingVelocity.y);
    rb.body = b2.CreateBody(&def);  // its rest not copied yet: the user data's bit is clear
    rb.hasPendingVelocity = false;
    rb.syncedPosition = p;
    rb.syncedRotation = r;
    rb.syncedBodyPosition = {def.position.x, def.position.y};
    rb.syncedBodyAngle = def.angle;
  }

  // A parked body back as it was left: asleep where it slept, so what follows (the game's
  // writes, forces, contacts) wakes it as it would have woken the sleeping body.
  void Remake(RigidBody2D& rb) {
    b2BodyDef def = BodyDef(rb, rb.syncedBodyPosition, rb.syncedBodyAngle);
    def.awake = false;
    rb.body = b2.CreateBody(&def);
    rb.unparked = false;
    rb.body->GetUserData().pointer |= kRestCopied;
    if (rb.hasPendingVelocity) rb.body->SetLinearVelocity(b2Vec2(rb.pendingVelocity.x, rb.pendingVelocity.y));
    rb.hasPendingVelocity = false;
  }

  static void ApplySettings(const RigidBody2D& rb, b2Body& b) {
    b.SetType(ToBox2d(rb.bodyType));  // no-op when unchanged
    b.SetGravityScale(rb.gravityScale);
    b.SetLinearDamping(rb.linearDamping);
    b.SetAngularDamping(rb.angularDamping);
    if (b.IsFixedRotation() != rb.fixedRotation) b.SetFixedRotation(rb.fixedRotation);
    b.SetBullet(rb.bullet);
  }

  void MakeFixture(Collider2D& c) {
    GameObject& o = c.gameObject();
    b2Body* body = nullptr;
    const RigidBody2D* rb = o.GetComponent<RigidBody2D>();
    if (rb && rb->physics) {
      body = rb->body;
      if (!body) return;  // made by the bodies' pass when its object is active
    } else {
      const Vec3 p = o.position();
      const float r = o.rotation();
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position.Set(Finite(p.x), Finite(p.y));
      def.angle = Finite(r) * kDegToRad;
      body = c.ownBody = b2.CreateBody(&def);
      c.syncedPosition = p;
      c.syncedRotation = r;
    }
    AttachFixture(c, *body, Measure(c, o.lossyScale()));
  }

  void AttachFixture(Collider2D& c, b2Body& body, const Geometry& g) const {
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef fd;
    if (g.shape == Collider2D::Shape::Circle) {
      circle.m_radius = g.radius;
      circle.m_p.Set(g.center.x, g.center.y);
      fd.shape = &circle;
    } else {
      box.SetAsBox(g.half.x, g.half.y, b2Vec2(g.center.x, g.center.y), 0);
      fd.shape = &box;
    }
    fd.density = std::max(0.0f, Finite(c.density));
    fd.friction = c.friction;
    fd.restitution = c.restitution;
    fd.isSensor = c.isTrigger;
    fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    c.syncedLayer = c.gameObject().layer;
    c.syncedEnabled = c.enabled;
    fd.filter = FilterFor(c);
    c.fixture = body.CreateFixture(&fd);
    c.builtShape = g.shape;
    c.builtRadius = g.radius;
    c.builtHalf = g.half;
    c.builtCenter = g.center;
  }

  // Follows changes of the collider's fields, its object's scale and layer.
  void UpdateFixture(Collider2D& c, const GameObject& o) const {
    b2Fixture& f = *c.fixture;
    b2Body& body = *f.GetBody();
    const Geometry g = Measure(c, o.lossyScale());
    if (g.shape != c.builtShape) {
      body.DestroyFixture(&f);  // touching contacts end (their Exits are buffered)
      c.fixture = nullptr;
      AttachFixture(c, body, g);
      return;
    }
    bool massChanged = false;
    if (!SameGeometry(c, g)) {
      // Reshaped in place so touching contacts go on.
      if (g.shape == Collider2D::Shape::Circle) {
        auto& circle = static_cast<b2CircleShape&>(*f.GetShape());
        circle.m_radius = g.radius;
        circle.m_p.Set(g.center.x, g.center.y);
      } else {
        static_cast<b2PolygonShape&>(*f.GetShape()).SetAsBox(g.half.x, g.half.y, b2Vec2(g.center.x, g.center.y), 0);
      }
      c.builtRadius = g.radius;
      c.builtHalf = g.half;
      c.builtCenter = g.center;
      body.SetTransform(body.GetPosition(), body.GetAngle());  // refreshes the broad-phase bounds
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
    if (c.syncedLayer != o.layer || c.syncedEnabled != c.enabled) {
      c.syncedLayer = o.layer;
      c.syncedEnabled = c.enabled;
      f.SetFilterData(FilterFor(c));  // refilters, as a new layer or switch needs
    }
  }

  // ---- the step ----
  // The parts on the lists, in registration order (the order bodies and fixtures are made
  // and moved in decides Box2D's own order, so it stays the order of a full pass).
  template <class T>
  static void TakeInOrder(std::vector<T*>& list) {
    std::sort(list.begin(), list.end(), [](const T* a, const T* b) { return a->physicsSlot < b->physicsSlot; });
    for (T* part : list) part->dirty = false;
  }

  void BeforeStep() {
    Compact(bodies, bodiesDirty);
    Compact(colliders, collidersDirty);
    b2.SetGravity(b2Vec2(gravity().x, gravity().y));
    placed.clear();
    VisitDirty();
    // Parked bodies that something now reaches come back, before Box2D looks for contacts.
    if (WakeReachedParked()) VisitDirty();
  }

  // Noted only while bodies are parked: only they can be reached (parking happens after a
  // step, so none is parked later in this one).
  void Placed(b2Body* body) {
    if (parkedCount > 0) placed.push_back(body);
  }

  void VisitDirty() {
    TakeInOrder(dirtyBodies);
    // Index loop: making a body lists its colliders.
    for (std::size_t i = 0; i < dirtyBodies.size(); ++i) {
      RigidBody2D* rb = dirtyBodies[i];
      const Vec2 force = std::exchange(rb->pendingForce, Vec2{});  // forces last one step
      const GameObject& o = rb->gameObject();
      if (!rb->body && !rb->parked_ && rb->unparked && o.activeInHierarchy()) Remake(*rb);
      if (!rb->body) {
        if (rb->parked_ || !o.activeInHierarchy()) continue;
        MakeBody(*rb);
      } else {
        if (!rb->body->IsEnabled()) continue;
        Placed(rb->body);
        if (std::exchange(rb->settingsChanged, false)) ApplySettings(*rb, *rb->body);  // not when it only moved
        if (SyncToBody(o, *rb->body, rb->syncedPosition, rb->syncedRotation)) {
          const b2Vec2 bp = rb->body->GetPosition();
          rb->syncedBodyPosition = {bp.x, bp.y};
          rb->syncedBodyAngle = rb->body->GetAngle();
        }
      }
      if ((force.x != 0 || force.y != 0) && Finite(force)) rb->body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
    }
    dirtyBodies.clear();
    TakeInOrder(dirtyColliders);
    for (Collider2D* c : dirtyColliders) {
      const GameObject& o = c->gameObject();
      if (!c->fixture) {
        if (o.activeInHierarchy()) MakeFixture(*c);
        if (c->fixture) Placed(c->fixture->GetBody());
        continue;
      }
      if (!c->fixture->GetBody()->IsEnabled()) continue;
      if (c->ownBody) SyncToBody(o, *c->ownBody, c->syncedPosition, c->syncedRotation);
      UpdateFixture(*c, o);
      Placed(c->fixture->GetBody());
    }
    dirtyColliders.clear();
  }

  // ---- parked bodies ----
  // Parks a body that sleeps with no contact: nothing it touches ends.
  void Park(RigidBody2D& rb) {
    b2Body& b = *rb.body;
    b2AABB box;
    box.lowerBound = box.upperBound = b.GetPosition();
    for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
      for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) box.Combine(f->GetAABB(i));
      Collider2D* c = ColliderOf(f);
      c->fixture = nullptr;
      parkedLayers |= c->syncedLayer >= 0 && c->syncedLayer < kLayers ? std::uint32_t{1} << c->syncedLayer : ~0u;
    }
    box.lowerBound -= b2Vec2(kParkMargin, kParkMargin);
    box.upperBound += b2Vec2(kParkMargin, kParkMargin);
    b2.DestroyBody(&b);
    rb.body = nullptr;
    rb.parked_ = true;
    rb.pendingVelocity = {};  // it slept: at rest
    rb.hasPendingVelocity = false;
    rb.parkedProxy = parked.CreateProxy(box, &rb);
    ++parkedCount;
  }

  // The body and its colliders are made again at the next visit.
  void Unpark(RigidBody2D& rb) {
    if (!rb.parked_) return;
    parked.DestroyProxy(rb.parkedProxy);
    rb.parkedProxy = -1;
    rb.parked_ = false;
    rb.unparked = true;
    if (--parkedCount == 0) parkedLayers = 0;
    self.MarkDirty(rb);
    for (const auto& comp : rb.gameObject().components())
      if (auto* c = ComponentCast<Collider2D>(comp.get())) self.MarkDirty(*c);
  }

  bool QueryCallback(std::int32_t proxy) {
    toUnpark.push_back(static_cast<RigidBody2D*>(parked.GetUserData(proxy)));
    return true;
  }

  // Only fixtures that may have moved can reach a parked body: those of awake bodies and of
  // bodies made, moved or reshaped before this step.
  void Reach(b2Body& b) {
    for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
      const int layer = ColliderOf(f)->syncedLayer;
      if (layer >= 0 && layer < kLayers && !(layerMasks[static_cast<std::size_t>(layer)] & parkedLayers)) continue;
      for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) parked.Query(this, f->GetAABB(i));
    }
  }

  bool WakeReachedParked() {
    if (parkedCount == 0) return false;
    toUnpark.clear();
    for (b2Body* b = b2.GetBodyList(); b; b = b->GetNext())
      if (b->IsAwake() && b->IsEnabled()) Reach(*b);
    for (b2Body* b : placed)
      if (b->IsEnabled()) Reach(*b);
    for (RigidBody2D* rb : toUnpark) Unpark(*rb);
    return !toUnpark.empty();
  }

  // Body motion back to the transforms; z and unchanged values are left alone.
  void AfterStep() {
    // Box2D's own list: parked bodies are in none. The next one is taken first, as a body
    // may be parked here.
    for (b2Body *b = b2.GetBodyList(), *next = nullptr; b; b = next) {
      next = b->GetNext();
      std::uintptr_t& data = b->GetUserData().pointer;
      if (data == 0 || !b->IsEnabled() || b->GetType() == b2_staticBody) continue;
      // A sleeping body does not move: once the step it fell asleep in is copied, skip it.
      if (!b->IsAwake()) {
        if (data & kRestCopied) {
          if (parkableCount > 0)
            if (RigidBody2D* rb = BodyOf(*b); rb->parkable_ && !b->GetContactList() && !b->GetJointList()) Park(*rb);
          continue;
        }
        data |= kRestCopied;
      } else {
        data &= ~kRestCopied;
      }
      RigidBody2D* rb = BodyOf(*b);
      const b2Vec2 bp = b->GetPosition();
      const Vec2 pos{bp.x, bp.y};
      const float angle = b->GetAngle();
      const bool moved = pos != rb->syncedBodyPosition, turned = angle != rb->syncedBodyAngle;
      if (!moved && !turned) continue;
      GameObject& o = rb->gameObject();
      writingBack = &o;  // its own parts need no visit for it; its children do
      if (moved) o.SetPosition({pos.x, pos.y, o.position().z});
      if (turned) o.SetRotation(angle * kRadToDeg);
      writingBack = nullptr;
      rb->syncedBodyPosition = pos;
      rb->syncedBodyAngle = angle;
      rb->syncedPosition = o.position();
      rb->syncedRotation = o.rotation();
    }
  }

  void Deliver(const Event& e) {
    for (int s = 0; s < 2; ++s) {
      GameObject* receiver = e.objects[s];
      if (!receiver) continue;  // flushed
      const Collision2D info{e.objects[1 - s], e.colliders[1 - s], e.point};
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

  void Dispatch() {
    // Order: what waited since the last dispatch, then this step's Enters, Stays, Exits.
    dispatch.clear();
    dispatch.swap(pending);
    for (const Event& e : stepEvents)
      if (e.kind == Kind::Enter) dispatch.push_back(e);
    for (b2Contact* c = b2.GetContactList(); c; c = c->GetNext()) {
      if (!c->IsTouching()) continue;
      auto it = FindTouch(c);
      if (it == touches.end() || it->beganStep == stepIndex) continue;
      dispatch.push_back(MakeEvent(Kind::Stay, it->trigger, c, it->point));
    }
    for (const Event& e : stepEvents)
      if (e.kind == Kind::Exit) dispatch.push_back(e);
    stepEvents.clear();

    dispatching = true;
    // Handlers may end contacts (deactivating objects): those Exits land in `pending` and
    // are delivered after this batch.
    while (!dispatch.empty()) {
      const std::uint64_t endedBefore = touchesEnded;
      for (std::size_t i = 0; i < dispatch.size(); ++i) {
        const Event e = dispatch[i];
        // Ended meanwhile (only looked up once some touch has ended during this batch).
        if (e.kind == Kind::Stay && touchesEnded != endedBefore && FindTouch(e.contact) == touches.end()) continue;
        Deliver(e);
      }
      dispatch.clear();
      dispatch.swap(pending);
    }
    dispatching = false;
  }

  Vec2 gravity() const { return self.gravity; }
};

Physics2D::Physics2D(World& world) : impl_(std::make_unique<Impl>(*this, world)) {}
Physics2D::~Physics2D() = default;

Physics2D::StepTimes Physics2D::Step(float dt) {
  Impl& m = *impl_;
  if (m.dispatching || m.inStep) {
    log::Error("Physics2D::Step called from a contact handler; ignored");
    return {};
  }
  const bool timed = m.timing;
  const auto now = [timed] { return timed ? Clock::now() : Clock::time_point{}; };
  const auto micros = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
  };
  const auto t0 = now();
  m.BeforeStep();
  ++m.stepIndex;
  m.inStep = true;
  m.b2.Step(dt > 0 ? dt : 0, kVelocityIterations, kPositionIterations);
  m.inStep = false;
  m.AfterStep();
  const auto t1 = now();
  m.Dispatch();
  if (!timed) return {};
  // Box2D times its own step: read, not measured again.
  return {micros(t0, t1), micros(t1, Clock::now()), 1000.0 * static_cast<double>(m.b2.GetProfile().step)};
}

void Physics2D::SetTiming(bool on) { impl_->timing = on; }

void Physics2D::IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore) {
  if (&a == &b) return;
  if (!ignore) {  // a pair that meets again: parked sides come back
    MarkDirty(a);
    MarkDirty(b);
  }
  auto& list = impl_->ignored;
  const auto key = Impl::Key(a, b);
  auto it = std::lower_bound(list.begin(), list.end(), key, std::less<>{});
  const bool present = it != list.end() && *it == key;
  if (present == ignore) return;
  if (ignore)
    list.insert(it, key);
  else
    list.erase(it);
  // Existing contacts are filtered again at the next step; pairs let through meet again.
  if (a.fixture) a.fixture->Refilter();
  if (b.fixture) b.fixture->Refilter();
}

bool Physics2D::IsIgnoringCollision(const Collider2D& a, const Collider2D& b) const { return impl_->IsIgnored(a, b); }

void Physics2D::SetLayerCollision(int layerA, int layerB, bool collide) {
  if (layerA < 0 || layerA >= kLayers || layerB < 0 || layerB >= kLayers) {
    log::Error("SetLayerCollision: layers are 0..31, got " + std::to_string(layerA) + " and " + std::to_string(layerB));
    return;
  }
  if (LayersCollide(layerA, layerB) == collide) return;
  auto& masks = impl_->layerMasks;
  const auto set = [&](int a, int b) {
    const std::uint32_t bit = std::uint32_t{1} << b;
    masks[static_cast<std::size_t>(a)] =
        collide ? masks[static_cast<std::size_t>(a)] | bit : masks[static_cast<std::size_t>(a)] & ~bit;
  };
  set(layerA, layerB);
  set(layerB, layerA);
  if (collide)  // layers that meet now: parked bodies come back and look again
    for (RigidBody2D* rb : impl_->bodies)
      if (rb && rb->parked_) impl_->Unpark(*rb);
  for (Collider2D* c : impl_->colliders)
    if (c && c->fixture && (c->syncedLayer == layerA || c->syncedLayer == layerB))
      c->fixture->SetFilterData(impl_->FilterFor(*c));  // the new bits, and a refilter
}

bool Physics2D::LayersCollide(int layerA, int layerB) const {
  if (layerA < 0 || layerA >= kLayers || layerB < 0 || layerB >= kLayers) return true;
  return (impl_->layerMasks[static_cast<std::size_t>(layerA)] >> layerB) & 1u;
}

std::size_t Physics2D::bodyCount() const { return static_cast<std::size_t>(impl_->b2.GetBodyCount()); }
b2World& Physics2D::box2d() { return impl_->b2; }

void Physics2D::Register(RigidBody2D& rb) {
  if (rb.physics || rb.gameObject().isTemplate()) return;
  rb.physics = this;
  rb.physicsSlot = impl_->bodies.size();
  impl_->bodies.push_back(&rb);
  if (rb.parkable_) ++impl_->parkableCount;
  rb.gameObject().CountPhysics(1);
  MarkDirty(rb);
  // Colliders that stood on their own static body move onto this one at the next step.
  for (const auto& comp : rb.gameObject().components())
    if (auto* c = ComponentCast<Collider2D>(comp.get()); c && c->ownBody) {
      impl_->b2.DestroyBody(c->ownBody);
      c->ownBody = nullptr;
      c->fixture = nullptr;
      MarkDirty(*c);
    }
}

void Physics2D::ParkableChanged(bool parkable) {
  if (parkable)
    ++impl_->parkableCount;
  else
    --impl_->parkableCount;
}

void Physics2D::Register(Collider2D& c) {
  if (c.physics || c.gameObject().isTemplate()) return;
  c.physics = this;
  c.physicsSlot = impl_->colliders.size();
  impl_->colliders.push_back(&c);
  c.gameObject().CountPhysics(1);
  MarkDirty(c);
}

void Physics2D::MarkDirty(RigidBody2D& rb) {
  if (rb.physics != this || &rb.gameObject() == impl_->writingBack) return;
  if (rb.parked_) impl_->Unpark(rb);  // written to: it may move now
  if (rb.dirty) return;
  rb.dirty = true;
  impl_->dirtyBodies.push_back(&rb);
}

void Physics2D::MarkDirty(Collider2D& c) {
  if (c.physics != this || &c.gameObject() == impl_->writingBack) return;
  // A collider of a parked body that changes may reach something new: the body comes back.
  if (!c.fixture && !c.ownBody)
    if (auto* rb = c.gameObject().GetComponent<RigidBody2D>(); rb && rb->parked_) impl_->Unpark(*rb);
  if (c.dirty) return;
  c.dirty = true;
  impl_->dirtyColliders.push_back(&c);
}

void Physics2D::Unregister(RigidBody2D& rb) {
  Impl& m = *impl_;
  if (rb.physics != this || rb.physicsSlot >= m.bodies.size() || m.bodies[rb.physicsSlot] != &rb) return;
  if (rb.body) {
    // Its colliders lose their fixtures with it (and get bodies of their own if they stay).
    for (b2Fixture* f = rb.body->GetFixtureList(); f; f = f->GetNext()) {
      ColliderOf(f)->fixture = nullptr;
      MarkDirty(*ColliderOf(f));
    }
    m.b2.DestroyBody(rb.body);  // touching contacts end here; their Exits are buffered
    rb.body = nullptr;
  }
  if (rb.parked_) {
    m.Unpark(rb);
    rb.parked_ = false;
  }
  if (rb.dirty) std::erase(m.dirtyBodies, &rb);
  rb.dirty = false;
  rb.gameObject().CountPhysics(-1);
  if (rb.parkable_) --m.parkableCount;
  m.bodies[rb.physicsSlot] = nullptr;
  m.bodiesDirty = true;
  rb.physics = nullptr;
}

void Physics2D::Unregister(Collider2D& c) {
  Impl& m = *impl_;
  if (!m.ignored.empty()) std::erase_if(m.ignored, [&](const auto& p) { return p.first == &c || p.second == &c; });
  if (c.physics != this || c.physicsSlot >= m.colliders.size() || m.colliders[c.physicsSlot] != &c) return;
  if (c.ownBody)
    m.b2.DestroyBody(c.ownBody);
  else if (c.fixture)
    c.fixture->GetBody()->DestroyFixture(c.fixture);
  c.ownBody = nullptr;
  c.fixture = nullptr;
  if (c.dirty) std::erase(m.dirtyColliders, &c);
  c.dirty = false;
  c.gameObject().CountPhysics(-1);
  m.Scrub(c);
  m.colliders[c.physicsSlot] = nullptr;
  m.collidersDirty = true;
  c.physics = nullptr;
}

// What was written while inactive reaches the body once it is active again.
void Physics2D::ActiveChanged(RigidBody2D& rb, bool active) {
  if (rb.body && rb.body->IsEnabled() != active) rb.body->SetEnabled(active);  // disabling ends its contacts
  if (active) MarkDirty(rb);
}

void Physics2D::ActiveChanged(Collider2D& c, bool active) {
  if (c.ownBody && c.ownBody->IsEnabled() != active) c.ownBody->SetEnabled(active);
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
      pendingVelocity(o.pendingVelocity),
      hasPendingVelocity(o.hasPendingVelocity) {}

RigidBody2D::~RigidBody2D() {
  if (physics) physics->Unregister(*this);
}

Vec2 RigidBody2D::velocity() const {
  if (!body) return pendingVelocity;
  const b2Vec2 v = body->GetLinearVelocity();
  return {v.x, v.y};
}

void RigidBody2D::SetVelocity(Vec2 v) {
  if (!Finite(v)) return;
  if (body) {
    body->SetLinearVelocity(b2Vec2(v.x, v.y));
  } else {
    pendingVelocity = v;
    hasPendingVelocity = true;
    if (parked_ && physics) physics->MarkDirty(*this);  // it moves: back at the next step
  }
}

void RigidBody2D::SetParkable(bool parkable) {
  if (parkable_ == parkable) return;
  parkable_ = parkable;
  if (!physics) return;
  physics->ParkableChanged(parkable);
  if (!parkable) physics->MarkDirty(*this);  // back at the next step
}

void RigidBody2D::AddForce(Vec2 f) {
  pendingForce = pendingForce + f;
  if (physics) physics->MarkDirty(*this);
}
void RigidBody2D::FieldChanged() {
  settingsChanged = true;
  if (physics) physics->MarkDirty(*this);
}
void RigidBody2D::OnTransformChanged(bool) {
  if (physics) physics->MarkDirty(*this);
}
void RigidBody2D::Awake() { world().physics().Register(*this); }
void RigidBody2D::OnDestroy() {
  if (physics) physics->Unregister(*this);
}
void RigidBody2D::OnActiveChanged(bool active) {
  if (physics) physics->ActiveChanged(*this, active);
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
  if (physics) physics->MarkDirty(*this);
}
// On a body of its own object a new place is the body's business; only a new scale or
// layer reshapes or refilters the fixture.
void Collider2D::OnTransformChanged(bool reshaped) {
  if (physics && (reshaped || ownBody || !fixture)) physics->MarkDirty(*this);
}

Collider2D::~Collider2D() {
  if (physics) physics->Unregister(*this);
}

void Collider2D::Awake() { world().physics().Register(*this); }
// Always told, registered or not: ignore pairs naming this collider go with it.
void Collider2D::OnDestroy() { world().physics().Unregister(*this); }
void Collider2D::OnActiveChanged(bool active) {
  if (physics) physics->ActiveChanged(*this, active);
}

}  // namespace sc
