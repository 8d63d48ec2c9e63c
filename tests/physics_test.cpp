// 2D physics: bodies made lazily from components, contact events after each step, the
// transform <-> body sync, forces, filters and the handlers' freedom to change the scene.
#include "platform/physics/physics.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "world_fixture.h"

namespace sc {
namespace {

using BodyType = RigidBody2D::BodyType;
using Shape = Collider2D::Shape;

struct Hit {
  std::string who, what, other;  // other is "-" when the other side has been flushed
  const Collider2D* otherCollider;
  Vec2 point;
  std::int64_t frame;
};

// Writes every contact event its object gets into a shared log, then runs an optional hook.
class Recorder : public ComponentOf<Recorder> {
 public:
  using Hook = std::function<void(Recorder&, std::string_view what, const Collision2D&)>;
  explicit Recorder(std::vector<Hit>* log = nullptr, Hook h = {}) : log_(log), hook(std::move(h)) {}

  void OnCollisionEnter2D(const Collision2D& c) override { Note("CollisionEnter", c); }
  void OnCollisionStay2D(const Collision2D& c) override { Note("CollisionStay", c); }
  void OnCollisionExit2D(const Collision2D& c) override { Note("CollisionExit", c); }
  void OnTriggerEnter2D(const Collision2D& c) override { Note("TriggerEnter", c); }
  void OnTriggerStay2D(const Collision2D& c) override { Note("TriggerStay", c); }
  void OnTriggerExit2D(const Collision2D& c) override { Note("TriggerExit", c); }

 private:
  void Note(std::string_view what, const Collision2D& c) {
    if (log_)
      log_->push_back({gameObject().name, std::string(what), c.gameObject ? c.gameObject->name : "-", c.collider,
                       c.point, world().time().frameCount});
    if (hook) hook(*this, what, c);
  }
  std::vector<Hit>* log_;

 public:
  Hook hook;
};

class PhysicsTest : public testing::WorldFixture {
 protected:
  PhysicsTest() { Reset(); }
  ~PhysicsTest() override { world_.reset(); }  // before the hits its components write to

  void Reset() {
    world_.reset();
    hits_.clear();
    MakeWorld();
  }

  Physics2D& physics() { return world_->physics(); }
  std::int64_t frame() const { return world_->time().frameCount; }

  // A circle on a body of its own kind (dynamic by default).
  GameObject& Ball(std::string name, Vec2 at, BodyType type = BodyType::Dynamic, float radius = 0.5f) {
    GameObject& o = world().CreateObject(std::move(name));
    o.localPosition = {at.x, at.y, 0};
    o.AddComponent<RigidBody2D>().bodyType = type;
    Collider2D& c = o.AddComponent<Collider2D>();
    c.shape = Shape::Circle;
    c.radius = radius;
    o.AddComponent<Recorder>(&hits_);
    return o;
  }
  // A box collider with no body component: it stands on a static body of its own.
  GameObject& Block(std::string name, Vec2 at, Vec2 size = {1, 1}) {
    GameObject& o = world().CreateObject(std::move(name));
    o.localPosition = {at.x, at.y, 0};
    o.AddComponent<Collider2D>().size = size;
    o.AddComponent<Recorder>(&hits_);
    return o;
  }

  static RigidBody2D& Rb(const GameObject& o) { return *o.GetComponent<RigidBody2D>(); }
  static Collider2D& Col(const GameObject& o) { return *o.GetComponent<Collider2D>(); }

  int Count(std::string_view who, std::string_view what, std::string_view other = {}) const {
    int n = 0;
    for (const Hit& h : hits_)
      if (h.who == who && h.what == what && (other.empty() || h.other == other)) ++n;
    return n;
  }
  int CountFrom(std::int64_t fromFrame, std::string_view who) const {
    int n = 0;
    for (const Hit& h : hits_)
      if (h.who == who && h.frame >= fromFrame) ++n;
    return n;
  }
  std::vector<std::string> Sequence(std::string_view who) const {
    std::vector<std::string> out;
    for (const Hit& h : hits_)
      if (h.who == who) out.push_back(h.what + ":" + h.other);
    return out;
  }
  const Hit* First(std::string_view who, std::string_view what) const {
    for (const Hit& h : hits_)
      if (h.who == who && h.what == what) return &h;
    return nullptr;
  }

