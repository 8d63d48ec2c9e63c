// The scene layer: deferred destruction, frame order, delayed calls and routines, scene
// loads, templates, activation, the clock and the finders. Headless, on the fixed clock.
#include "platform/core/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/io/prefs_store.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "world_fixture.h"

namespace sc {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kDt = 1.0f / 60.0f;

// What the test components did, in order.
struct Log {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
};

// A component that writes every routine it receives to a log and runs optional hooks.
class Probe : public ComponentOf<Probe> {
 public:
  Probe() = default;
  Probe(Log* log, std::string id) : id(std::move(id)), log_(log) {}

  std::string id;
  int value = 0;
  std::function<void(Probe&)> onStart, onUpdate, onDestroy, onNotify;

  void Awake() override { Note("Awake"); }
  void Start() override {
    Note("Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void OnDestroy() override {
    Note("Destroy");
    if (onDestroy) onDestroy(*this);
  }
  void OnApplicationFocus(bool focused) override {
    Note(focused ? "Focus" : "Blur");
    if (onNotify) onNotify(*this);
  }
  void OnApplicationQuit() override {
    Note("Quit");
    if (onNotify) onNotify(*this);
  }
  void OnActiveChanged(bool active) override { Note(active ? "Active" : "Inactive"); }
  void OnTriggerEnter2D(const Collision2D&) override { Note("Trigger"); }

  void Ping() { Note("Ping"); }
  void Pong() { Note("Pong"); }
  std::span<const NamedOp> Operations() const override {
    static constexpr NamedOp kOps[] = {Op<&Probe::Ping>("Ping"), Op<&Probe::Pong>("Pong")};
    return kOps;
  }

  void Note(const std::string& what) const {
    if (log_) log_->Add(id + "." + what);
  }

 private:
  Log* log_ = nullptr;
};

// A routine that logs "<id>.0" at once and "<id>.<k>@<frame>" after its k-th wait.
struct Wait {
  WaitKind kind;
  float seconds = 0;
};
Routine Steps(Log* log, const Time* time, std::string id, std::vector<Wait> waits) {
  log->Add(id + ".0");
  for (std::size_t k = 0; k < waits.size(); ++k) {
    switch (waits[k].kind) {
      case WaitKind::Seconds:
        co_await WaitForSeconds{waits[k].seconds};
        break;
      case WaitKind::NextFrame:
        co_await NextFrame{};
        break;
      case WaitKind::EndOfFrame:
        co_await EndOfFrame{};
        break;
      case WaitKind::None:
        break;
    }
    log->Add(id + "." + std::to_string(k + 1) + "@" + std::to_string(time->frameCount));
  }
}

// Sets a flag when the routine's frame is destroyed, resumed or not.
struct FrameGuard {
  bool* destroyed;
  ~FrameGuard() { *destroyed = true; }
};
Routine Guarded(bool* destroyed, Log* log, std::string id, float seconds) {
  FrameGuard guard{destroyed};
  co_await WaitForSeconds{seconds};
  log->Add(id + ".resumed");
}

class WorldTest : public testing::WorldFixture {
 protected:
  WorldTest() { MakeWorld(); }
  ~WorldTest() override { world_.reset(); }  // before the log its last OnDestroy writes to

  GameObject& Object(const std::string& name, GameObject* parent = nullptr) {
    return world_->CreateObject(name, parent);
  }
  Probe& AddProbe(GameObject& o, std::string id) { return o.AddComponent<Probe>(&log_, std::move(id)); }
  // An object with one probe that has the object's name as its id.
  Probe& ProbeObject(const std::string& name, GameObject* parent = nullptr) {
    return AddProbe(Object(name, parent), name);
  }
  Routine StepsRoutine(std::string id, std::vector<Wait> waits) {
    return Steps(&log_, &world_->time(), std::move(id), std::move(waits));
  }
  std::vector<std::string> Take() { return std::exchange(log_.lines, {}); }
  std::vector<std::string> Names(const GameObject& parent) {
    std::vector<std::string> out;
    for (const GameObject* c : parent.children()) out.push_back(c->name);
    return out;
  }
  static std::ptrdiff_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == line) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }

  Log log_;  // outlives the world: OnDestroy of the last scene still writes here
};

// ---- deferred destruction ---------------------------------------------------------------

TEST_F(WorldTest, DestroyedObjectStaysWholeUntilTheEndOfTheFrame) {
  GameObject& parent = Object("parent");
  Probe& killer = ProbeObject("killer");
  ProbeObject("c1", &parent);
  Probe& c2 = ProbeObject("c2", &parent);
  ProbeObject("c3", &parent);
  Frame();
  Take();

  Ref<GameObject> ref(c2.gameObject());
  Ref<Probe> probeRef(c2);
  bool checked = false;
  killer.onUpdate = [&](Probe&) {
    GameObject& victim = c2.gameObject();
    world().Destroy(victim);
    // The handler still reads what it has just destroyed.
    EXPECT_TRUE(victim.destroyPending());
    EXPECT_EQ(victim.name, "c2");
    EXPECT_EQ(victim.GetComponent<Probe>(), &c2);
    EXPECT_EQ(victim.parent(), &parent);
    EXPECT_THAT(Names(parent), ElementsAre("c1", "c2", "c3"));
    EXPECT_TRUE(ref);
    EXPECT_TRUE(probeRef);
    EXPECT_EQ(world().Find("c2"), &victim);
    checked = true;
    killer.onUpdate = nullptr;
  };
  Frame();
  EXPECT_TRUE(checked);
  // Later in the same frame it still got its Update; OnDestroy came at the flush.
  EXPECT_THAT(Take(), ElementsAre("killer.Update", "c1.Update", "c2.Update", "c3.Update", "c2.Destroy"));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_THAT(Names(parent), ElementsAre("c1", "c3"));
  EXPECT_EQ(world().Find("c2"), nullptr);
}

TEST_F(WorldTest, ChildrenGoWithTheirParentAndTakeTheirWorkWithThem) {
  Probe& root = ProbeObject("root");
  Probe& child = ProbeObject("child", &root.gameObject());
  Probe& grandchild = ProbeObject("grandchild", &child.gameObject());
  Probe& other = ProbeObject("other");
  Frame();

  bool childFrameGone = false, grandchildFrameGone = false, otherFrameGone = false;
  child.StartCoroutine(Guarded(&childFrameGone, &log_, "child.routine", 1.0f));
  grandchild.StartCoroutine(Guarded(&grandchildFrameGone, &log_, "grandchild.routine", 1.0f));
  other.StartCoroutine(Guarded(&otherFrameGone, &log_, "other.routine", 1.0f));
  child.Invoke("Ping", 0.5f);
  grandchild.Invoke("Pong", 0.5f);
  other.Invoke("Ping", 0.5f);
  ASSERT_EQ(world().runningRoutines(), 3u);
  ASSERT_EQ(world().pendingDelayedCalls(), 3u);
  const std::size_t before = world().objectCount();

  Ref<GameObject> childRef(child.gameObject()), grandchildRef(grandchild.gameObject());
  world().Destroy(root.gameObject());
  Take();
  Frame();
  EXPECT_THAT(Take(), ElementsAre("root.Update", "child.Update", "grandchild.Update", "other.Update", "root.Destroy",
                                  "child.Destroy", "grandchild.Destroy"));
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(grandchildRef);
  EXPECT_EQ(world().objectCount(), before - 3);

  // The routines of the flushed objects are gone, frames and all; the other one stays.
  EXPECT_EQ(world().runningRoutines(), 1u);
  EXPECT_TRUE(childFrameGone);
  EXPECT_TRUE(grandchildFrameGone);
  EXPECT_FALSE(otherFrameGone);
  EXPECT_EQ(world().pendingDelayedCalls(), 1u);

  Frame(70);
  std::vector<std::string> rest;
  for (const auto& line : Take())
    if (line != "other.Update") rest.push_back(line);
  EXPECT_THAT(rest, ElementsAre("other.Ping", "other.routine.resumed"));
  EXPECT_TRUE(otherFrameGone);
  EXPECT_EQ(world().runningRoutines(), 0u);
  EXPECT_EQ(world().pendingDelayedCalls(), 0u);
}

// The objects left keep their creation order, whichever ones go: the first, the last,
// neighbours, and a parent whose children were made far from it.
TEST_F(WorldTest, ObjectsLeftKeepTheirOrderWhicheverGo) {
  std::vector<GameObject*> made;
  for (int i = 0; i < 10; ++i) made.push_back(&Object(std::to_string(i)));
  Object("child of 4", made[4]);
  for (int i : {0, 4, 5, 9}) world().Destroy(*made[static_cast<std::size_t>(i)]);
  Object("new");
  Frame();
  std::vector<std::string> names;
  for (const auto& o : world().objects()) names.push_back(o->name);
  EXPECT_THAT(names, ElementsAre("1", "2", "3", "6", "7", "8", "new"));
  EXPECT_EQ(world().Find("child of 4"), nullptr);
}