  std::vector<Hit> hits_;
};

// ---- contacts --------------------------------------------------------------------------

TEST_F(PhysicsTest, FallingBallMeetsBlockEnterStayExitOnBothSides) {
  const struct {
    const char* name;
    bool ballTrigger, blockTrigger;
    std::string kind;
  } cases[] = {
      {"solid", false, false, "Collision"},
      {"ball is a sensor", true, false, "Trigger"},
      {"block is a sensor", false, true, "Trigger"},
      {"both sensors", true, true, "Trigger"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    physics().gravity = {0, -10};
    GameObject& ball = Ball("ball", {0, 1.2f});
    GameObject& block = Block("block", {0, 0});
    Col(ball).isTrigger = c.ballTrigger;
    Col(block).isTrigger = c.blockTrigger;
    Rb(ball).SetVelocity({0, -3});

    for (int i = 0; i < 60 && Count("ball", c.kind + "Enter") == 0; ++i) Frame();
    ASSERT_EQ(Count("ball", c.kind + "Enter", "block"), 1);
    EXPECT_EQ(Count("block", c.kind + "Enter", "ball"), 1);
    const std::int64_t enterFrame = First("ball", c.kind + "Enter")->frame;
    EXPECT_EQ(First("block", c.kind + "Enter")->frame, enterFrame);  // both sides in the same dispatch

    // The handler reaches the other side: object, collider and the first contact point.
    const Hit ballEnter = *First("ball", c.kind + "Enter");  // a copy: the log grows
    const Hit blockEnter = *First("block", c.kind + "Enter");
    EXPECT_EQ(ballEnter.otherCollider, &Col(block));
    EXPECT_EQ(blockEnter.otherCollider, &Col(ball));
    EXPECT_EQ(ballEnter.point, blockEnter.point);
    if (c.kind == "Collision") {
      EXPECT_NEAR(ballEnter.point.x, 0, 0.05f);
      EXPECT_NEAR(ballEnter.point.y, 0.5f, 0.05f);  // the block's top face
    } else {
      EXPECT_LE(std::fabs(ballEnter.point.x), 0.5f);
      EXPECT_GE(ballEnter.point.y, -0.5f);
      EXPECT_LE(ballEnter.point.y, 0.7f);
    }

    // No Stay in the step it began; one per step while touching.
    EXPECT_EQ(Count("ball", c.kind + "Stay"), 0);
    Frame(5);
    EXPECT_EQ(Count("ball", c.kind + "Stay", "block"), 5);
    EXPECT_EQ(Count("block", c.kind + "Stay", "ball"), 5);
    const Hit* stay = First("ball", c.kind + "Stay");
    ASSERT_NE(stay, nullptr);
    EXPECT_EQ(stay->point, ballEnter.point);  // the point captured at begin

    // Moved away by the game: one Exit each, then silence.
    ball.localPosition = {20, 0, 0};
    Frame();
    EXPECT_EQ(Count("ball", c.kind + "Exit", "block"), 1);
    EXPECT_EQ(Count("block", c.kind + "Exit", "ball"), 1);
    const std::int64_t after = frame();
    Frame(10);
    EXPECT_EQ(CountFrom(after, "ball"), 0);
    EXPECT_EQ(CountFrom(after, "block"), 0);

    // Only the one kind of event, in order Enter, Stay..., Exit.
    const std::string other = c.kind == "Collision" ? "Trigger" : "Collision";
    for (const char* what : {"Enter", "Stay", "Exit"}) EXPECT_EQ(Count("ball", other + what), 0);
    const auto seq = Sequence("ball");
    ASSERT_EQ(seq.size(), 7u);
    EXPECT_EQ(seq.front(), c.kind + "Enter:block");
    EXPECT_EQ(seq.back(), c.kind + "Exit:block");
  }
}

TEST_F(PhysicsTest, ContactsNeedADynamicSide) {
  const struct {
    const char* name;
    BodyType mover;
    bool targetHasBody;
    BodyType target;
    bool trigger;
    bool contact;
  } cases[] = {
      {"dynamic vs own static body", BodyType::Dynamic, false, BodyType::Static, false, true},
      {"dynamic vs static body", BodyType::Dynamic, true, BodyType::Static, false, true},
      {"dynamic vs kinematic", BodyType::Dynamic, true, BodyType::Kinematic, false, true},
      {"kinematic vs own static body", BodyType::Kinematic, false, BodyType::Static, false, false},
      {"kinematic vs kinematic", BodyType::Kinematic, true, BodyType::Kinematic, false, false},
      {"kinematic sensor vs static", BodyType::Kinematic, false, BodyType::Static, true, false},
      {"dynamic sensor vs kinematic", BodyType::Dynamic, true, BodyType::Kinematic, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    GameObject& mover = Ball("mover", {0, 0}, c.mover);
    Col(mover).isTrigger = c.trigger;
    GameObject& target = Block("target", {0, 0.8f});
    if (c.targetHasBody) target.AddComponent<RigidBody2D>().bodyType = c.target;
    Frame(2);
    const std::string kind = c.trigger ? "TriggerEnter" : "CollisionEnter";
    EXPECT_EQ(Count("mover", kind, "target"), c.contact ? 1 : 0);
    EXPECT_EQ(Count("target", kind, "mover"), c.contact ? 1 : 0);
  }
}

TEST_F(PhysicsTest, SeveralStepsInOneFrameEachDispatch) {
  Ball("ball", {0, 0});
  Block("block", {0, 0.8f});
  Frame();
  ASSERT_EQ(Count("ball", "CollisionEnter"), 1);
  world().Frame(2 * kDt);  // two fixed steps
  EXPECT_EQ(Count("ball", "CollisionStay"), 2);
}

// Two blocks that a ball touches in the same step: the Enters come nearest pair first, by
// the colliders' centres, and equally near pairs in the blocks' creation order, whichever
// of the three was made first and whatever order Box2D found the pairs in. Each pair is
// told to the side made first, then to the other.
TEST_F(PhysicsTest, ContactsBegunInOneStepComeNearestFirstThenInCreationOrder) {
  enum Place { Left, Right, Above };
  const struct {
    const char* name;
    Place a, b;
    float gapA, gapB;  // centre distance from the ball: touching below 1
    bool triggerA = false;
  } cases[] = {
      {"left and right, equally near", Left, Right, 0.95f, 0.95f},
      {"left and right, left nearer", Left, Right, 0.9f, 0.95f},
      {"left and right, right nearer", Left, Right, 0.95f, 0.9f},
      {"left and above, equally near", Left, Above, 0.95f, 0.95f},
      {"left and above, above nearer", Left, Above, 0.95f, 0.9f},
      {"right and above, equally near", Right, Above, 0.95f, 0.95f},
      {"right and above, right nearer", Right, Above, 0.9f, 0.95f},
      {"a trigger and a solid block, equally near", Left, Right, 0.95f, 0.95f, true},
      {"a trigger and a solid block, the solid one nearer", Left, Above, 0.95f, 0.9f, true},
  };
  const auto at = [](Place p, float gap) {
    return p == Left ? Vec2{-gap, 0} : p == Right ? Vec2{gap, 0} : Vec2{0, gap};
  };
  for (const auto& c : cases)
    for (const bool aFirst : {true, false})
      for (const int ballMadeAt : {0, 1, 2}) {  // before both blocks, between them, after both
        SCOPED_TRACE(::testing::Message() << c.name << (aFirst ? ", a made first" : ", b made first") << ", ball made "
                                          << ballMadeAt << "th");
        Reset();
        std::vector<GameObject*> made;
        const auto block = [&](const char* name, Place p, float gap, bool trigger) {
          GameObject& o = Block(name, at(p, gap));
          Col(o).isTrigger = trigger;
          made.push_back(&o);
        };
        const auto ball = [&] { made.push_back(&Ball("ball", {0, 0})); };
        const auto a = [&] { block("a", c.a, c.gapA, c.triggerA); };
        const auto b = [&] { block("b", c.b, c.gapB, false); };
        if (ballMadeAt == 0) ball();
        aFirst ? a() : b();
        if (ballMadeAt == 1) ball();
        aFirst ? b() : a();
        if (ballMadeAt == 2) ball();
        Frame();

        std::vector<std::string> told;
        for (const Hit& h : hits_) told.push_back(h.who + "<" + h.other);
        const bool aNearer = c.gapA < c.gapB || (c.gapA == c.gapB && aFirst);
        const std::string near = aNearer ? "a" : "b", far = aNearer ? "b" : "a";
        // Each pair to the side made first, then to the other.
        const auto madeBefore = [&](const std::string& x, const std::string& y) {
          for (const GameObject* o : made)
            if (o->name == x || o->name == y) return o->name == x;
          return false;
        };
        const auto pair = [&](const std::string& blk) {
          return madeBefore("ball", blk) ? std::vector<std::string>{"ball<" + blk, blk + "<ball"}
                                         : std::vector<std::string>{blk + "<ball", "ball<" + blk};
        };
        std::vector<std::string> want = pair(near);
        for (const std::string& s : pair(far)) want.push_back(s);
        EXPECT_EQ(told, want);
        EXPECT_EQ(Count("ball", c.triggerA ? "TriggerEnter" : "CollisionEnter", "a"), 1);
        EXPECT_EQ(Count("ball", "CollisionEnter", "b"), 1);
      }
}

// Contacts of the same two objects at one distance (a block's solid box and the trigger
// inside it) come in the order of the block's colliders, also when the first one's fixture
// was made again later (Box2D then meets it later).
TEST_F(PhysicsTest, ContactsOfTheSameTwoObjectsComeInTheirCollidersOrder) {
  for (const bool triggerFirst : {true, false})
    for (const bool remadeFirst : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (triggerFirst ? "trigger first" : "solid first")
                                        << (remadeFirst ? ", the first remade" : ""));
      Reset();
      GameObject& block = world().CreateObject("block");
      block.localPosition = {0, 0.8f, 0};
      std::vector<Collider2D*> cols;
      for (const bool trigger : {triggerFirst, !triggerFirst}) {
        Collider2D& col = block.AddComponent<Collider2D>();
        col.isTrigger = trigger;
        col.size = trigger ? Vec2{0.8f, 0.8f} : Vec2{1, 1};
        cols.push_back(&col);
      }
      block.AddComponent<Recorder>(&hits_);
      if (remadeFirst) {
        cols[0]->shape = Shape::Circle;
        Frame();
        cols[0]->shape = Shape::Box;  // another fixture, made after the second one's
        Frame();
      }
      Ball("ball", {0, 0});
      Frame();
      EXPECT_EQ(Sequence("ball"),
                (triggerFirst ? std::vector<std::string>{"TriggerEnter:block", "CollisionEnter:block"}
                              : std::vector<std::string>{"CollisionEnter:block", "TriggerEnter:block"}));
    }
}

// ---- filters ---------------------------------------------------------------------------

TEST_F(PhysicsTest, IgnoredPairsNeverMeetAndMeetAgainWhenAllowed) {
  GameObject& ball = Ball("ball", {0, 0});
  GameObject& block = Block("block", {0, 0.8f});
  GameObject& other = Block("other", {0, -0.8f});
  physics().IgnoreCollision(Col(ball), Col(block));
  EXPECT_TRUE(physics().IsIgnoringCollision(Col(block), Col(ball)));
  EXPECT_FALSE(physics().IsIgnoringCollision(Col(ball), Col(other)));
  Frame(3);
  EXPECT_EQ(Count("ball", "CollisionEnter", "block"), 0);
  EXPECT_EQ(Count("block", "CollisionEnter"), 0);
  EXPECT_EQ(Count("ball", "CollisionEnter", "other"), 1);  // only that pair is ignored

  physics().IgnoreCollision(Col(ball), Col(block), false);
  Frame();
  EXPECT_EQ(Count("ball", "CollisionEnter", "block"), 1);
  EXPECT_EQ(Count("block", "CollisionEnter", "ball"), 1);

  // Ignoring a touching pair ends it with an Exit, and no Stay follows.
  physics().IgnoreCollision(Col(block), Col(ball));
  Frame();
  EXPECT_EQ(Count("ball", "CollisionExit", "block"), 1);
  EXPECT_EQ(Count("block", "CollisionExit", "ball"), 1);
  const int stays = Count("ball", "CollisionStay", "block");
  Frame(3);
  EXPECT_EQ(Count("ball", "CollisionStay", "block"), stays);
}

TEST_F(PhysicsTest, LayerMatrixFiltersByObjectLayer) {
  EXPECT_TRUE(physics().LayersCollide(3, 4));
  GameObject& ball = Ball("ball", {0, 0});
  GameObject& block = Block("block", {0, 0.8f});
  ball.layer = 8;
  block.layer = 9;
  physics().SetLayerCollision(9, 8, false);
  EXPECT_FALSE(physics().LayersCollide(8, 9));
  EXPECT_FALSE(physics().LayersCollide(9, 8));
  EXPECT_TRUE(physics().LayersCollide(8, 8));
  EXPECT_TRUE(physics().LayersCollide(-1, 40));  // outside 0..31 always meets
  physics().SetLayerCollision(8, 40, false);     // refused
  EXPECT_TRUE(physics().LayersCollide(8, 40));
  Frame(3);
  EXPECT_EQ(Count("ball", "CollisionEnter"), 0);

  physics().SetLayerCollision(8, 9, true);
  Frame();
  EXPECT_EQ(Count("ball", "CollisionEnter", "block"), 1);

  // The game moves an object to a layer that does not meet: the contact ends.
  physics().SetLayerCollision(8, 10, false);
  block.layer = 10;
  Frame();
  EXPECT_EQ(Count("ball", "CollisionExit", "block"), 1);
  EXPECT_EQ(Count("block", "CollisionExit", "ball"), 1);
}

// The matrix decides every pair whatever the layers: the first fifteen are filtered by other
// means than the rest (and those outside 0..31), so both kinds and their mixes are asked,
// as is a matrix changed while a pair touches.
TEST_F(PhysicsTest, LayerMatrixHoldsOnEveryLayer) {
  struct Case {
    int ball, block;
    bool enabled, meet;
  };
  const Case cases[] = {
      {3, 4, true, true},   {3, 5, true, false},    {14, 15, true, false},  {14, 16, true, true},
      {2, 20, true, false}, {2, 21, true, true},    {20, 25, true, false},  {20, 26, true, true},
      {20, 20, true, true}, {31, 31, true, false},  {-1, 20, true, true},   {40, 3, true, true},
      {3, 4, false, false}, {20, 26, false, false}, {-1, 40, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "layers " << c.ball << " and " << c.block << (c.enabled ? "" : ", off"));
    Reset();
    const std::pair<int, int> parted[] = {{3, 5}, {14, 15}, {20, 2}, {20, 25}, {31, 31}};
    for (const auto& [a, b] : parted) physics().SetLayerCollision(a, b, false);
    GameObject& ball = Ball("ball", {0, 0});
    GameObject& block = Block("block", {0, 0.8f});
    ball.layer = c.ball;
    block.layer = c.block;
    Col(block).enabled = c.enabled;
    Frame(2);
    EXPECT_EQ(Count("ball", "CollisionEnter", "block"), c.meet ? 1 : 0);
    EXPECT_EQ(Count("block", "CollisionEnter", "ball"), c.meet ? 1 : 0);
    const bool inMatrix = c.ball >= 0 && c.ball < 32 && c.block >= 0 && c.block < 32;
    if (!c.meet || !inMatrix) continue;
    // Parted by the matrix while touching, then allowed to meet again.
    physics().SetLayerCollision(c.block, c.ball, false);
    Frame();
    EXPECT_EQ(Count("ball", "CollisionExit", "block"), 1);
    physics().SetLayerCollision(c.ball, c.block, true);
    Frame(2);  // Box2D pairs them again after one step and makes them touch in the next
    EXPECT_EQ(Count("ball", "CollisionEnter", "block"), 2);
  }
}

// ---- bodies ----------------------------------------------------------------------------

TEST_F(PhysicsTest, BodiesAreMadeAtTheFirstStepAndGoWithTheirObject) {
  GameObject& ball = Ball("ball", {1, 2});
  GameObject& block = Block("block", {5, 0});
  EXPECT_EQ(physics().bodyCount(), 0u);
  EXPECT_EQ(Rb(ball).box2dBody(), nullptr);
  Frame();
  ASSERT_EQ(physics().bodyCount(), 2u);
  ASSERT_NE(Rb(ball).box2dBody(), nullptr);
  EXPECT_EQ(Rb(ball).box2dBody()->GetType(), b2_dynamicBody);
  EXPECT_EQ(Col(ball).box2dFixture()->GetBody(), Rb(ball).box2dBody());  // on its object's body
  EXPECT_EQ(Col(ball).ownBox2dBody(), nullptr);
  ASSERT_NE(Col(block).ownBox2dBody(), nullptr);  // no body component: a static body of its own
  EXPECT_EQ(Col(block).ownBox2dBody()->GetType(), b2_staticBody);
  EXPECT_EQ(Col(block).box2dFixture()->GetBody(), Col(block).ownBox2dBody());

  // A body component added later takes the collider over.
  RigidBody2D& late = block.AddComponent<RigidBody2D>();
  late.bodyType = BodyType::Kinematic;
  Frame();
  EXPECT_EQ(physics().bodyCount(), 2u);
  EXPECT_EQ(Col(block).ownBox2dBody(), nullptr);
  ASSERT_NE(late.box2dBody(), nullptr);
  EXPECT_EQ(Col(block).box2dFixture()->GetBody(), late.box2dBody());
  EXPECT_EQ(late.box2dBody()->GetType(), b2_kinematicBody);

  world().Destroy(ball);
  EXPECT_EQ(physics().bodyCount(), 2u);  // present until the end of the frame
  Frame();
  EXPECT_EQ(physics().bodyCount(), 1u);
  world().Destroy(block);
  Frame();
  EXPECT_EQ(physics().bodyCount(), 0u);
}

TEST_F(PhysicsTest, TemplatesNeverGetBodiesTheirCopiesDo) {
  GameObject& proto = world().CreateTemplate("proto");
  proto.AddComponent<RigidBody2D>().SetVelocity({2, 0});
  proto.AddComponent<Collider2D>().shape = Shape::Circle;
  GameObject& part = world().CreateObject("part", &proto);  // a child of a template is template too
  part.localPosition = {0, 10, 0};                          // clear of its parent's collider
  part.AddComponent<Collider2D>();
  Frame(3);
  EXPECT_EQ(physics().bodyCount(), 0u);

  GameObject& copy = world().Instantiate(proto, {5, 5, 0}, 0);
  EXPECT_EQ(physics().bodyCount(), 0u);
  Frame();
  EXPECT_EQ(physics().bodyCount(), 2u);  // the copy's body and its child's own static body
  ASSERT_NE(Rb(copy).box2dBody(), nullptr);
  EXPECT_EQ(Rb(proto).box2dBody(), nullptr);
  EXPECT_EQ(Col(proto).box2dFixture(), nullptr);
  EXPECT_EQ(Col(copy).box2dFixture()->GetBody(), Rb(copy).box2dBody());
  EXPECT_EQ(Rb(copy).velocity(), (Vec2{2, 0}));  // the template's start velocity

  // A copy of a live object gets a body of its own, not the original's.
  GameObject& second = world().Instantiate(copy, {-5, 5, 0}, 0);
  EXPECT_EQ(Rb(second).box2dBody(), nullptr);
  Frame();
  ASSERT_NE(Rb(second).box2dBody(), nullptr);
  EXPECT_NE(Rb(second).box2dBody(), Rb(copy).box2dBody());
  EXPECT_EQ(physics().bodyCount(), 4u);
  world().Destroy(copy);
  Frame();
  EXPECT_EQ(physics().bodyCount(), 2u);
  EXPECT_NE(Rb(second).box2dBody(), nullptr);
}

TEST_F(PhysicsTest, InactiveObjectsHaveNoContactsAndDisabledBodies) {
  GameObject& ball = Ball("ball", {0, 0});
  GameObject& block = Block("block", {0, 0.8f});
  block.SetActive(false);
  Frame(3);
  EXPECT_EQ(Count("ball", "CollisionEnter"), 0);
  EXPECT_EQ(Col(block).box2dFixture(), nullptr);  // not made while inactive
  EXPECT_EQ(physics().bodyCount(), 1u);

  block.SetActive(true);
  Frame();
  EXPECT_EQ(Count("ball", "CollisionEnter", "block"), 1);
  EXPECT_EQ(Count("block", "CollisionEnter", "ball"), 1);

  // Deactivated while touching: the body is disabled and both sides get one Exit.
  ball.SetActive(false);
  EXPECT_FALSE(Rb(ball).box2dBody()->IsEnabled());
  Frame();
  EXPECT_EQ(Count("ball", "CollisionExit", "block"), 1);
  EXPECT_EQ(Count("block", "CollisionExit", "ball"), 1);
  const std::int64_t after = frame();
  Frame(3);
  EXPECT_EQ(CountFrom(after, "ball") + CountFrom(after, "block"), 0);

  ball.SetActive(true);
  EXPECT_TRUE(Rb(ball).box2dBody()->IsEnabled());
  Frame();
  EXPECT_EQ(Count("ball", "CollisionEnter", "block"), 2);

  // Inactive through a parent counts too, for a body component and an own static body.
  GameObject& parent = world().CreateObject("parent");
  GameObject& child = Block("child", {0, -0.8f});
  child.SetParent(&parent);
  Frame();
  ASSERT_NE(Col(child).ownBox2dBody(), nullptr);
  EXPECT_EQ(Count("child", "CollisionEnter", "ball"), 1);
  parent.SetActive(false);
  EXPECT_FALSE(Col(child).ownBox2dBody()->IsEnabled());
  ball.SetParent(&parent);
  EXPECT_FALSE(Rb(ball).box2dBody()->IsEnabled());
  Frame();
  EXPECT_EQ(Count("child", "CollisionExit", "ball"), 1);
}

// ---- handlers changing the scene -------------------------------------------------------

// A ball wedged between two blocks: both contacts begin in the same step, and the first
// handler to run changes the scene while the other events of that step still wait.
TEST_F(PhysicsTest, HandlersMayDestroyOrDeactivateWhileContactsWait) {
  enum class Act { DestroyRight, DestroyBallAndRight, DeactivateRight, CreateObject };
  const struct {
    const char* name;
    Act act;
  } cases[] = {
      {"destroy the right block", Act::DestroyRight},
      {"destroy the ball and the right block", Act::DestroyBallAndRight},
      {"deactivate the right block", Act::DeactivateRight},
      {"create an object", Act::CreateObject},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    GameObject& ball = Ball("ball", {0, 0});
    GameObject& left = Block("left", {-0.9f, 0});
    GameObject& right = Block("right", {0.9f, 0});
    bool done = false;
    const Recorder::Hook hook = [&](Recorder& self, std::string_view, const Collision2D&) {
      if (std::exchange(done, true)) return;
      World& w = self.world();
      switch (c.act) {
        case Act::DestroyRight:
          w.Destroy(right);
          break;
        case Act::DestroyBallAndRight:
          w.Destroy(ball);
          w.Destroy(right);
          break;
        case Act::DeactivateRight:
          right.SetActive(false);
          break;
        case Act::CreateObject: {
          GameObject& extra = w.CreateObject("extra");
          extra.localPosition = {10, 10, 0};
          extra.AddComponent<RigidBody2D>();
          extra.AddComponent<Collider2D>();
          break;
        }
      }
    };
    for (GameObject* o : {&ball, &left, &right}) o->GetComponent<Recorder>()->hook = hook;

    Frame();
    ASSERT_TRUE(done);
    // Every Enter of the step reaches both sides: destruction waits for the frame's end.
    EXPECT_EQ(Count("ball", "CollisionEnter", "left"), 1);
    EXPECT_EQ(Count("ball", "CollisionEnter", "right"), 1);
    EXPECT_EQ(Count("left", "CollisionEnter", "ball"), 1);
    EXPECT_EQ(Count("right", "CollisionEnter", "ball"), 1);

    const std::int64_t next = frame();
    Frame(3);
    switch (c.act) {
      case Act::DestroyRight:
        // The ball hears the flushed block's Exit once, with no object to point at.
        EXPECT_EQ(Count("ball", "CollisionExit", "-"), 1);
        EXPECT_EQ(First("ball", "CollisionExit")->otherCollider, nullptr);
        EXPECT_EQ(Count("ball", "CollisionStay", "left"), 3);
        EXPECT_EQ(Count("left", "CollisionExit"), 0);
        break;
      case Act::DestroyBallAndRight:
        EXPECT_EQ(Count("left", "CollisionExit", "-"), 1);
        EXPECT_EQ(CountFrom(next, "left"), 1);
        break;
      case Act::DeactivateRight: {
        // The Exit comes in the same dispatch, after the Enters, to both sides.
        EXPECT_EQ(Count("ball", "CollisionExit", "right"), 1);
        EXPECT_EQ(Count("right", "CollisionExit", "ball"), 1);
        EXPECT_LT(First("ball", "CollisionExit")->frame, next);
        const auto seq = Sequence("ball");
        ASSERT_GE(seq.size(), 3u);
        EXPECT_EQ(seq[2], "CollisionExit:right");
        EXPECT_EQ(CountFrom(next, "right"), 0);
        break;
      }
      case Act::CreateObject:
        EXPECT_EQ(physics().bodyCount(), 4u);
        EXPECT_EQ(Count("ball", "CollisionStay"), 6);
        break;
    }
    // Flushed objects got nothing after their frame (a delivery would also be a
    // use-after-free under the sanitizers).
    if (c.act == Act::DestroyRight || c.act == Act::DestroyBallAndRight) {
      EXPECT_EQ(CountFrom(next, "right"), 0);
    }
    if (c.act == Act::DestroyBallAndRight) {
      EXPECT_EQ(CountFrom(next, "ball"), 0);
    }
  }
}

// A handler that ends a contact (by deactivating its other block) during a dispatch of
// Stays: that contact's Stay, still waiting in the same batch, is not delivered; its Exit is.
TEST_F(PhysicsTest, AStayForAContactEndedEarlierInTheSameBatchIsNotDelivered) {
  GameObject& ball = Ball("ball", {0, 0});
  GameObject& left = Block("left", {-0.9f, 0});
  GameObject& right = Block("right", {0.9f, 0});
  Frame();
  ASSERT_EQ(Count("ball", "CollisionEnter"), 2);
  GameObject* ended = nullptr;
  const Recorder::Hook hook = [&](Recorder& self, std::string_view what, const Collision2D& c) {
    if (ended || what != "CollisionStay") return;
    const GameObject* block = &self.gameObject() == &ball ? c.gameObject : &self.gameObject();
    ended = block == &left ? &right : &left;
    ended->SetActive(false);
  };
  for (GameObject* o : {&ball, &left, &right}) o->GetComponent<Recorder>()->hook = hook;
  const std::int64_t second = frame();
  hits_.clear();
  Frame();
  ASSERT_NE(ended, nullptr);
  const std::string other = ended == &left ? "right" : "left";
  EXPECT_EQ(Count("ball", "CollisionStay", ended->name), 0);
  EXPECT_EQ(Count(ended->name, "CollisionStay"), 0);
  EXPECT_EQ(Count("ball", "CollisionStay", other), 1);
  EXPECT_EQ(Count("ball", "CollisionExit", ended->name), 1);
  EXPECT_EQ(CountFrom(second, ended->name), 1) << "only its Exit";
}

// The other way round: the first Stay's handler ends its own contact, so the other
// contact's Stay, waiting later in the same batch, is of a contact still touching: it is
// delivered, to both sides, though a touch of the batch has ended before it.
TEST_F(PhysicsTest, AStayOfAContactStillTouchingIsDeliveredAfterAnotherEnded) {
  GameObject& ball = Ball("ball", {0, 0});
  GameObject& left = Block("left", {-0.9f, 0});
  GameObject& right = Block("right", {0.9f, 0});
  Frame();
  ASSERT_EQ(Count("ball", "CollisionEnter"), 2);
  GameObject* ended = nullptr;
  const Recorder::Hook hook = [&](Recorder& self, std::string_view what, const Collision2D& c) {
    if (ended || what != "CollisionStay") return;
    GameObject* block = &self.gameObject() == &ball ? c.gameObject : &self.gameObject();
    ended = block;
    block->SetActive(false);
  };
  for (GameObject* o : {&ball, &left, &right}) o->GetComponent<Recorder>()->hook = hook;
  hits_.clear();
  Frame();
  ASSERT_NE(ended, nullptr);
  const std::string other = ended == &left ? "right" : "left";
  EXPECT_EQ(Count("ball", "CollisionStay", other), 1);
  EXPECT_EQ(Count(other, "CollisionStay", "ball"), 1);
  EXPECT_EQ(Count("ball", "CollisionExit", ended->name), 1);
  EXPECT_EQ(Count("ball", "CollisionExit", other), 0);
}

TEST_F(PhysicsTest, DestroyedBothSidesBeforeTheExitIsDeliveredGetNothing) {
  GameObject& ball = Ball("ball", {0, 0});
  GameObject& block = Block("block", {0, 0.8f});
  Frame();
  ASSERT_EQ(Count("ball", "CollisionEnter"), 1);
  world().Destroy(ball);
  world().Destroy(block);
  Frame();  // still present for this frame's step: a Stay each, then flushed
  EXPECT_EQ(Count("ball", "CollisionStay"), 1);
  EXPECT_EQ(Count("block", "CollisionStay"), 1);
  const std::int64_t next = frame();
  Frame(2);
  EXPECT_EQ(CountFrom(next, "ball") + CountFrom(next, "block"), 0);
  EXPECT_EQ(physics().bodyCount(), 0u);
}

// ---- transforms and motion -------------------------------------------------------------

TEST_F(PhysicsTest, TransformMovedByTheGameReachesTheBodyKeepingVelocity) {
  GameObject& ball = Ball("ball", {0, 0});
  Rb(ball).angularDamping = 0;
  Frame();
  Rb(ball).SetVelocity({6, 0});
  EXPECT_EQ(Rb(ball).velocity(), (Vec2{6, 0}));
  ball.localPosition = {10, 4, 3};
  Frame();
  const b2Vec2 p = Rb(ball).box2dBody()->GetPosition();
  EXPECT_NEAR(p.x, 10 + 6 * kDt, 1e-4f);
  EXPECT_NEAR(p.y, 4, 1e-5f);
  EXPECT_NEAR(Rb(ball).velocity().x, 6, 1e-5f);
  // ... and the body's motion came back to the transform, z left alone.
  EXPECT_NEAR(ball.localPosition.x, 10 + 6 * kDt, 1e-4f);
  EXPECT_EQ(ball.localPosition.z, 3);

  // Rotation comes back in degrees; a rotation set by the game goes to the body.
  Rb(ball).box2dBody()->SetAngularVelocity(std::numbers::pi_v<float>);
  Frame();
  EXPECT_NEAR(ball.rotation(), 180.0f * kDt, 1e-3f);
  Rb(ball).box2dBody()->SetAngularVelocity(0);
  ball.localRotation = 90;
  Frame();
  EXPECT_NEAR(Rb(ball).box2dBody()->GetAngle(), std::numbers::pi_v<float> / 2, 1e-5f);
  EXPECT_EQ(ball.localRotation, 90);  // unchanged body angle leaves the transform as set
}

TEST_F(PhysicsTest, ParentsMoveTheirChildrensBodies) {
  GameObject& parent = world().CreateObject("parent");
  GameObject& child = Ball("child", {1, 0}, BodyType::Kinematic);
  child.SetParent(&parent, false);
  GameObject& wall = Block("wall", {0, 0});
  wall.SetParent(&parent, false);
  Frame();
  parent.localPosition = {5, 5, 0};
  Frame();
  EXPECT_NEAR(Rb(child).box2dBody()->GetPosition().x, 6, 1e-5f);
  EXPECT_NEAR(Rb(child).box2dBody()->GetPosition().y, 5, 1e-5f);
  EXPECT_NEAR(Col(wall).ownBox2dBody()->GetPosition().x, 5, 1e-5f);

  // Re-parented without keeping the world position: the body jumps with it.
  GameObject& other = world().CreateObject("other");
  other.localPosition = {-3, 0, 0};
  child.SetParent(&other, false);
  Frame();
  EXPECT_NEAR(Rb(child).box2dBody()->GetPosition().x, -2, 1e-5f);
  EXPECT_NEAR(Rb(child).box2dBody()->GetPosition().y, 0, 1e-5f);

  // A moving child body is written back through its parent's transform.
  other.localScale = {2, 2, 1};
  Frame();
  Rb(child).SetVelocity({3, 0});
  Frame();
  EXPECT_NEAR(child.position().x, Rb(child).box2dBody()->GetPosition().x, 1e-4f);
  EXPECT_NEAR(child.localPosition.x, (Rb(child).box2dBody()->GetPosition().x + 3) / 2, 1e-4f);
}

TEST_F(PhysicsTest, ForceActsForOneStepThenClears) {
  GameObject& ball = Ball("ball", {0, 0});
  Frame();
  const float mass = Rb(ball).box2dBody()->GetMass();
  ASSERT_GT(mass, 0);
  Rb(ball).AddForce({mass * 30, 0});
  Rb(ball).AddForce({mass * 30, 0});  // forces add up
  Frame();
  EXPECT_NEAR(Rb(ball).velocity().x, 1, 1e-5f);  // (60 * m / m) * 1/60
  Frame(3);
  EXPECT_NEAR(Rb(ball).velocity().x, 1, 1e-5f);

  // A force added before the body exists acts at its first step.
  GameObject& late = Ball("late", {10, 0});
  Rb(late).AddForce({0, 60});
  Frame();
  EXPECT_NEAR(Rb(late).velocity().y, 60 * kDt / Rb(late).box2dBody()->GetMass(), 1e-4f);
  // A force on an inactive body is dropped, not saved for later.
  late.SetActive(false);
  Rb(late).AddForce({0, 600});
  Frame();
  late.SetActive(true);
  const float vy = Rb(late).velocity().y;
  Frame();
  EXPECT_NEAR(Rb(late).velocity().y, vy, 1e-5f);
}

TEST_F(PhysicsTest, GravityAndBodySettingsReachBox2d) {
  const struct { float gravityScale, linearDamping; } cases[] = {{1, 0}, {0, 0}, {2.5f, 0}, {1, 2}, {-1, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "gravityScale " << c.gravityScale << " damping " << c.linearDamping);
    Reset();
    physics().gravity = {0, -10};
    GameObject& ball = Ball("ball", {0, 0});
    Rb(ball).gravityScale = c.gravityScale;
    Rb(ball).linearDamping = c.linearDamping;
    Frame();
    EXPECT_EQ(physics().box2d().GetGravity(), b2Vec2(0, -10));
    const float expected = (-10 * c.gravityScale * kDt) / (1 + kDt * c.linearDamping);
    EXPECT_NEAR(Rb(ball).velocity().y, expected, 1e-5f);
  }

  // Flags set before the body exists and changed later both arrive.
  Reset();
  GameObject& ball = Ball("ball", {0, 0});
  Rb(ball).fixedRotation = true;
  Rb(ball).bullet = true;
  Rb(ball).angularDamping = 0.25f;
  Frame();
  b2Body& body = *Rb(ball).box2dBody();
  EXPECT_TRUE(body.IsFixedRotation());
  EXPECT_TRUE(body.IsBullet());
  EXPECT_EQ(body.GetAngularDamping(), 0.25f);
  Rb(ball).fixedRotation = false;
  Rb(ball).bullet = false;
  Rb(ball).bodyType = BodyType::Kinematic;
  Frame();
  EXPECT_FALSE(body.IsFixedRotation());
  EXPECT_FALSE(body.IsBullet());
  EXPECT_EQ(body.GetType(), b2_kinematicBody);
}

// ---- shapes ----------------------------------------------------------------------------

void ExpectBox(const b2Fixture& f, Vec2 half, Vec2 center) {
  ASSERT_EQ(f.GetType(), b2Shape::e_polygon);
  const auto& box = static_cast<const b2PolygonShape&>(*f.GetShape());
  ASSERT_EQ(box.m_count, 4);
  float maxX = -1e9f, maxY = -1e9f;
  for (int i = 0; i < box.m_count; ++i) {
    maxX = std::max(maxX, box.m_vertices[i].x);
    maxY = std::max(maxY, box.m_vertices[i].y);
  }
  EXPECT_NEAR(box.m_centroid.x, center.x, 1e-5f);
  EXPECT_NEAR(box.m_centroid.y, center.y, 1e-5f);
  EXPECT_NEAR(maxX - center.x, half.x, 1e-5f);
  EXPECT_NEAR(maxY - center.y, half.y, 1e-5f);
}

TEST_F(PhysicsTest, CollidersFollowTheObjectsScaleAndOffset) {
  const struct {
    const char* name;
    Shape shape;
    float radius;
    Vec2 size, offset;
    Vec3 scale;
    float wantRadius;
    Vec2 wantHalf, wantCenter;
  } cases[] = {
      {"unit box", Shape::Box, 0, {1, 1}, {0, 0}, {1, 1, 1}, 0, {0.5f, 0.5f}, {0, 0}},
      {"scaled box with offset", Shape::Box, 0, {1, 2}, {0.5f, -1}, {2, 3, 1}, 0, {1, 3}, {1, -3}},
      {"mirrored box", Shape::Box, 0, {2, 1}, {1, 0}, {-1, 1, 1}, 0, {1, 0.5f}, {-1, 0}},
      {"circle takes the larger scale", Shape::Circle, 0.5f, {}, {0, 1}, {2, 1, 1}, 1, {}, {0, 1}},
      {"circle scaled to nothing still has a shape", Shape::Circle, 0.5f, {}, {}, {0, 0, 1}, 0.001f, {}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    GameObject& o = world().CreateObject("o");
    o.localScale = c.scale;
    Collider2D& col = o.AddComponent<Collider2D>();
    col.shape = c.shape;
    col.radius = c.radius;
    col.size = c.size;
    col.offset = c.offset;
    Frame();
    ASSERT_NE(col.box2dFixture(), nullptr);
    if (c.shape == Shape::Circle) {
      ASSERT_EQ(col.box2dFixture()->GetType(), b2Shape::e_circle);
      const auto& circle = static_cast<const b2CircleShape&>(*col.box2dFixture()->GetShape());
      EXPECT_NEAR(circle.m_radius, c.wantRadius, 1e-6f);
      EXPECT_NEAR(circle.m_p.x, c.wantCenter.x, 1e-6f);
      EXPECT_NEAR(circle.m_p.y, c.wantCenter.y, 1e-6f);
    } else {
      ExpectBox(*col.box2dFixture(), c.wantHalf, c.wantCenter);
    }
  }
}

TEST_F(PhysicsTest, ReshapingATouchingColliderKeepsTheContact) {
  physics().gravity = {0, -10};
  GameObject& ball = Ball("ball", {0, 1.05f});
  GameObject& block = Block("block", {0, 0});
  Frame(20);
  ASSERT_EQ(Count("ball", "CollisionEnter"), 1);
  block.localScale = {3, 1, 1};
  Col(block).offset = {0.1f, 0};
  Frame();
  ExpectBox(*Col(block).box2dFixture(), {1.5f, 0.5f}, {0.3f, 0});
  Frame(2);
  EXPECT_EQ(Count("ball", "CollisionExit"), 0);
  EXPECT_EQ(Count("ball", "CollisionEnter"), 1);

  // Growing the block under the resting ball pushes it up rather than losing it.
  block.localScale = {3, 2, 1};
  Frame(30);
  EXPECT_GT(ball.position().y, 1.4f);
  EXPECT_EQ(Count("ball", "CollisionExit"), 0);

  // Turning into a sensor changes the kind of later contacts, not the one going on.
  Col(block).isTrigger = true;
  Frame();
  EXPECT_TRUE(Col(block).box2dFixture()->IsSensor());
  EXPECT_EQ(Count("ball", "CollisionExit"), 0);
  // Another shape needs another fixture: the contact ends and begins again.
  Col(ball).shape = Shape::Box;
  Frame(2);
  EXPECT_EQ(Count("ball", "CollisionExit", "block"), 1);
  EXPECT_EQ(Count("ball", "TriggerEnter", "block"), 1);
}

// ---- parked bodies -----------------------------------------------------------------------

// A parkable body that rests untouched (made at rest, or asleep) loses its Box2D body;
// whatever then reaches it, or whatever the game does to it, gives the same contacts in the
// same order and frames as a body that was never parked (a static block sliding onto a
// sleeping body meets it in neither), and it ends where that one ends.
TEST_F(PhysicsTest, AParkedBodyMeetsEverythingAsASleepingOneWould) {
  struct Case {
    const char* name;
    std::function<void(GameObject& tail)> approach;
    std::function<void()> prepare = {};  // with the tail, before it rests
  };
  const Case cases[] = {
      {"a ball rolls into it",
       [this](GameObject&) {
         Rb(Ball("mover", {3, 0})).SetVelocity({-4, 0});
       }},
      {"a trigger passes over it",
       [this](GameObject&) {
         GameObject& m = Ball("mover", {3, 0});
         Col(m).isTrigger = true;
         Rb(m).SetVelocity({-4, 0});
       }},
      {"a block appears on it, then a ball comes",
       [this](GameObject&) {
         Block("wall", {0.8f, 0});
         Rb(Ball("mover", {0, 4})).SetVelocity({0, -4});
       }},
      {"a block slides onto it",
       [this](GameObject&) {
         Block("wall", {4, 0}).SetPosition({0.9f, 0, 0});
       }},
      {"the game moves it onto a block",
       [this](GameObject& tail) {
         Block("wall", {3, 0});
         tail.SetPosition({2.8f, 0, 0});
       }},
      {"it is pushed into a block",
       [this](GameObject& tail) {
         Block("wall", {2, 0});
         Rb(tail).AddForce({400, 0});
       }},
      {"its velocity is set",
       [this](GameObject& tail) {
         Block("wall", {2, 0});
         Rb(tail).SetVelocity({3, 0});
       }},
      {"a resting ball is sent into it",
       [this](GameObject&) {
         Rb(*world().Find("mover")).SetVelocity({-4, 0});
       },
       [this] {
         Ball("mover", {2.2f, 0});
       }},
      {"its collider grows into a ball",
       [this](GameObject& tail) {
         Ball("resting", {1.6f, 0}, BodyType::Kinematic);
         Col(tail).radius = 1.2f;
       }},
  };
  struct Run {
    std::vector<std::string> events;
    Vec3 end;
  };
  // The tail rests `wait` frames first: parked after one (made at rest), still awake after
  // ten, asleep after sixty.
  const auto run = [&](const Case& c, int wait, bool parkable) {
    Reset();
    GameObject& tail = Ball("tail", {0, 0});
    Rb(tail).SetParkable(parkable);
    if (c.prepare) c.prepare();
    Frame(wait);
    EXPECT_EQ(Rb(tail).parked(), parkable);
    if (parkable) {
      EXPECT_EQ(Rb(tail).box2dBody(), nullptr);
    }
    c.approach(tail);
    Frame(90);
    Run r;
    // The same events in the same order and frames.
    for (const Hit& h : hits_)
      r.events.push_back(h.who + " " + h.what + " " + h.other + " @" + std::to_string(h.frame));
    r.end = tail.position();
    return r;
  };
  for (const Case& c : cases)
    for (const int wait : {1, 10, 60}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", after " << wait << " frames");
      const Run kept = run(c, wait, false), parked = run(c, wait, true);
      EXPECT_FALSE(kept.events.empty() && std::string(c.name).find("slides") == std::string::npos);
      EXPECT_EQ(parked.events, kept.events);
      EXPECT_NEAR(parked.end.x, kept.end.x, 1e-5f);
      EXPECT_NEAR(parked.end.y, kept.end.y, 1e-5f);
    }
}

// Only a body that its first step left lying still is parked at rest; one that moves, is
// pushed or falls stays. Gravity switched on later brings back a body parked before it
// slept (it falls as a body that never left would), not one that would be asleep by then.
// Each ends where a body that was never parkable ends.
TEST_F(PhysicsTest, OnlyABodyLyingStillIsParkedAtRestAndGravityBringsItBack) {
  const struct {
    const char* name;
    std::function<void(PhysicsTest&, GameObject& tail)> start;
    int gravityAt;  // the frame gravity comes on at (0: from the start, -1: never)
    bool parked;    // after its first frame
  } cases[] = {
      {"made moving",
       [](PhysicsTest& t, GameObject& tail) {
         t.Rb(tail).SetVelocity({1, 0});
       },
       -1, false},
      {"pushed",
       [](PhysicsTest& t, GameObject& tail) {
         t.Rb(tail).AddForce({30, 0});
       },
       -1, false},
      {"falling", [](PhysicsTest&, GameObject&) {}, 0, false},
      {"lying still, then gravity before it sleeps", [](PhysicsTest&, GameObject&) {}, 10, true},
      {"lying still, then gravity once it sleeps", [](PhysicsTest&, GameObject&) {}, 60, true},
  };
  const auto run = [&](const auto& c, bool parkable, bool& parkedAfterOne) {
    Reset();
    if (c.gravityAt == 0) physics().gravity = {0, -10};
    GameObject& tail = Ball("tail", {0, 0});
    Rb(tail).SetParkable(parkable);
    c.start(*this, tail);
    for (int f = 1; f <= 90; ++f) {
      if (f == c.gravityAt) physics().gravity = {0, -10};
      Frame();
      if (f == 1) parkedAfterOne = Rb(tail).parked();
    }
    return tail.position();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool keptParked = false, parked = false;
    const Vec3 kept = run(c, false, keptParked), end = run(c, true, parked);
    EXPECT_FALSE(keptParked);
    EXPECT_EQ(parked, c.parked);
    EXPECT_NEAR(end.x, kept.x, 1e-5f);
    EXPECT_NEAR(end.y, kept.y, 1e-5f);
  }
}

// A parkable body made at rest is parked at once when nothing that may meet it is near
// (Box2D would pair nothing with it), else it is made and stays while it has a contact.
// Whatever is made beside it, in the same frame or later, meets it as it would meet a
// body that was never parkable, in the same frames.
TEST_F(PhysicsTest, AParkableBodyMadeAtRestIsParkedAtOnceOnlyWithNothingNear) {
  const struct {
    const char* name;
    std::function<void()> before, after;  // made before the tail, then a frame later
    bool parked;                          // the tail, after its first frame
  } cases[] = {
      {"nothing near", {}, {}, true},
      {"a block near, not touching",
       [this] {
         Block("block", {1.05f, 0});
       },
       {},
       false},
      {"a block touching",
       [this] {
         Block("block", {0.9f, 0});
       },
       {},
       false},
      {"a block near on a layer it never meets",
       [this] {
         physics().SetLayerCollision(0, 5, false);
         Block("block", {1.05f, 0}).layer = 5;
       },
       {},
       true},
      {"another one made on it in the same frame",
       [this] {
         Rb(Ball("other", {0.8f, 0})).SetParkable(true);
       },
       {},
       false},
      {"another one made on it a frame later",
       {},
       [this] {
         Rb(Ball("other", {0.8f, 0})).SetParkable(true);
       },
       true},
      {"another one made on it a frame later, on a layer it never meets",
       {},
       [this] {
         physics().SetLayerCollision(0, 5, false);
         GameObject& other = Ball("other", {0.8f, 0});
         other.layer = 5;
         Rb(other).SetParkable(true);
       },
       true},
  };
  const auto run = [&](const auto& c, bool parkable, bool& parkedAfterOne) {
    Reset();
    if (c.before) c.before();
    GameObject& tail = Ball("tail", {0, 0});
    Rb(tail).SetParkable(parkable);
    Frame();
    parkedAfterOne = Rb(tail).parked();
    if (c.after) c.after();
    Frame(60);
    std::vector<std::string> events;
    for (const Hit& h : hits_) events.push_back(h.who + " " + h.what + " " + h.other + " @" + std::to_string(h.frame));
    return events;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool keptParked = false, parked = false;
    const auto kept = run(c, false, keptParked);
    const auto events = run(c, true, parked);
    EXPECT_EQ(parked, c.parked);
    EXPECT_EQ(events, kept);
  }
}

// Parked bodies sit in no list the step walks, and come back when made unparkable.
TEST_F(PhysicsTest, ParkedBodiesLeaveBox2dAndComeBackWhenNoLongerParkable) {
  std::vector<GameObject*> tail;
  for (int i = 0; i < 50; ++i) {
    tail.push_back(&Ball("tail" + std::to_string(i), {static_cast<float>(i) * 3, 0}));
    Rb(*tail.back()).SetParkable(true);
  }
  GameObject& free = Ball("free", {0, -10});
  Frame(60);
  EXPECT_EQ(physics().bodyCount(), 1u) << "only the body that may not park is in Box2D";
  for (GameObject* t : tail) EXPECT_TRUE(Rb(*t).parked());
  EXPECT_FALSE(Rb(free).parked());

  Rb(*tail[7]).SetParkable(false);
  Frame();
  EXPECT_FALSE(Rb(*tail[7]).parked());
  ASSERT_NE(Rb(*tail[7]).box2dBody(), nullptr);
  EXPECT_FALSE(Rb(*tail[7]).box2dBody()->IsAwake()) << "back as it was left: asleep";
  EXPECT_NE(Col(*tail[7]).box2dFixture(), nullptr);
  EXPECT_EQ(physics().bodyCount(), 2u);

  world().Destroy(*tail[3]);  // a parked body may go
  Frame();
  EXPECT_EQ(physics().bodyCount(), 2u);
}

}  // namespace
}  // namespace sc