TEST_F(WorldTest, DestroyTwiceDestroysOnceAndOnDestroyMayDestroyMore) {
  Probe& a = ProbeObject("a");
  Probe& b = ProbeObject("b");
  Probe& c = ProbeObject("c");
  a.onDestroy = [&](Probe&) { world().Destroy(b.gameObject()); };
  b.onDestroy = [&](Probe&) {
    world().Destroy(a.gameObject());  // already going: nothing more
    EXPECT_EQ(world().Find("a"), nullptr);
  };
  Frame();
  Take();
  world().Destroy(a.gameObject());
  world().Destroy(a.gameObject());
  Frame();
  EXPECT_THAT(Take(), ElementsAre("a.Update", "b.Update", "c.Update", "a.Destroy", "b.Destroy"));
  EXPECT_EQ(world().objectCount(), 1u);
  EXPECT_EQ(world().Find("c"), &c.gameObject());
}

// An object made in an OnDestroy could hang under a parent going in the same flush, or
// outlive its scene: every way of making one throws, naming it, at a frame's flush and at
// a scene load alike, and nothing is made.
TEST_F(WorldTest, OnDestroyMustNotCreateObjects) {
  struct Made {
    GameObject* copied = nullptr;    // a template
    GameObject* recycled = nullptr;  // a template whose copies are recycled
    Vec3 at{1, 2, 0};                // where the placed copy goes
  } made;
  const struct {
    const char* name;
    std::function<void(World&, GameObject& dying)> create;
    std::string created;  // the name the error gives
  } cases[] = {
      {"object", [](World& w, GameObject&) { w.CreateObject("ember"); }, "ember"},
      {"child of the dying object", [](World& w, GameObject& dying) { w.CreateObject("ember", &dying); }, "ember"},
      {"template", [](World& w, GameObject&) { w.CreateTemplate("mould"); }, "mould"},
      {"copy", [&](World& w, GameObject&) { w.Instantiate(*made.copied); }, "spark"},
      {"placed copy", [&](World& w, GameObject&) { w.Instantiate(*made.copied, made.at, 90); }, "spark"},
      {"recycled copy", [&](World& w, GameObject&) { w.Instantiate(*made.recycled); }, "crumb"},
  };
  const auto expectRefused = [](const std::function<void()>& flush, const std::string& error) {
    try {
      flush();
      ADD_FAILURE() << "created";
    } catch (const std::logic_error& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(error));
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A world per case: a refused creation leaves its flush unfinished.
    MakeWorld();
    made.copied = &world().CreateTemplate("spark");
    AddProbe(*made.copied, "spark");
    made.recycled = &world().CreateTemplate("crumb");
    world().RecycleCopiesOf(*made.recycled, 1);
    Probe& dying = ProbeObject("dying");
    dying.onDestroy = [&](Probe& p) { c.create(world(), p.gameObject()); };
    Frame();
    const std::size_t objects = world().objects().size();
    world().Destroy(dying.gameObject());
    expectRefused([&] { Frame(); }, "object '" + c.created + "' created in the OnDestroy of 'dying'");
    EXPECT_EQ(world().objects().size(), objects);
    EXPECT_NO_THROW(world().CreateObject("after"));  // refused only while OnDestroy runs
  }

  SCOPED_TRACE("scene load");
  MakeWorld();
  world().SetSceneBuilder(1, [&](World& w) {
    Probe& dying = AddProbe(w.CreateObject("dying"), "dying");
    dying.onDestroy = [](Probe& p) { p.world().CreateObject("ember"); };
  });
  world().LoadScene(1);
  expectRefused([&] { world().LoadScene(1); }, "object 'ember' created in the OnDestroy of 'dying'");
}

// A delayed destruction: the first request fixes the time; later delayed requests neither
// shorten nor extend it; a plain Destroy still goes at the end of its frame.
struct DelayedDestroyCase {
  const char* name;
  float first;
  int secondAtFrame;  // frames run between the two requests
  float second;       // 0: a plain Destroy
  int framesAlive;    // frames after the first request that end with the object still there
  friend void PrintTo(const DelayedDestroyCase& c, std::ostream* os) { *os << c.name; }
};

class DelayedDestroyTest : public WorldTest, public ::testing::WithParamInterface<DelayedDestroyCase> {};

TEST_P(DelayedDestroyTest, FirstRequestStands) {
  const DelayedDestroyCase& tc = GetParam();
  GameObject& o = Object("o");
  Ref<GameObject> ref(o);
  world().Destroy(o, tc.first);
  Frame(tc.secondAtFrame);
  world().Destroy(o, tc.second);
  int alive = tc.secondAtFrame;
  while (alive < 200) {
    Frame();
    if (!ref) break;
    ++alive;
  }
  EXPECT_EQ(alive, tc.framesAlive);
}

INSTANTIATE_TEST_SUITE_P(Delays, DelayedDestroyTest,
                         ::testing::Values(DelayedDestroyCase{"longer_second", 0.5f, 0, 1.0f, 29},
                                           DelayedDestroyCase{"shorter_second", 0.5f, 0, 0.1f, 29},
                                           DelayedDestroyCase{"shorter_second_later", 0.5f, 10, 0.05f, 29},
                                           DelayedDestroyCase{"longer_second_later", 0.5f, 10, 1.0f, 29},
                                           DelayedDestroyCase{"plain_destroy_wins", 0.5f, 10, 0.0f, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// Due exactly on a frame's time (0.0625 s frames add up exactly): it goes in that frame.
TEST_F(WorldTest, DelayedDestroyDueExactlyOnAFrameGoesInThatFrame) {
  Ref<GameObject> ref(Object("o"));
  world().Destroy(*ref, 0.5f);
  Frame(7, 0.0625f);
  EXPECT_TRUE(ref);
  Frame(1, 0.0625f);
  EXPECT_EQ(world().time().time, 0.5);
  EXPECT_FALSE(ref);
}

TEST_F(WorldTest, DelayedDestroyTakesChildrenAndCountsScaledTime) {
  GameObject& parent = Object("parent");
  Ref<GameObject> child(Object("child", &parent));
  world().time().timeScale = 0.5f;
  world().Destroy(parent, 0.1f);
  Frame(11);
  EXPECT_TRUE(child);
  Frame();
  EXPECT_FALSE(child);
}

// ---- frame order -------------------------------------------------------------------------

TEST_F(WorldTest, OneFrameRunsStartsPhysicsUpdatesDelayedEndOfFrameThenFlush) {
  GameObject& ao = Object("a");
  Probe& a = AddProbe(ao, "a");
  ao.AddComponent<RigidBody2D>();
  ao.AddComponent<Collider2D>().isTrigger = true;
  GameObject& bo = Object("b");
  Probe& b = AddProbe(bo, "b");
  bo.AddComponent<Collider2D>().isTrigger = true;
  a.onStart = [&](Probe& p) { p.StartCoroutine(StepsRoutine("r", {{WaitKind::Seconds, 0}, {WaitKind::EndOfFrame}})); };
  a.onUpdate = [&](Probe& p) {
    p.Invoke("Ping", 0);
    world().Destroy(b.gameObject());
    p.onUpdate = nullptr;
  };
  Take();
  Frame();
  const auto lines = Take();
  ASSERT_THAT(lines, ElementsAre("a.Start", "r.0", "b.Start", ::testing::_, ::testing::_, "a.Update", "b.Update",
                                 "r.1@0", "a.Ping", "r.2@0", "b.Destroy"));
  // Both sides of the contact heard of it during the physics step.
  EXPECT_NE(IndexOf(lines, "a.Trigger"), -1);
  EXPECT_NE(IndexOf(lines, "b.Trigger"), -1);
}

TEST_F(WorldTest, ObjectsCreatedDuringAFrameStartBeforeTheNextFramesPhysicsAndUpdates) {
  GameObject& bo = Object("b");
  AddProbe(bo, "b");
  bo.AddComponent<Collider2D>().isTrigger = true;
  Probe& a = ProbeObject("a");
  a.onUpdate = [&](Probe& p) {
    GameObject& n = Object("n");
    AddProbe(n, "n");
    n.AddComponent<RigidBody2D>();
    n.AddComponent<Collider2D>().isTrigger = true;
    p.onUpdate = nullptr;
  };
  Frame();
  EXPECT_THAT(Take(), ElementsAre("b.Awake", "a.Awake", "b.Start", "a.Start", "b.Update", "a.Update", "n.Awake"));
  Frame();
  const auto lines = Take();
  ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "n.Start");
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 1, lines.begin() + 3),
              ::testing::UnorderedElementsAre("n.Trigger", "b.Trigger"));
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 3, lines.end()),
              ElementsAre("b.Update", "a.Update", "n.Update"));
}

TEST_F(WorldTest, UpdatesFollowCreationOrderNotTheHierarchy) {
  GameObject& a = Object("a");
  AddProbe(a, "a");
  GameObject& b = Object("b");
  AddProbe(b, "b");
  GameObject& c = Object("c", &a);
  AddProbe(c, "c");
  b.SetParent(&c);
  AddProbe(a, "a2");  // a second component of the first object
  Frame();
  Take();
  Frame();
  EXPECT_THAT(Take(), ElementsAre("a.Update", "a2.Update", "b.Update", "c.Update"));
}

// An object hidden in the hierarchy (itself, a parent, a move under a hidden parent, or made
// there) leaves the frame's list, and runs again in its place once shown: a hidden panel's
// routines cost the frame nothing.
TEST_F(WorldTest, HiddenObjectsLeaveTheFrameAndComeBackInTheirPlace) {
  GameObject& panel = Object("panel");
  ProbeObject("a", &panel);
  ProbeObject("b");
  GameObject& c = ProbeObject("c").gameObject();
  GameObject& hidden = Object("hidden");
  hidden.SetActive(false);
  GameObject& t = world().CreateTemplate("t");
  AddProbe(t, "t");
  const auto updates = [&] {
    Frame();
    std::vector<std::string> out;
    for (const std::string& line : Take())
      if (line.ends_with(".Update")) out.push_back(line);
    return out;
  };
  updates();
  EXPECT_EQ(world().updatingObjects(), 3u);
  panel.SetActive(false);
  c.SetParent(&hidden);
  world().Instantiate(t, &hidden);
  EXPECT_THAT(updates(), ElementsAre("b.Update"));
  EXPECT_EQ(world().updatingObjects(), 1u);
  hidden.SetActive(true);
  panel.SetActive(true);
  EXPECT_THAT(updates(), ElementsAre("a.Update", "b.Update", "c.Update", "t.Update"));
}

TEST_F(WorldTest, ComponentAddedToARunningObjectStartsNextFrame) {
  Probe& a = ProbeObject("a");
  a.onUpdate = [&](Probe& p) {
    AddProbe(p.gameObject(), "late");
    p.onUpdate = nullptr;
  };
  Frame();
  EXPECT_THAT(Take(), ElementsAre("a.Awake", "a.Start", "a.Update", "late.Awake"));
  Frame();
  EXPECT_THAT(Take(), ElementsAre("late.Start", "a.Update", "late.Update"));
}

// Starts go in creation order: an object woken by a Start starts in the same pass when it
// comes later, in the next frame when it comes earlier; one created there starts at once.
TEST_F(WorldTest, StartsWokenDuringTheStartPassFollowCreationOrder) {
  Probe& early = ProbeObject("early");
  early.gameObject().SetActive(false);
  Probe& mid = ProbeObject("mid");
  Probe& late = ProbeObject("late");
  late.gameObject().SetActive(false);
  mid.onStart = [&](Probe&) {
    early.gameObject().SetActive(true);
    late.gameObject().SetActive(true);
    AddProbe(Object("made"), "made");
  };
  Take();
  Frame();
  EXPECT_THAT(Take(), ElementsAre("mid.Start", "early.Active", "late.Active", "made.Awake", "late.Start", "made.Start",
                                  "mid.Update", "late.Update", "made.Update"));
  Frame();
  EXPECT_THAT(Take(), ElementsAre("early.Start", "early.Update", "mid.Update", "late.Update", "made.Update"));
}

// A frame routine that sleeps and wakes: the frame visits only objects with one awake.
class Sleeper : public ComponentOf<Sleeper> {
 public:
  Sleeper() = default;
  Sleeper(Log* log, std::string id) : id(std::move(id)), log_(log) { EnableUpdate(false); }
  std::string id;
  std::function<void()> onUpdate;
  void Update() override {
    log_->Add(id + ".Update");
    if (onUpdate) onUpdate();
  }

 private:
  Log* log_ = nullptr;
};

TEST_F(WorldTest, AFrameRoutineWokenDuringThePassRunsInItOnlyWhenItComesLater) {
  Sleeper& a = Object("a").AddComponent<Sleeper>(&log_, "a");
  Probe& b = ProbeObject("b");
  Sleeper& c = Object("c").AddComponent<Sleeper>(&log_, "c");
  Frame();
  Take();
  EXPECT_EQ(world().updatingObjects(), 1u);  // b alone
  b.onUpdate = [&](Probe& p) {
    a.EnableUpdate(true);
    c.EnableUpdate(true);
    p.onUpdate = nullptr;
  };
  Frame();
  EXPECT_THAT(Take(), ElementsAre("b.Update", "c.Update"));
  // Asleep and awake again within one pass: visited once, in its place.
  c.onUpdate = [&] { c.onUpdate = nullptr; };
  a.onUpdate = [&] {
    c.EnableUpdate(false);
    c.EnableUpdate(true);
    a.EnableUpdate(false);
  };
  Frame();
  EXPECT_THAT(Take(), ElementsAre("a.Update", "b.Update", "c.Update"));
  c.EnableUpdate(false);
  Frame();
  EXPECT_THAT(Take(), ElementsAre("b.Update"));
  EXPECT_EQ(world().updatingObjects(), 1u);
  // Copies keep the template's sleep.
  GameObject& t = world().CreateTemplate("t");
  t.AddComponent<Sleeper>(&log_, "t");
  world().Instantiate(t);
  Frame();
  EXPECT_THAT(Take(), ElementsAre("b.Update"));
}

// Within one object the frame reaches only the components that want a routine, in their
// order, on a short object and a long one (past the 63 components marked one by one),
// including those woken or put to sleep by a sibling during the pass.
TEST_F(WorldTest, ComponentsWokenOrSleptBySiblingsRunInTheirPlace) {
  for (const int count : {6, 70}) {
    SCOPED_TRACE(count);
    GameObject& o = Object("o");
    std::vector<Sleeper*> parts;
    for (int i = 0; i < count; ++i) parts.push_back(&o.AddComponent<Sleeper>(&log_, std::to_string(i)));
    const int mid = count / 2, last = count - 1;
    parts[1]->EnableUpdate(true);
    parts[last]->EnableUpdate(true);
    Frame();
    EXPECT_THAT(Take(), ElementsAre("1.Update", std::to_string(last) + ".Update"));
    // 1 wakes a later sibling (it runs in this pass) and an earlier one (from the next).
    parts[1]->onUpdate = [&] {
      parts[mid]->EnableUpdate(true);
      parts[0]->EnableUpdate(true);
      parts[last]->EnableUpdate(false);
      parts[1]->onUpdate = nullptr;
    };
    Frame();
    EXPECT_THAT(Take(), ElementsAre("1.Update", std::to_string(mid) + ".Update"));
    Frame();
    EXPECT_THAT(Take(), ElementsAre("0.Update", "1.Update", std::to_string(mid) + ".Update"));
    world().Destroy(o);
    Frame();
    Take();
  }
}

TEST_F(WorldTest, AParticleBurstIsVisitedOnlyWhilePlaying) {
  GameObject& o = Object("burst");
  auto& burst = o.AddComponent<ParticleBurst>();
  burst.lifetime = 0.1f;
  Frame();
  EXPECT_EQ(world().updatingObjects(), 0u);
  burst.Play();
  EXPECT_EQ(burst.alive(), burst.count);
  Frame();
  EXPECT_EQ(world().updatingObjects(), 1u);
  Frame(6);  // 0.1 s at 1/60 s: the sixth frame ends it
  EXPECT_TRUE(burst.isStopped());
  EXPECT_EQ(world().updatingObjects(), 0u);
  burst.Play();
  Frame();
  EXPECT_GT(burst.alive(), 0);
  burst.Stop();
  Frame();
  EXPECT_EQ(world().updatingObjects(), 0u);
}

// ---- delayed calls -------------------------------------------------------------------------

struct InvokeRequest {
  int target;  // 0: a, 1: b
  const char* op;
  float delay;
};
struct InvokeOrderCase {
  const char* name;
  std::vector<InvokeRequest> requests;
  std::vector<std::string> expected;
  friend void PrintTo(const InvokeOrderCase& c, std::ostream* os) { *os << c.name; }
};

class InvokeOrderTest : public WorldTest, public ::testing::WithParamInterface<InvokeOrderCase> {};

TEST_P(InvokeOrderTest, RunInDueTimeThenRequestOrder) {
  Probe* targets[] = {&ProbeObject("a"), &ProbeObject("b")};
  Frame();
  for (const auto& r : GetParam().requests) targets[r.target]->Invoke(r.op, r.delay);
  Frame(90);
  std::vector<std::string> calls;
  for (const auto& line : Take())
    if (line.ends_with("Ping") || line.ends_with("Pong")) calls.push_back(line);
  EXPECT_EQ(calls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, InvokeOrderTest,
    ::testing::Values(InvokeOrderCase{"same_delay_across_targets",
                                      {{1, "Ping", 0.5f}, {0, "Pong", 0.5f}, {1, "Pong", 0.5f}, {0, "Ping", 0.5f}},
                                      {"b.Ping", "a.Pong", "b.Pong", "a.Ping"}},
                      InvokeOrderCase{"earlier_due_first",
                                      {{0, "Ping", 1.0f}, {1, "Ping", 0.25f}, {0, "Pong", 0.25f}, {1, "Pong", 0.0f}},
                                      {"b.Pong", "b.Ping", "a.Pong", "a.Ping"}},
                      InvokeOrderCase{"same_call_twice", {{0, "Ping", 0.1f}, {0, "Ping", 0.1f}}, {"a.Ping", "a.Ping"}},
                      InvokeOrderCase{
                          "negative_delay_runs_at_once", {{0, "Ping", 0.5f}, {1, "Ping", -3.0f}}, {"b.Ping", "a.Ping"}},
                      InvokeOrderCase{"unknown_name_ignored", {{0, "Nothing", 0.1f}, {1, "Ping", 0.1f}}, {"b.Ping"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, DelayedCallRunsOnTheFrameItFallsDueOnTheFixedClock) {
  Probe& a = ProbeObject("a");
  a.Invoke("Ping", 0.1f);  // before the first frame, at time 0
  a.onUpdate = [&](Probe& p) { p.Note("frame" + std::to_string(world().time().frameCount)); };
  Frame(7);
  std::vector<std::string> lines = Take();
  const auto ping = IndexOf(lines, "a.Ping");
  ASSERT_NE(ping, -1);
  // 0.1 s at 1/60 s a frame falls due in the sixth frame (frameCount 5).
  EXPECT_EQ(lines[static_cast<std::size_t>(ping) - 1], "a.frame5");
}

TEST_F(WorldTest, DelayedCallsOfDestroyedTargetsAreDropped) {
  Probe& a = ProbeObject("a");
  Probe& b = ProbeObject("b");
  Frame();
  a.Invoke("Ping", 0.0f);  // due this coming frame: still runs, b goes at the flush
  b.Invoke("Ping", 0.0f);
  b.Invoke("Pong", 0.25f);  // b is gone by then
  a.Invoke("Pong", 0.25f);
  world().Destroy(b.gameObject());
  Frame(30);
  std::vector<std::string> calls;
  for (const auto& line : Take())
    if (line.ends_with("Ping") || line.ends_with("Pong")) calls.push_back(line);
  EXPECT_THAT(calls, ElementsAre("a.Ping", "b.Ping", "a.Pong"));
  EXPECT_EQ(world().pendingDelayedCalls(), 0u);
}

// ---- routines ------------------------------------------------------------------------------

TEST_F(WorldTest, RoutineWaits) {
  Probe& a = ProbeObject("a");
  a.onUpdate = [&](Probe& p) {
    p.StartCoroutine(StepsRoutine("r", {{WaitKind::NextFrame},
                                        {WaitKind::EndOfFrame},
                                        {WaitKind::Seconds, 0.1f},
                                        {WaitKind::EndOfFrame},
                                        {WaitKind::EndOfFrame},
                                        {WaitKind::NextFrame}}));
    p.onUpdate = nullptr;
  };
  Frame(12);
  std::vector<std::string> lines;
  for (const auto& line : Take())
    if (line.starts_with("r.")) lines.push_back(line);
  // Runs at once to its first wait; NextFrame resumes in the next frame's delayed pass,
  // EndOfFrame at the end of that frame and, from an end-of-frame pass, at the next one's.
  // 0.1 s from time 2/60 falls due in frame 7.
  EXPECT_THAT(lines, ElementsAre("r.0", "r.1@1", "r.2@1", "r.3@7", "r.4@7", "r.5@8", "r.6@9"));
  EXPECT_EQ(world().runningRoutines(), 0u);
}

TEST_F(WorldTest, RoutineStartedBetweenFramesResumesInTheVeryNextFrame) {
  Probe& a = ProbeObject("a");
  a.StartCoroutine(StepsRoutine("before", {{WaitKind::NextFrame}, {WaitKind::NextFrame}}));
  Frame();
  a.StartCoroutine(StepsRoutine("between", {{WaitKind::NextFrame}, {WaitKind::NextFrame}}));
  Frame(3);
  std::vector<std::string> lines;
  for (const auto& line : Take())
    if (line.starts_with("before.") || line.starts_with("between.")) lines.push_back(line);
  EXPECT_THAT(lines, ElementsAre("before.0", "before.1@0", "between.0", "before.2@1", "between.1@1", "between.2@2"));
}

// The world moves routines between lists and drops the moved-from ones as done: a move
// must leave an empty, done routine behind and an assignment must free the frame it replaces.
TEST(RoutineTest, MovesLeaveDoneShellsAndFreeReplacedFrames) {
  Log log;
  bool firstGone = false, secondGone = false;
  Routine a = Guarded(&firstGone, &log, "first", 1);
  EXPECT_FALSE(a.done());
  EXPECT_TRUE(a.Resume());  // up to its wait
  EXPECT_EQ(a.wait(), WaitKind::Seconds);
  EXPECT_FLOAT_EQ(a.seconds(), 1);

  Routine b(std::move(a));
  EXPECT_TRUE(a.done());  // NOLINT(bugprone-use-after-move): the shell is what is tested
  EXPECT_FALSE(a.Resume());
  EXPECT_EQ(a.wait(), WaitKind::None);
  EXPECT_FALSE(b.done());
  EXPECT_FALSE(firstGone);

  b = Guarded(&secondGone, &log, "second", 1);
  EXPECT_TRUE(firstGone);
  EXPECT_FALSE(secondGone);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(b.Resume());  // its guard exists once the body has begun
  b = Routine();
  EXPECT_TRUE(secondGone);
  EXPECT_TRUE(b.done());
}

TEST_F(WorldTest, RoutineThatEndsAtOnceIsNotKept) {
  Probe& a = ProbeObject("a");
  a.StartCoroutine(StepsRoutine("r", {}));
  EXPECT_EQ(world().runningRoutines(), 0u);
  EXPECT_THAT(Take(), ElementsAre("a.Awake", "r.0"));
}

// A routine's WaitForSeconds and an Invoke with the same delay run in request order.
struct InterleaveCase {
  const char* name;
  std::string requests;  // R: routine waiting 0.25 s, P/Q: Invoke Ping/Pong in 0.25 s
  std::vector<std::string> expected;
  friend void PrintTo(const InterleaveCase& c, std::ostream* os) { *os << c.name; }
};

class InterleaveTest : public WorldTest, public ::testing::WithParamInterface<InterleaveCase> {};

TEST_P(InterleaveTest, RequestOrder) {
  Probe& a = ProbeObject("a");
  a.onUpdate = [&](Probe& p) {
    int routines = 0;
    for (char r : GetParam().requests) {
      if (r == 'R')
        p.StartCoroutine(StepsRoutine("r" + std::to_string(++routines), {{WaitKind::Seconds, 0.25f}}));
      else
        p.Invoke(r == 'P' ? "Ping" : "Pong", 0.25f);
    }
    p.onUpdate = nullptr;
  };
  Frame(30);
  std::vector<std::string> lines;
  for (const auto& line : Take())
    if (line.ends_with("Ping") || line.ends_with("Pong") || line.find(".1@") != std::string::npos)
      lines.push_back(line.substr(0, line.find('@')));
  EXPECT_EQ(lines, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, InterleaveTest,
    ::testing::Values(InterleaveCase{"routine_first", "RPRQ", {"r1.1", "a.Ping", "r2.1", "a.Pong"}},
                      InterleaveCase{"call_first", "PRQR", {"a.Ping", "r1.1", "a.Pong", "r2.1"}},
                      InterleaveCase{"calls_around", "PRRQ", {"a.Ping", "r1.1", "r2.1", "a.Pong"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, RoutineStartedByADelayedCallOrRoutineWaitsForTheNextPass) {
  Probe& a = ProbeObject("a");
  a.onStart = [&](Probe& p) {
    p.StartCoroutine([](Probe& owner, Log* log, const Time* time) -> Routine {
      co_await WaitForSeconds{0};
      log->Add("outer@" + std::to_string(time->frameCount));
      owner.StartCoroutine(Steps(log, time, "inner", {{WaitKind::Seconds, 0}, {WaitKind::EndOfFrame}}));
    }(p, &log_, &world().time()));
  };
  Frame(3);
  std::vector<std::string> lines;
  for (const auto& line : Take())
    if (line.starts_with("outer") || line.starts_with("inner")) lines.push_back(line);
  // inner runs at once to its first wait, and its EndOfFrame resumes this frame's end.
  EXPECT_THAT(lines, ElementsAre("outer@0", "inner.0", "inner.1@1", "inner.2@1"));
}

// ---- scene loads ---------------------------------------------------------------------------

class Counted : public ComponentOf<Counted> {
 public:
  static inline int starts = 0;
  static inline Ref<GameObject> last;
  void Start() override {
    ++starts;
    last = &gameObject();
  }
};

class SceneTest : public WorldTest {
 protected:
  void SetUp() override {
    Counted::starts = 0;
    Counted::last.reset();
    world().SetSceneBuilder(0, [this](World& w) {
      GameObject& a = w.CreateObject("a");
      AddProbe(a, "a");
      a.AddComponent<Counted>();
      AddProbe(w.CreateObject("b"), "b");
      AddProbe(w.CreateObject("c"), "c");
    });
    world().SetSceneBuilder(1, [this](World& w) {
      GameObject& n = w.CreateObject("n");
      AddProbe(n, "n");
      n.AddComponent<Counted>();
    });
  }
  Probe& P(std::string_view name) { return *world().Find(name)->GetComponent<Probe>(); }
};

// A button that could never reach its operation stops the scene's build with its name;
// one with no operation name is inert on purpose and passes.
TEST_F(SceneTest, ABuiltButtonMustReachItsOperation) {
  const struct {
    const char* name;
    bool target;
    const char* operation;
    const char* error;  // nullptr: the scene loads
  } cases[] = {
      {"wired", true, "Ping", nullptr},
      {"inert", false, "", nullptr},
      {"unknown operation", true, "Pnig", "button 'button' calls 'Pnig', which its target 'owner' does not have"},
      {"no target", false, "Ping", "button 'button' has no target for 'Ping'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world().SetSceneBuilder(5, [&](World& w) {
      Probe& probe = AddProbe(w.CreateObject("owner"), "owner");
      auto& button = w.CreateObject("button").AddComponent<UiButton>();
      if (c.target) button.target = Ref<Component>(&probe);
      button.operation = c.operation;
    });
    if (!c.error) {
      EXPECT_NO_THROW(world().LoadScene(5));
      continue;
    }
    try {
      world().LoadScene(5);
      ADD_FAILURE() << "loaded";
    } catch (const std::logic_error& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.error));
    }
  }
}

TEST_F(SceneTest, LoadOutsideAFrameIsImmediateAndInsideAFrameAtItsEnd) {
  world().LoadScene(0);
  EXPECT_EQ(world().sceneIndex(), 0);
  EXPECT_EQ(world().objectCount(), 3u);
  Frame();
  Take();
  P("a").onUpdate = [&](Probe& p) {
    world().LoadScene(1);
    EXPECT_EQ(world().sceneIndex(), 0);
    EXPECT_NE(world().Find("b"), nullptr);
    p.onUpdate = nullptr;
  };
  Frame();
  // The frame finishes on the old scene, which then goes as a whole.
  EXPECT_THAT(Take(),
              ElementsAre("a.Update", "b.Update", "c.Update", "a.Destroy", "b.Destroy", "c.Destroy", "n.Awake"));
  EXPECT_EQ(world().sceneIndex(), 1);
  EXPECT_EQ(world().objectCount(), 1u);
  Frame();
  EXPECT_THAT(Take(), ElementsAre("n.Start", "n.Update"));
}

// A scene load is a phase of its own in the frame profile, not part of the flush.
TEST_F(SceneTest, ProfileTimesASceneLoadApartFromTheFlush) {
  world().SetProfiling(true);
  world().LoadScene(0);
  Frame();
  EXPECT_EQ(world().profile().load, 0);
  P("a").onUpdate = [&](Probe& p) {
    world().LoadScene(1);
    p.onUpdate = nullptr;
  };
  Frame();
  EXPECT_GT(world().profile().load, 0);
  Frame();
  EXPECT_EQ(world().profile().load, 0);
}

TEST_F(SceneTest, LoadEndsEveryObjectRoutineDelayedCallAndDelayedDestroyButKeepsClassFields) {
  world().LoadScene(0);
  Frame();
  EXPECT_EQ(Counted::starts, 1);
  Ref<GameObject> oldA = Counted::last;
  ASSERT_TRUE(oldA);
  bool frameGone = false;
  P("b").StartCoroutine(Guarded(&frameGone, &log_, "b.routine", 0.5f));
  P("b").StartCoroutine(StepsRoutine("b.next", {{WaitKind::NextFrame}, {WaitKind::NextFrame}}));
  P("c").Invoke("Ping", 0.5f);
  world().Destroy(*world().Find("c"), 0.5f);
  P("a").onUpdate = [&](Probe& p) {
    world().LoadScene(1);
    p.onUpdate = nullptr;
  };
  Frame();
  EXPECT_EQ(world().sceneIndex(), 1);
  EXPECT_FALSE(oldA);
  EXPECT_TRUE(frameGone);
  EXPECT_EQ(world().runningRoutines(), 0u);
  EXPECT_EQ(world().pendingDelayedCalls(), 0u);
  // A class-wide field keeps its value across the load.
  EXPECT_EQ(Counted::starts, 1);
  Take();
  Frame(60);
  for (const auto& line : Take()) {
    EXPECT_THAT(line, ::testing::StartsWith("n.")) << "old scene work ran after the load";
  }
  EXPECT_EQ(Counted::starts, 2);
  EXPECT_EQ(world().objectCount(), 1u);
}

TEST_F(SceneTest, LoadFromANotificationWaitsUntilEveryHandlerRan) {
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "focus");
    world().LoadScene(0);
    Frame();
    Take();
    Ref<Probe> c(P("c"));
    P("a").onNotify = [&](Probe&) { world().LoadScene(1); };
    // The later handlers read their own objects and the others: nothing may be freed yet.
    P("b").onNotify = [&](Probe& p) {
      EXPECT_EQ(p.gameObject().name, "b");
      EXPECT_TRUE(c);
      EXPECT_EQ(c->id, "c");
    };
    if (quit)
      world().NotifyQuit();
    else
      world().NotifyFocus(true);
    const std::string what = quit ? "Quit" : "Focus";
    EXPECT_THAT(Take(),
                ElementsAre("a." + what, "b." + what, "c." + what, "a.Destroy", "b.Destroy", "c.Destroy", "n.Awake"));
    EXPECT_EQ(world().sceneIndex(), 1);
    EXPECT_FALSE(c);
  }
}

TEST_F(SceneTest, NotificationInsideAFrameLeavesTheLoadToTheFrameEnd) {
  world().LoadScene(0);
  Frame();
  Take();
  P("a").onNotify = [&](Probe&) { world().LoadScene(1); };
  P("a").onUpdate = [&](Probe& p) {
    world().NotifyFocus(false);
    EXPECT_EQ(world().sceneIndex(), 0);
    p.onUpdate = nullptr;
  };
  Frame();
  EXPECT_THAT(Take(), ElementsAre("a.Update", "a.Blur", "b.Blur", "c.Blur", "b.Update", "c.Update", "a.Destroy",
                                  "b.Destroy", "c.Destroy", "n.Awake"));
  EXPECT_EQ(world().sceneIndex(), 1);
}

TEST_F(SceneTest, BuilderAskingForAnotherSceneGetsItAfterItReturnsAndUnknownNumbersKeepTheScene) {
  world().SetSceneBuilder(2, [this](World& w) {
    AddProbe(w.CreateObject("two"), "two");
    w.LoadScene(1);
    EXPECT_EQ(w.sceneIndex(), 2);
  });
  world().LoadScene(2);
  EXPECT_THAT(Take(), ElementsAre("two.Awake", "two.Destroy", "n.Awake"));
  EXPECT_EQ(world().sceneIndex(), 1);

  world().LoadScene(7);  // no such scene: logged, the scene stays
  EXPECT_EQ(world().sceneIndex(), 1);
  EXPECT_NE(world().Find("n"), nullptr);
  Frame();
  EXPECT_THAT(Take(), ElementsAre("n.Start", "n.Update"));
}

TEST_F(SceneTest, ReplacingABuilderTakesEffectOnTheNextLoad) {
  world().LoadScene(1);
  world().SetSceneBuilder(1, [this](World& w) { AddProbe(w.CreateObject("m"), "m"); });
  Take();
  world().LoadScene(1);
  EXPECT_THAT(Take(), ElementsAre("n.Destroy", "m.Awake"));
}

// ---- templates and copies ------------------------------------------------------------------

TEST_F(WorldTest, TemplatesAndTheirChildrenNeverRun) {
  GameObject& t = world().CreateTemplate("t");
  Probe& tp = AddProbe(t, "t");
  AddProbe(Object("tc", &t), "tc");
  ProbeObject("live");
  tp.onStart = [](Probe&) { ADD_FAILURE() << "a template started"; };
  Frame(3);
  EXPECT_THAT(Take(), ElementsAre("live.Awake", "live.Start", "live.Update", "live.Update", "live.Update"));
  EXPECT_TRUE(t.isTemplate());
  EXPECT_TRUE(t.child(0)->isTemplate());
  EXPECT_EQ(world().objectCount(), 1u);
  EXPECT_EQ(world().Find("t"), nullptr);
  EXPECT_EQ(world().Find("tc"), nullptr);
  EXPECT_EQ(world().FindObjectOfType<Probe>(), world().Find("live")->GetComponent<Probe>());
}

TEST_F(WorldTest, InstantiateCopiesTheTreeInOrderWithComponents) {
  GameObject& t = world().CreateTemplate("t");
  t.tag = "Food";
  t.layer = 5;
  t.localScale = {2, 3, 1};
  t.SetActive(false);  // the copy is active all the same
  AddProbe(t, "t").value = 7;
  GameObject& c1 = Object("c1", &t);
  c1.localPosition = {1, 0, 0};
  AddProbe(c1, "c1");
  GameObject& c2 = Object("c2", &t);
  c2.SetActive(false);
  Object("g", &c2);
  Object("c3", &t);
  Frame();
  Take();

  GameObject& copy = world().Instantiate(t);
  EXPECT_THAT(Take(), ElementsAre("t.Awake", "c1.Awake"));
  EXPECT_FALSE(copy.isTemplate());
  EXPECT_TRUE(copy.activeSelf());
  EXPECT_EQ(copy.name, "t");
  EXPECT_EQ(copy.tag, "Food");
  EXPECT_EQ(copy.layer, 5);
  EXPECT_EQ(copy.localScale, (Vec3{2, 3, 1}));
  EXPECT_EQ(copy.parent(), nullptr);
  EXPECT_THAT(Names(copy), ElementsAre("c1", "c2", "c3"));
  EXPECT_THAT(Names(*copy.child(1)), ElementsAre("g"));
  EXPECT_FALSE(copy.child(1)->activeSelf());
  EXPECT_TRUE(copy.child(0)->activeSelf());
  for (const GameObject* c : copy.children()) {
    EXPECT_FALSE(c->isTemplate());
    EXPECT_EQ(c->parent(), &copy);
  }
  EXPECT_EQ(copy.child(0)->localPosition, (Vec3{1, 0, 0}));
  Probe* p = copy.GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, t.GetComponent<Probe>());
  EXPECT_EQ(p->value, 7);
  EXPECT_EQ(&p->gameObject(), &copy);
  EXPECT_EQ(&copy.child(0)->GetComponent<Probe>()->gameObject(), copy.child(0));
  p->value = 9;
  EXPECT_EQ(t.GetComponent<Probe>()->value, 7);
  EXPECT_EQ(world().objectCount(), 5u);  // copy, c1, c2, g, c3

  Frame();
  EXPECT_THAT(Take(), ElementsAre("t.Start", "c1.Start", "t.Update", "c1.Update"));
}

// Final kinds are looked up by their tag, the others by their type: both find the first of
// their kind on a template, its copies and a recycled copy, and nothing on an object without.
TEST_F(WorldTest, ComponentLookupFindsItsKindOnTemplatesCopiesAndRecycledCopies) {
  GameObject& t = world().CreateTemplate("t");
  AddProbe(t, "t");
  auto& first = t.AddComponent<SpriteRenderer>();
  t.AddComponent<SpriteRenderer>();
  t.AddComponent<RigidBody2D>();
  world().RecycleCopiesOf(t);
  const auto check = [](const GameObject& o) {
    EXPECT_EQ(o.GetComponent<SpriteRenderer>(), o.components()[1].get());
    EXPECT_EQ(o.GetComponent<RigidBody2D>(), o.components()[3].get());
    EXPECT_EQ(o.GetComponent<Probe>(), o.components()[0].get());
    EXPECT_EQ(o.GetComponent<Collider2D>(), nullptr);
  };
  check(t);
  EXPECT_EQ(t.GetComponent<SpriteRenderer>(), &first);
  GameObject& copy = world().Instantiate(t, {}, 0);
  check(copy);
  world().Destroy(copy);
  Frame();
  check(world().Instantiate(t, {}, 0));  // the recycled one
  EXPECT_EQ(Object("bare").GetComponent<SpriteRenderer>(), nullptr);
}

// A recycled copy comes back as a new copy would be: the references to its last life stay
// expired, its memory and component objects are reused and every change of that life is
// undone. A copy that gained a component no longer fits and is made anew.
TEST_F(WorldTest, RecycledCopiesComeBackAsNewCopies) {
  GameObject& t = world().CreateTemplate("t");
  t.tag = "Food";
  AddProbe(t, "t").value = 7;
  Object("child", &t).AddComponent<ParticleBurst>();
  world().RecycleCopiesOf(t);

  GameObject& first = world().Instantiate(t, {1, 2, 0}, 0);
  const GameObject* const address = &first;
  const Component* const probe = first.GetComponent<Probe>();
  first.name = "a name too long to be kept inside the string itself";
  first.tag = "Other";
  first.layer = 3;
  first.GetComponent<Probe>()->value = 99;
  Object("grown", first.child(0));
  first.child(0)->GetComponent<ParticleBurst>()->Play();
  first.SetActive(false);
  const Ref<GameObject> old(first);
  world().Destroy(first);
  Frame();
  EXPECT_FALSE(old);
  EXPECT_EQ(world().objectCount(), 0u);

  Take();
  GameObject& second = world().Instantiate(t, {3, 4, 0}, 0);
  EXPECT_EQ(&second, address);
  EXPECT_EQ(second.GetComponent<Probe>(), probe);
  EXPECT_FALSE(old) << "a reference to the last life stays expired";
  EXPECT_EQ(second.name, "t");
  EXPECT_EQ(second.tag, "Food");
  EXPECT_EQ(second.layer, 0);
  EXPECT_TRUE(second.activeSelf());
  EXPECT_FALSE(second.destroyPending());
  EXPECT_EQ(second.position(), (Vec3{3, 4, 0}));
  EXPECT_EQ(second.GetComponent<Probe>()->value, 7);
  ASSERT_EQ(second.childCount(), 1u);
  EXPECT_EQ(second.child(0)->childCount(), 0u);
  EXPECT_TRUE(second.child(0)->GetComponent<ParticleBurst>()->isStopped());
  EXPECT_EQ(world().objectCount(), 2u);
  Frame();
  EXPECT_THAT(Take(), ElementsAre("t.Awake", "t.Start", "t.Update"));

  AddProbe(second, "more");
  world().Destroy(second);
  Frame();
  GameObject& third = world().Instantiate(t);
  EXPECT_EQ(third.components().size(), 1u);
  EXPECT_EQ(third.GetComponent<Probe>()->value, 7);
}

// The pointer's hit test passes by subtrees with no button or image: a control is found
// wherever the tree moves it, in a recycled copy's every life, and not after it went.
TEST_F(WorldTest, PointerFindsControlsWhereverTheTreeMovesThem) {
  const Vec2 centre{270, 480};  // canvas (0, 0) on the 540 x 960 screen
  GameObject& plain = Object("plain");
  for (int i = 0; i < 3; ++i) Object("leaf", &plain);
  GameObject& panel = Object("panel");
  GameObject& deep = Object("deep", &Object("middle", &panel));
  EXPECT_EQ(UiSystem::ButtonAt(world(), centre), nullptr);
  UiButton& button = Object("button", &deep).AddComponent<UiButton>();
  EXPECT_EQ(UiSystem::ButtonAt(world(), centre), &button);
  EXPECT_EQ(panel.uiPartsInTree(), 1);

  // Moved under an object made before any control: still found, counted at its new root.
  button.gameObject().SetParent(plain.child(1));
  EXPECT_EQ(UiSystem::ButtonAt(world(), centre), &button);
  EXPECT_EQ(panel.uiPartsInTree(), 0);
  EXPECT_EQ(plain.uiPartsInTree(), 1);
  // An image drawn later (in a later root) hides it.
  GameObject& cover = Object("cover");
  cover.AddComponent<UiImage>();
  EXPECT_EQ(UiSystem::ButtonAt(world(), centre), nullptr);
  world().Destroy(cover);
  Frame();
  EXPECT_EQ(UiSystem::ButtonAt(world(), centre), &button);
  world().Destroy(plain);
  Frame();
  EXPECT_EQ(UiSystem::ButtonAt(world(), centre), nullptr);

  // A template's button counts only in its copies, in each life of a recycled one.
  GameObject& t = world().CreateTemplate("t");
  Object("label", &t).AddComponent<UiButton>();
  world().RecycleCopiesOf(t);
  EXPECT_EQ(UiSystem::ButtonAt(world(), centre), nullptr);
  for (int life = 0; life < 2; ++life) {
    GameObject& copy = world().Instantiate(t, &deep);
    EXPECT_EQ(UiSystem::ButtonAt(world(), centre), copy.child(0)->GetComponent<UiButton>()) << "life " << life;
    EXPECT_EQ(panel.uiPartsInTree(), 1);
    world().Destroy(copy);
    Frame();
    EXPECT_EQ(UiSystem::ButtonAt(world(), centre), nullptr);
    EXPECT_EQ(panel.uiPartsInTree(), 0);
  }
}

// The tag finders keep objects in creation order: a recycled copy is a new object there,
// found after the older ones, and gone from the finders with its next life's end.
TEST_F(WorldTest, RecycledCopiesAreFoundByTagInCreationOrder) {
  GameObject& t = world().CreateTemplate("t");
  t.tag = "Food";
  world().RecycleCopiesOf(t, 2);
  GameObject& a = world().Instantiate(t);
  GameObject& b = world().Instantiate(t);
  world().Destroy(a);
  Frame();
  GameObject& c = world().Instantiate(t);  // a's memory again
  ASSERT_EQ(&c, &a);
  std::vector<GameObject*> found;
  world().FindAllWithTag("Food", found);
  EXPECT_THAT(found, ElementsAre(&b, &c));
  world().Destroy(b);
  world().Destroy(c);
  Frame();
  world().FindAllWithTag("Food", found);
  EXPECT_THAT(found, ElementsAre());
  GameObject& d = world().Instantiate(t);
  world().FindAllWithTag("Food", found);
  EXPECT_THAT(found, ElementsAre(&d));
}

TEST_F(WorldTest, InstantiateAtAPositionRotationAndParent) {
  GameObject& t = world().CreateTemplate("t");
  Object("c", &t).localPosition = {1, 0, 0};
  GameObject& parent = Object("parent");
  parent.localPosition = {10, 0, 0};
  parent.localRotation = 90;
  parent.localScale = {2, 2, 1};
  Object("first", &parent);

  GameObject& copy = world().Instantiate(t, {10, 5, 0}, 45, &parent);
  EXPECT_EQ(copy.parent(), &parent);
  EXPECT_THAT(Names(parent), ElementsAre("first", "t"));
  EXPECT_NEAR(copy.position().x, 10, 1e-4);
  EXPECT_NEAR(copy.position().y, 5, 1e-4);
  EXPECT_NEAR(copy.rotation(), 45, 1e-4);
  // The child keeps its local offset under the copy.
  const Vec3 child = copy.child(0)->position();
  const float r = 45 * 3.14159265f / 180;
  EXPECT_NEAR(child.x, 10 + 2 * std::cos(r), 1e-4);
  EXPECT_NEAR(child.y, 5 + 2 * std::sin(r), 1e-4);

  GameObject& root = world().Instantiate(t, {-3, 4, 1}, -30);
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_EQ(root.localPosition, (Vec3{-3, 4, 1}));
  EXPECT_FLOAT_EQ(root.localRotation, -30);
}

TEST_F(WorldTest, InstantiateALiveObjectIntoItsOwnChild) {
  GameObject& o = Object("o");
  GameObject& c = Object("c", &o);
  AddProbe(c, "c");
  GameObject& copy = world().Instantiate(o, &c);
  EXPECT_EQ(copy.parent(), &c);
  EXPECT_THAT(Names(c), ElementsAre("o"));
  EXPECT_THAT(Names(copy), ElementsAre("c"));
  EXPECT_EQ(copy.child(0)->childCount(), 0u);
  EXPECT_EQ(world().objectCount(), 4u);
}

// A component that adds to its object when it wakes: a copy must wake each component once,
// including the ones added while waking.
class Grower : public ComponentOf<Grower> {
 public:
  Log* log = nullptr;
  void Awake() override {
    log->Add("grower.Awake");
    gameObject().AddComponent<Probe>(log, "added");
    gameObject().AddComponent<Probe>(log, "added2");
    gameObject().world().CreateObject("sprout", &gameObject());
  }
};

TEST_F(WorldTest, InstantiateWakesComponentsThatAddComponentsAndChildren) {
  GameObject& t = world().CreateTemplate("t");
  t.AddComponent<Grower>().log = &log_;
  AddProbe(t, "t");
  Object("kid", &t);
  GameObject& copy = world().Instantiate(t);
  EXPECT_THAT(Take(), ElementsAre("grower.Awake", "added.Awake", "added2.Awake", "t.Awake"));
  EXPECT_EQ(copy.components().size(), 4u);
  EXPECT_THAT(Names(copy), ElementsAre("kid", "sprout"));
  Frame();
  EXPECT_THAT(Take(),
              ElementsAre("t.Start", "added.Start", "added2.Start", "t.Update", "added.Update", "added2.Update"));
}

// ---- activation ------------------------------------------------------------------------------

TEST_F(WorldTest, InactiveObjectsKeepTheirPlaceAndStartOnceWhenActivated) {
  GameObject& parent = Object("parent");
  ProbeObject("c1", &parent);
  Probe& c2 = ProbeObject("c2", &parent);
  ProbeObject("c3", &parent);
  c2.gameObject().SetActive(false);
  Frame(2);
  EXPECT_THAT(Take(), ElementsAre("c1.Awake", "c2.Awake", "c3.Awake", "c2.Inactive", "c1.Start", "c3.Start",
                                  "c1.Update", "c3.Update", "c1.Update", "c3.Update"));
  EXPECT_THAT(Names(parent), ElementsAre("c1", "c2", "c3"));
  EXPECT_EQ(world().Find("c2"), nullptr);

  c2.gameObject().SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("c2.Active"));
  Frame();
  EXPECT_THAT(Take(), ElementsAre("c2.Start", "c1.Update", "c2.Update", "c3.Update"));
  c2.gameObject().SetActive(false);
  Frame();
  c2.gameObject().SetActive(true);
  Frame();
  EXPECT_THAT(Take(),
              ElementsAre("c2.Inactive", "c1.Update", "c3.Update", "c2.Active", "c1.Update", "c2.Update", "c3.Update"));
  EXPECT_THAT(Names(parent), ElementsAre("c1", "c2", "c3"));
}

TEST_F(WorldTest, AnInactiveParentHoldsBackItsWholeSubtree) {
  GameObject& parent = Object("parent");
  Probe& child = ProbeObject("child", &parent);
  Probe& off = ProbeObject("off", &parent);
  off.gameObject().SetActive(false);
  parent.SetActive(false);
  Frame();
  EXPECT_THAT(Take(), ElementsAre("child.Awake", "off.Awake", "off.Inactive", "child.Inactive"));
  EXPECT_FALSE(child.gameObject().activeInHierarchy());
  EXPECT_TRUE(child.gameObject().activeSelf());

  parent.SetActive(true);  // "off" keeps its own flag and stays out
  Frame();
  EXPECT_THAT(Take(), ElementsAre("child.Active", "child.Start", "child.Update"));
  EXPECT_FALSE(off.gameObject().activeInHierarchy());
}

// ---- clock -----------------------------------------------------------------------------------

struct ClockCase {
  const char* name;
  float dt, timeScale;
  float deltaTime, unscaledDeltaTime;
  friend void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }
};

class ClockTest : public WorldTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTest, FrameTimeIsClampedThenScaled) {
  const ClockCase& tc = GetParam();
  world().time().timeScale = tc.timeScale;
  Frame(1, tc.dt);
  const Time& t = world().time();
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime, tc.unscaledDeltaTime);
  EXPECT_FLOAT_EQ(t.deltaTime, tc.deltaTime);
  EXPECT_FLOAT_EQ(static_cast<float>(t.time), tc.deltaTime);
  EXPECT_FLOAT_EQ(t.smoothDeltaTime, tc.deltaTime);
  EXPECT_EQ(t.frameCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ClockTest,
    ::testing::Values(ClockCase{"fixed", kDt, 1, kDt, kDt}, ClockCase{"long_frame_clamped", 0.5f, 1, 0.1f, 0.1f},
                      ClockCase{"at_the_clamp", 0.1f, 1, 0.1f, 0.1f}, ClockCase{"half_speed", kDt, 0.5f, kDt / 2, kDt},
                      ClockCase{"clamped_then_scaled", 1.0f, 2, 0.2f, 0.1f}, ClockCase{"paused", kDt, 0, 0, kDt},
                      ClockCase{"zero", 0, 1, 0, 0}, ClockCase{"negative", -1, 1, 0, 0},
                      ClockCase{"nan", std::numeric_limits<float>::quiet_NaN(), 1, 0, 0},
                      ClockCase{"infinite", std::numeric_limits<float>::infinity(), 1, 0.1f, 0.1f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, ClockAccumulatesAndSmooths) {
  Time& t = world().time();
  EXPECT_FLOAT_EQ(t.fixedDeltaTime, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(t.maximumDeltaTime, 0.1f);
  Frame(1, 0.1f);
  Frame(1, 0.0f);
  EXPECT_FLOAT_EQ(t.smoothDeltaTime, 0.08f);  // a fifth of the way towards the new value
  EXPECT_NEAR(t.time, 0.1, 1e-6);
  EXPECT_EQ(t.frameCount, 2);
  Frame(60);
  EXPECT_NEAR(t.time, 1.1, 1e-5);
  EXPECT_NEAR(t.smoothDeltaTime, kDt, 1e-5);
  EXPECT_EQ(t.frameCount, 62);
}

// Real time follows the wall clock, apart from the game's: it never runs back, whatever
// the frame times and the time scale do.
TEST_F(WorldTest, RealTimeNeverRunsBackwards) {
  Time& t = world().time();
  double last = 0;
  const struct { float dt, scale; } frames[] = {{0.1f, 1}, {0, 1}, {kDt, 0}, {0.05f, 2}, {-1, 1}, {kDt, 1}};
  for (const auto& f : frames) {
    t.timeScale = f.scale;
    Frame(1, f.dt);
    EXPECT_GE(t.realtimeSinceStartup, last) << "after a frame of " << f.dt << " s at scale " << f.scale;
    last = t.realtimeSinceStartup;
  }
}

// The frame's input edges reach every routine of the frame and end with it; the held
// pointer and its position carry over.
TEST_F(WorldTest, InputEdgesLastOneFrame) {
  struct Seen {
    bool down, held, up, back;
    std::vector<std::string> keys;
  };
  std::vector<Seen> seen;
  Probe& probe = ProbeObject("Reader");
  probe.onUpdate = [&](Probe& p) {
    const Input& in = p.world().input();
    seen.push_back({in.pointerDown, in.pointerHeld, in.pointerUp, in.backDown, in.keysDown});
  };
  Frame();  // starts the probe
  seen.clear();
  Input& in = world().input();
  in.Press({10, 20});
  in.backDown = true;
  in.keysDown.push_back("f3");
  Frame();
  EXPECT_FALSE(in.pointerDown);
  EXPECT_FALSE(in.backDown);
  EXPECT_TRUE(in.keysDown.empty());
  EXPECT_TRUE(in.pointerHeld);
  EXPECT_EQ(in.pointerPosition, (Vec2{10, 20}));
  Frame();
  in.Release();
  Frame(2);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(seen[0].down && seen[0].held && seen[0].back);
  EXPECT_EQ(seen[0].keys, std::vector<std::string>{"f3"});
  EXPECT_TRUE(!seen[1].down && seen[1].held && !seen[1].back && seen[1].keys.empty());
  EXPECT_TRUE(seen[2].up && !seen[2].held);
  EXPECT_TRUE(!seen[3].up && !seen[3].held);
}

// Fixed physics steps per frame, seen through a body moving at 6 units/s (0.1 per step).
struct StepCase {
  const char* name;
  float dt, timeScale;
  int frames;
  int steps;
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class FixedStepTest : public WorldTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedStepTest, StepsFollowTheAccumulator) {
  const StepCase& tc = GetParam();
  GameObject& o = Object("body");
  auto& body = o.AddComponent<RigidBody2D>();
  body.gravityScale = 0;
  body.angularDamping = 0;
  o.AddComponent<Collider2D>();
  Frame();  // body made and moving from here
  body.SetVelocity({6, 0});
  const float x0 = o.position().x;
  world().time().timeScale = tc.timeScale;
  Frame(tc.frames, tc.dt);
  EXPECT_NEAR(o.position().x - x0, 0.1f * static_cast<float>(tc.steps), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Frames, FixedStepTest,
                         ::testing::Values(StepCase{"one_per_fixed_frame", kDt, 1, 10, 10},
                                           StepCase{"three_in_a_long_frame", 0.05f, 1, 1, 3},
                                           StepCase{"clamped_frame_six", 0.5f, 1, 1, 6},
                                           StepCase{"half_frames_every_other", kDt / 2, 1, 10, 5},
                                           StepCase{"paused_none", kDt, 0, 10, 0},
                                           StepCase{"at_most_eight", 0.1f, 2, 1, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame that owes more than eight steps takes eight and drops the rest of its backlog:
// the frame after it steps only for its own time, so a slow frame never snowballs.
TEST_F(WorldTest, ABacklogPastTheEightStepCapIsDropped) {
  GameObject& o = Object("body");
  auto& body = o.AddComponent<RigidBody2D>();
  body.gravityScale = 0;
  body.angularDamping = 0;
  o.AddComponent<Collider2D>();
  Frame();
  body.SetVelocity({6, 0});  // 0.1 a step
  const struct {
    float dt, timeScale;
    int steps;
  } frames[] = {
      {0.1f, 2, 8},  // twelve steps owed: eight taken, four dropped
      {kDt, 1, 1},   // its own step only
      {kDt, 1, 1},   // and so on
      {0.1f, 1, 6},  // at the clamp: six owed, none dropped
      {kDt, 1, 1},   // nothing left over
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(::testing::Message() << f.dt << " s at " << f.timeScale);
    const float x0 = o.position().x;
    world().time().timeScale = f.timeScale;
    Frame(1, f.dt);
    EXPECT_NEAR(o.position().x - x0, 0.1f * static_cast<float>(f.steps), 1e-3);
  }
}

// ---- finders ---------------------------------------------------------------------------------

TEST_F(WorldTest, FindersSeeLiveActiveObjectsIncludingThoseStillGoingThisFrame) {
  GameObject& t = world().CreateTemplate("food");
  t.tag = "Food";
  GameObject& a = Object("food");
  a.tag = "Food";
  GameObject& b = Object("food2");
  b.tag = "Food";
  GameObject& off = Object("food3");
  off.tag = "Food";
  off.SetActive(false);
  std::vector<GameObject*> all;
  world().FindAllWithTag("Food", all);
  EXPECT_THAT(all, ElementsAre(&a, &b));
  EXPECT_EQ(world().FindWithTag("Food"), &a);
  EXPECT_EQ(world().Find("food"), &a);
  EXPECT_EQ(world().Find("food3"), nullptr);
  EXPECT_EQ(world().FindWithTag("Nothing"), nullptr);

  // Marked for destruction: still fully present until the flush.
  world().Destroy(a);
  EXPECT_EQ(world().FindWithTag("Food"), &a);
  EXPECT_EQ(world().Find("food"), &a);
  Frame();
  EXPECT_EQ(world().FindWithTag("Food"), &b);
  EXPECT_EQ(world().Find("food"), nullptr);
  world().FindAllWithTag("Food", all);
  EXPECT_THAT(all, ElementsAre(&b));
}

// One pass for several tags gives each list what a search per tag gives, in its order:
// templates, inactive and flushed objects left out, a tag asked twice filled twice.
TEST_F(WorldTest, ASearchForSeveralTagsMatchesOneSearchPerTag) {
  const struct {
    const char* name;
    const char* tag;
    bool active, isTemplate, destroyed;
  } objects[] = {
      {"box 1", "Box", true, false, false},   {"food 1", "Food", true, false, false},
      {"bar 1", "Bar", true, false, false},   {"box off", "Box", false, false, false},
      {"food t", "Food", true, true, false},  {"box gone", "Box", true, false, true},
      {"food 2", "Food", true, false, false}, {"other", "Other", true, false, false},
      {"box 2", "Box", true, false, false},
  };
  for (const auto& o : objects) {
    GameObject& made = o.isTemplate ? world().CreateTemplate(o.name) : world().CreateObject(o.name);
    made.tag = o.tag;
    made.SetActive(o.active);
    if (o.destroyed) world().Destroy(made);
  }
  Frame();
  std::vector<GameObject*> boxes, food, bars, boxesAgain, none;
  world().FindAllWithTags({{"Box", &boxes}, {"Food", &food}, {"Bar", &bars}, {"Box", &boxesAgain}, {"No", &none}});
  const std::pair<const char*, std::vector<GameObject*>*> lists[] = {
      {"Box", &boxes}, {"Food", &food}, {"Bar", &bars}, {"Box", &boxesAgain}, {"No", &none}};
  for (const auto& [tag, got] : lists) {
    std::vector<GameObject*> one{nullptr};  // a list that is not empty is cleared first
    world().FindAllWithTag(tag, one);
    EXPECT_EQ(*got, one) << tag;
  }
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(food.size(), 2u);
}

// The finders keep objects by tag: they must follow every tag change, in creation order.
TEST_F(WorldTest, TagFindersFollowRetaggingInCreationOrder) {
  GameObject& first = Object("first");
  GameObject& second = Object("second");
  GameObject& third = Object("third");
  third.tag = "Food";  // tagged out of creation order
  first.tag = "Food";
  second.tag = "Food";
  std::vector<GameObject*> all;
  world().FindAllWithTag("Food", all);
  EXPECT_THAT(all, ElementsAre(&first, &second, &third));

  second.tag = std::string_view("Bar");
  world().FindAllWithTag("Food", all);
  EXPECT_THAT(all, ElementsAre(&first, &third));
  EXPECT_EQ(world().FindWithTag("Bar"), &second);

  third.tag = "Untagged";
  world().FindAllWithTag("Food", all);
  EXPECT_THAT(all, ElementsAre(&first));
  EXPECT_EQ(world().FindWithTag("Untagged"), &third) << "the first untagged object";

  GameObject& prefab = world().CreateTemplate("prefab");
  prefab.tag = "Food";
  GameObject& copy = world().Instantiate(prefab);
  world().FindAllWithTag("Food", all);
  EXPECT_THAT(all, ElementsAre(&first, &copy)) << "copies are found, templates never";

  world().Destroy(first);
  Frame();
  world().FindAllWithTag("Food", all);
  EXPECT_THAT(all, ElementsAre(&copy));
}

TEST_F(WorldTest, FindersDuringAFlushSkipWhatIsBeingFlushed) {
  Probe& a = ProbeObject("a");
  ProbeObject("b");
  a.onDestroy = [&](Probe&) {
    EXPECT_EQ(world().Find("a"), nullptr);
    EXPECT_EQ(world().Find("b"), nullptr);
  };
  world().Destroy(a.gameObject());
  world().Destroy(*world().Find("b"));
  Frame();
  EXPECT_EQ(world().objectCount(), 0u);
  EXPECT_THAT(world().objects(), IsEmpty());
}

}  // namespace
}  // namespace sc
