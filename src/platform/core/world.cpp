#include "platform/core/world.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/io/prefs_store.h"

namespace sc {

namespace {
using Clock = std::chrono::steady_clock;

// Times a phase of the frame, only while profiling: a frame otherwise takes no clock
// reading beyond the game's own time.
class PhaseTimer {
 public:
  explicit PhaseTimer(bool on) : on_(on) {}
  template <class Phase>
  double operator()(Phase&& phase) const {
    if (!on_) {
      phase();
      return 0;
    }
    const auto t0 = Clock::now();
    phase();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  }

 private:
  bool on_;
};
}  // namespace

bool World::CreatedLater(const GameObject* a, const GameObject* b) { return a->serial_ > b->serial_; }

const NamedOp* Component::FindOperation(std::string_view name) const {
  for (const NamedOp& op : Operations())
    if (op.name == name) return &op;
  return nullptr;
}

namespace detail {
BlockPool* RoutineFramesOf(const Component& owner) { return &owner.world().routineFrames(); }

void* TakeFrame(BlockPool* pool, std::size_t size) {
  const std::size_t total = size + kFrameHeader;
  void* block = pool ? pool->Take(total) : ::operator new(total);
  std::memcpy(block, &pool, sizeof pool);
  std::memcpy(static_cast<std::byte*>(block) + sizeof pool, &total, sizeof total);
  return static_cast<std::byte*>(block) + kFrameHeader;
}

void GiveFrame(void* frame) {
  std::byte* block = static_cast<std::byte*>(frame) - kFrameHeader;
  BlockPool* pool = nullptr;
  std::size_t total = 0;
  std::memcpy(&pool, block, sizeof pool);
  std::memcpy(&total, block + sizeof pool, sizeof total);
  if (pool)
    pool->Give(block, total);
  else
    ::operator delete(block);
}
}  // namespace detail

void Component::Invoke(std::string_view operation, float delay) { world().Invoke(*this, operation, delay); }
void Component::StartCoroutine(Routine routine) { world().StartRoutine(*this, std::move(routine)); }

void Component::EnableUpdate(bool on) {
  if (owner_) {
    owner_->world().SetUpdating(*this, on);
  } else if (on) {
    hooks_ &= static_cast<std::uint8_t>(~kAsleep);
  } else {
    hooks_ |= kAsleep;
  }
}

World::World(WorldServices services)
    : services_(std::move(services)),
      random_(services_.seed),
      blocks_(std::make_shared<BlockPool>()),
      recycler_(*this, blocks_) {
  if (!services_.prefs) throw std::invalid_argument("World needs a preference store");
  playArea_ = FitPlayArea(services_.screenWidth, services_.screenHeight);
  if (!services_.audio) services_.audio = std::make_unique<SilentAudio>();
  if (!services_.ads) services_.ads = std::make_unique<NullAdService>();
  services_.ads->attach(*this);
  if (!services_.assets) services_.assets = std::make_shared<Assets>(".");
  physics_ = std::make_unique<Physics2D>(*this);
  services_.external.attach(*this);
  startedAt_ = Clock::now();
  // The frame's lists at a size play rarely passes, so their growth does not land in play.
  objects_.reserve(1024);
  for (auto* list : {&toFlush_, &flushBatch_, &flushGone_, &updatables_, &pendingStarts_, &startsLater_})
    list->reserve(256);
  flushSlots_.reserve(256);
  flushParents_.reserve(64);
  lateUpdaters_.reserve(64);
}

World::~World() {
  inFrame_ = true;  // no scene loads from the handlers of the last one
  UnloadScene();
  services_.prefs->Flush();
}

// ---- objects -------------------------------------------------------------------------

GameObject& World::Adopt(std::shared_ptr<GameObject> object, GameObject* parent) {
  GameObject& o = *object;
  o.serial_ = nextSerial_++;
  objects_.push_back(std::move(object));
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  NoteStarts(o);
  return o;
}

// An object made there could outlive its scene (an OnDestroy runs in a scene unload too)
// or hang under a parent being flushed with it.
void World::RefuseCreationInOnDestroy(std::string_view name) const {
  if (!destroying_) return;
  throw std::logic_error("object '" + std::string(name) + "' created in the OnDestroy of '" + destroying_->name +
                         "': OnDestroy must not create objects");
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
  RefuseCreationInOnDestroy(name);
  // A child of a template is part of that template: it must not run either.
  const bool partOfTemplate = parent && parent->template_;
  return Adopt(std::make_shared<GameObject>(*this, std::move(name), partOfTemplate), parent);
}

GameObject& World::CreateTemplate(std::string name) {
  RefuseCreationInOnDestroy(name);
  return Adopt(std::make_shared<GameObject>(*this, std::move(name), true), nullptr);
}

GameObject& World::CopyTree(const GameObject& original, GameObject* parent) {
  GameObject& copy = NewCopy(original, parent);
  copy.tag = original.tag;
  copy.layer = original.layer;
  copy.active_ = original.active_;
  copy.localPosition = original.localPosition;
  copy.localScale = original.localScale;
  copy.localRotation = original.localRotation;
  const bool refitted = !copy.components_.empty();  // a spare, its components remade already
  for (std::size_t i = 0; i < original.components_.size(); ++i) {
    if (!refitted) copy.components_.push_back(original.components_[i]->Clone());
    Component& clone = *copy.components_[i];
    clone.owner_ = &copy;
    clone.started_ = false;
    if (clone.wantsUpdate()) ++copy.updaters_;
    copy.NotePart(i);
  }
  for (const auto& c : copy.components_)
    if (c->wantsLateUpdate()) lateRoutines_.push_back(c.get());
  for (const GameObject* child : original.children_) CopyTree(*child, &copy);
  return copy;
}

void World::RecycleCopiesOf(const GameObject& templ, std::size_t spares) {
  const std::size_t made = recycler_.Recycle(templ, spares);
  objects_.reserve(objects_.size() + made);  // and room for them in the object list
}

// A fresh object for a copy of `original`: a spare of its part when there is one that fits.
GameObject& World::NewCopy(const GameObject& original, GameObject* parent) {
  std::shared_ptr<GameObject> object = recycler_.NewCopy(original);
  if (!object) object = std::make_shared<GameObject>(*this, original.name, false);
  return Adopt(std::move(object), parent);
}

// Only the copied parts: an Awake may add components or children, which woke as they were
// added (and would move the lists under a range loop).
void World::AwakeTree(GameObject& object) {
  const std::size_t components = object.components_.size(), children = object.children_.size();
  for (std::size_t i = 0; i < components; ++i) object.components_[i]->Awake();
  for (std::size_t i = 0; i < children; ++i) AwakeTree(*object.children_[i]);
}

// The copy is made as a root and linked under `parent` afterwards: `parent` may lie inside
// `original` (copying into itself), and a new object reports no activity change before Awake.
GameObject& World::Instantiate(const GameObject& original, Vec3 position, float rotation, GameObject* parent) {
  RefuseCreationInOnDestroy(original.name);
  GameObject& copy = ActiveCopyUnder(original, parent);
  copy.SetPosition(position);
  copy.SetRotation(rotation);
  AwakeTree(copy);
  return copy;
}

GameObject& World::Instantiate(const GameObject& original, GameObject* parent) {
  RefuseCreationInOnDestroy(original.name);
  GameObject& copy = ActiveCopyUnder(original, parent);
  AwakeTree(copy);
  return copy;
}

GameObject& World::ActiveCopyUnder(const GameObject& original, GameObject* parent) {
  GameObject& copy = CopyTree(original, nullptr);
  copy.active_ = true;
  if (parent) {
    copy.parent_ = parent;
    parent->children_.push_back(&copy);
  }
  RefreshUpdaters(copy);  // where it stands now decides which of its objects the frame visits
  return copy;
}

void World::RefreshUpdaters(GameObject& tree) {
  if (tree.updaters_ > 0) RefreshUpdater(tree);
  for (GameObject* child : tree.children_) RefreshUpdaters(*child);
}

void World::Destroy(GameObject& object, float delay) {
  if (object.flushed_) return;
  if (delay > 0) {
    if (object.destroyScheduled_) return;  // the first request stands
    object.destroyScheduled_ = true;
    scheduler_.DestroyLater(object, delay);
    return;
  }
  if (object.destroyPending_) return;
  object.destroyPending_ = true;
  toFlush_.push_back(&object);
}

GameObject* World::FindWithTag(std::string_view tag) const { return tags_.Find(tag); }

void World::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const { tags_.FindAll(tag, out); }

// Each tag's own list, so the search costs what each tag holds, not the whole scene.
void World::FindAllWithTags(std::initializer_list<TagQuery> queries) const {
  for (const TagQuery& q : queries) tags_.FindAll(q.tag, *q.out);
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->template_ && !o->flushed_ && o->name == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::size_t World::objectCount() const {
  return static_cast<std::size_t>(
      std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o->template_; }));
}

Camera* World::mainCamera() const {
  if (const auto* objects = tags_.Tagged("MainCamera"))
    for (GameObject* o : *objects)
      if (o->activeInHierarchy())
        if (auto* cam = o->GetComponent<Camera>()) return cam;
  return nullptr;
}

void World::SetScreenSize(int width, int height) {
  services_.screenWidth = std::max(0, width);
  services_.screenHeight = std::max(0, height);
  playArea_ = FitPlayArea(services_.screenWidth, services_.screenHeight);
}

// ---- scenes --------------------------------------------------------------------------

void World::SetSceneBuilder(int sceneIndex, SceneBuilder builder) {
  for (auto& [index, b] : builders_)
    if (index == sceneIndex) {
      b = std::move(builder);
      return;
    }
  builders_.emplace_back(sceneIndex, std::move(builder));
}

void World::LoadScene(int sceneIndex) {
  pendingScene_ = sceneIndex;
  // Inside a frame, a builder or a notification the scene stays until that is over.
  if (!inFrame_) DoPendingSceneLoad();
}

void World::UnloadScene() {
  scheduler_.Clear();
  for (auto& o : objects_)
    if (!o->flushed_) {
      o->destroyPending_ = true;
      toFlush_.push_back(o.get());
    }
  Flush();
  recycler_.Clear();
  physicsAccumulator_ = 0;
  // Box2D's pools and trees keep the order of what was made and destroyed: a fresh world
  // gives the new scene the contacts, in the same order, that a fresh process would.
  physics_ = std::make_unique<Physics2D>(*this);
  physics_->SetTiming(profiling_);
  Resume();  // whatever covered the old scene went with it
}

void World::DoPendingSceneLoad() {
  // A builder that asks for another scene gets it once it has returned.
  while (pendingScene_ >= 0) {
    const int index = std::exchange(pendingScene_, -1);
    auto it = std::find_if(builders_.begin(), builders_.end(), [&](const auto& b) { return b.first == index; });
    if (it == builders_.end()) {
      log::Error("no scene number " + std::to_string(index));
      continue;
    }
    const SceneBuilder build = it->second;  // the builder may replace builders
    inFrame_ = true;
    UnloadScene();
    sceneIndex_ = index;
    if (onSceneLoad_) onSceneLoad_(index);
    build(*this);
    inFrame_ = false;
    // A button wired to nothing would silently do nothing: stop at the build instead.
    if (const auto faults = UiSystem::MiswiredButtons(*this); !faults.empty()) {
      std::string message = "scene " + std::to_string(index) + ": " + faults.front();
      if (faults.size() > 1) message += " (and " + std::to_string(faults.size() - 1) + " more)";
      throw std::logic_error(message);
    }
  }
}

// ---- the frame -----------------------------------------------------------------------

void World::Frame(float dt) {
  inFrame_ = true;  // scene loads asked for from here on wait for the frame's end
  inFrameBody_ = true;
  const PhaseTimer timed(profiling_);
  // A suspension in force when the frame starts holds for all of it.
  if (suspended_ && !foreground_) Resume();  // its foreground has gone
  frozenFor_ = suspended() ? foreground_.get() : nullptr;
  const GameObject* only = frozenFor_;
  // Clock: advance by the clamped, scaled frame time that every phase below reads.
  AdvanceClock(dt);
  // Input: pointer edges and focus keys reach the buttons before any routine reads them.
  profile_.input = timed([this] { RouteInput(); });
  // Starts: what became active since the last frame starts before it is stepped or updated.
  profile_.starts = timed([this, only] { RunStarts(only); });
  // Physics: fixed steps from the accumulator, each followed by its contacts (timed inside).
  if (only) {
    profile_.physics = profile_.contacts = profile_.box2d = 0;
  } else {
    StepPhysics();
  }
  // Frame routines: Update in creation order, then LateUpdate once everything has moved.
  profile_.update = timed([this, only] {
    RunUpdates(only);
    RunLateUpdates(only);
  });
  // Scheduled work: due calls and routines by (due time, request), then end-of-frame ones.
  profile_.delayed = timed([this, only] {
    if (only) return;
    scheduler_.RunDue();
    scheduler_.RunEndOfFrame();
  });
  // Flush: destroyed objects go once nothing of the frame can reach them; edges are cleared.
  profile_.flush = timed([this] { FinishFrame(); });
  frozenFor_ = nullptr;
  // Scene load: a requested one happens here, timed apart (a one-off, not a frame's cost).
  profile_.load = 0;
  if (pendingScene_ >= 0) profile_.load = timed([this] { DoPendingSceneLoad(); });
}

// Only the foreground's unscaled step goes on while suspended: the game's time stands.
void World::AdvanceClock(float dt) {
  if (!(dt > 0)) dt = 0;
  time_.unscaledDeltaTime = std::min(dt, time_.maximumDeltaTime);
  if (frozenFor_) {
    time_.deltaTime = 0;
  } else {
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    time_.smoothDeltaTime = time_.frameCount == 0
                                ? time_.deltaTime
                                : time_.smoothDeltaTime + (time_.deltaTime - time_.smoothDeltaTime) * 0.2f;
    time_.time += time_.deltaTime;
  }
  time_.realtimeSinceStartup = std::chrono::duration<double>(Clock::now() - startedAt_).count();
}

void World::Suspend(GameObject& foreground) {
  const bool was = suspended();
  suspended_ = true;
  foreground_ = Ref<GameObject>(&foreground);
  if (!was) services_.audio->Pause(true);
}

void World::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  foreground_.reset();
  services_.audio->Pause(false);
}

namespace {
bool Under(const GameObject& object, const GameObject* root) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (o == root) return true;
  return false;
}
}  // namespace

// The click listener is the game's: while suspended, the foreground's controls click alone.
void World::RouteInput() {
  const bool listen = onButtonClick_ && !frozenFor_;
  if (const UiButton* clicked = ui_.HandlePointer(*this); clicked && listen) onButtonClick_(*clicked);
  if (const UiButton* pressed = focus_.Handle(*this); pressed && listen) onButtonClick_(*pressed);
}

// Physics times its own parts (simulation, contacts, Box2D's step) while profiling.
void World::StepPhysics() {
  profile_.physics = 0;
  profile_.contacts = 0;
  profile_.box2d = 0;
  physicsAccumulator_ += time_.deltaTime;
  for (int steps = 0; physicsAccumulator_ >= time_.fixedDeltaTime - kTimeSlack && steps < 8; ++steps) {
    const Physics2D::StepTimes step = physics_->Step(time_.fixedDeltaTime);
    profile_.physics += step.simulate;
    profile_.contacts += step.contacts;
    profile_.box2d += step.box2d;
    physicsAccumulator_ -= time_.fixedDeltaTime;
  }
  if (physicsAccumulator_ > time_.fixedDeltaTime) physicsAccumulator_ = 0;  // fell behind: drop, don't spiral
}

// Objects go (with their work), preferences are handed to disk, the input edges cleared.
void World::FinishFrame() {
  Flush();
  services_.prefs->EndFrame();
  input_.ClearEdges();
  inFrameBody_ = false;
  ++time_.frameCount;
  inFrame_ = false;
}

// Only the objects noted since the last pass are visited, in creation order: one noted
// during the pass starts in it when it comes later than the one starting now, and in the
// next frame otherwise (as a walk over every object would have it).
void World::RunStarts(const GameObject* only) {
  if (pendingStarts_.empty()) return;
  std::uint64_t cursor = 0;
  while (!pendingStarts_.empty()) {
    std::pop_heap(pendingStarts_.begin(), pendingStarts_.end(), CreatedLater);
    GameObject* o = pendingStarts_.back();
    pendingStarts_.pop_back();
    if (o->serial_ < cursor) {
      startsLater_.push_back(o);
      continue;
    }
    cursor = o->serial_;
    if (o->template_ || o->flushed_ || !o->activeInHierarchy()) continue;
    if (only && !Under(*o, only)) {  // suspended: it starts once the world goes on
      startsLater_.push_back(o);
      continue;
    }
    for (std::size_t c = 0; c < o->components_.size(); ++c) {
      Component* comp = o->components_[c].get();
      if (comp->started_) continue;
      comp->started_ = true;
      comp->Start();
    }
  }
  for (GameObject* o : startsLater_) NoteStarts(*o);
  startsLater_.clear();
}

// An object that was created, gained a component or became active may have components to
// start; an inactive one is dropped at the pass and noted again when it becomes active.
void World::NoteStarts(GameObject& object) {
  if (object.template_) return;
  pendingStarts_.push_back(&object);
  std::push_heap(pendingStarts_.begin(), pendingStarts_.end(), CreatedLater);
}

void World::NoteStartsTree(GameObject& object) {
  NoteStarts(object);
  for (GameObject* child : object.children_)
    if (child->active_) NoteStartsTree(*child);
}

// Objects with a frame routine, kept in creation order; an object that gained its first one
// late is put in its place before the next pass. One that gains it during the pass runs in
// it when it comes after the object being updated, as if it had been in the list all along.
void World::NoteUpdater(GameObject& object) {
  if (!updatables_.empty() && (!updatables_.back() || updatables_.back()->serial_ > object.serial_))
    updatablesUnsorted_ = true;
  updatables_.push_back(&object);
  if (inUpdatePass_ && object.serial_ > updateCursor_) {
    lateUpdaters_.push_back(&object);
    std::push_heap(lateUpdaters_.begin(), lateUpdaters_.end(), CreatedLater);
  }
}

// Listed are the objects with a frame routine that are active in the hierarchy: the
// buttons of a hidden panel cost the frame nothing. Called when either changes.
void World::RefreshUpdater(GameObject& object) {
  const bool listed = object.updaters_ > 0 && !object.template_ && !object.flushed_ && object.activeInHierarchy();
  if (listed == object.listed_) return;
  object.listed_ = listed;
  if (listed)
    NoteUpdater(object);
  else
    DropUpdater(object);
}

// The object went from the list (compacted after a pass).
void World::DropUpdater(GameObject& object) {
  const auto it = std::find(updatables_.begin(), updatables_.end(), &object);
  if (it != updatables_.end()) *it = nullptr;
}

void World::SetUpdating(Component& component, bool on) {
  const bool was = component.wantsUpdate();
  if (on)
    component.hooks_ &= static_cast<std::uint8_t>(~Component::kAsleep);
  else
    component.hooks_ |= Component::kAsleep;
  GameObject& o = *component.owner_;
  if (component.wantsUpdate() == was) return;
  std::size_t index = 0;
  while (index < o.components_.size() && o.components_[index].get() != &component) ++index;
  if (on)
    o.updateParts_ |= GameObject::PartBit(index);
  else if (index < 63)  // the last bit stays set: it stands for many
    o.updateParts_ &= ~GameObject::PartBit(index);
  if (o.template_ || o.flushed_) return;
  if (on ? ++o.updaters_ == 1 : --o.updaters_ == 0) RefreshUpdater(o);
}

void World::RunUpdatesOf(GameObject& o) {
  updateCursor_ = o.serial_;
  if (o.flushed_ || !o.listed_) return;  // listed: active (one that went inactive left the list)
  // Only components whose bit is set are reached; the bits are read again after each
  // routine, which may wake or put to sleep another component of the object.
  for (std::size_t c = GameObject::NextPart(o.updateParts_, 0, o.components_.size()); c < o.components_.size();
       c = GameObject::NextPart(o.updateParts_, c + 1, o.components_.size())) {
    Component* comp = o.components_[c].get();
    if (comp->started_ && comp->wantsUpdate()) comp->Update();
  }
}

void World::RunUpdates(const GameObject* only) {
  if (updatablesUnsorted_) {
    std::erase(updatables_, nullptr);
    std::sort(updatables_.begin(), updatables_.end(),
              [](const GameObject* a, const GameObject* b) { return a->serial_ < b->serial_; });
    updatablesUnsorted_ = false;
  }
  // Objects created during this pass have not started and wait for the next frame.
  inUpdatePass_ = true;
  updateCursor_ = 0;
  const auto runLate = [this, only](std::uint64_t before) {
    while (!lateUpdaters_.empty() && lateUpdaters_.front()->serial_ < before) {
      std::pop_heap(lateUpdaters_.begin(), lateUpdaters_.end(), CreatedLater);
      GameObject* o = lateUpdaters_.back();
      lateUpdaters_.pop_back();
      if (o->serial_ > updateCursor_ && (!only || Under(*o, only))) RunUpdatesOf(*o);
    }
  };
  const std::size_t count = updatables_.size();
  for (std::size_t i = 0; i < count; ++i) {
    GameObject* o = updatables_[i];
    if (!o) continue;
    runLate(o->serial_);
    if (!only || Under(*o, only)) RunUpdatesOf(*o);
  }
  runLate(UINT64_MAX);
  inUpdatePass_ = false;
  std::erase(updatables_, nullptr);
}

// The few components with a late routine, in the order they were made.
void World::RunLateUpdates(const GameObject* only) {
  const std::size_t count = lateRoutines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = lateRoutines_[i];
    if (c->started_ && !c->owner_->flushed_ && c->owner_->activeInHierarchy() && (!only || Under(*c->owner_, only)))
      c->LateUpdate();
  }
}

void World::Invoke(Component& target, std::string_view operation, float delay) {
  scheduler_.Invoke(target, operation, delay);
}

void World::StartRoutine(Component& owner, Routine routine) {
  scheduler_.StartRoutine(owner, std::move(routine), inFrameBody_);
}

void World::MarkTree(GameObject& object, std::vector<GameObject*>& out) {
  if (object.flushed_) return;
  object.flushed_ = true;
  object.destroyPending_ = true;
  out.push_back(&object);
  for (GameObject* child : object.children_) MarkTree(*child, out);
}

void World::Flush() {
  scheduler_.DestroyDue([this](GameObject& o) { Destroy(o); });
  if (toFlush_.empty()) return;

  // The lists are members so their capacity is kept: a frame that destroys allocates nothing.
  std::vector<GameObject*>& gone = flushGone_;
  std::vector<GameObject*>& batch = flushBatch_;
  gone.clear();
  // OnDestroy may destroy further objects: keep going until nothing is left.
  while (!toFlush_.empty()) {
    batch.clear();
    batch.swap(toFlush_);
    const std::size_t first = gone.size();
    for (GameObject* o : batch) MarkTree(*o, gone);
    for (std::size_t i = first; i < gone.size(); ++i) RunOnDestroy(*gone[i]);
  }
  // Each staying parent is rid of its gone children in one pass: a long snake's parent loses
  // many of its thousand segments at once.
  std::vector<GameObject*>& pruned = flushParents_;
  pruned.clear();
  for (GameObject* o : gone) {
    o->listed_ = false;
    GameObject* parent = o->parent_;
    if (parent && !parent->flushed_ && std::find(pruned.begin(), pruned.end(), parent) == pruned.end()) {
      std::erase_if(parent->children_, [](const GameObject* c) { return c->flushed_; });
      pruned.push_back(parent);
    }
    tags_.Untag(*o);
  }
  pruned.clear();
  std::erase_if(updatables_, [](const GameObject* o) { return !o || o->flushed_; });
  if (std::erase_if(pendingStarts_, [](const GameObject* o) { return o->flushed_; }) > 0)
    std::make_heap(pendingStarts_.begin(), pendingStarts_.end(), CreatedLater);
  std::erase_if(lateRoutines_, [](const Component* c) { return c->owner_->flushed_; });
  DropFlushedObjects(gone);
  gone.clear();
  batch.clear();
  // Delayed calls and routines of flushed objects go with them.
  scheduler_.DropGone();
  if (suspended_ && !foreground_) Resume();  // the foreground went: the sound goes on at once
}

// Creation is refused while it runs (see RefuseCreationInOnDestroy), thrown through or not.
void World::RunOnDestroy(GameObject& object) {
  struct Done {
    const GameObject*& destroying;
    ~Done() { destroying = nullptr; }
  } done{destroying_};
  destroying_ = &object;
  for (std::size_t c = 0; c < object.components_.size(); ++c) object.components_[c]->OnDestroy();
}

// The list is in creation order: each gone object is found by its creation number and the
// rest close up behind it, so the live objects are not looked at one by one. The entries
// move (and the gone ones are released) in the order a remove_if would move them.
// Dropping the last owner expires every Ref to these objects.
void World::DropFlushedObjects(const std::vector<GameObject*>& gone) {
  if (gone.empty()) return;
  std::vector<std::size_t>& slots = flushSlots_;
  slots.clear();
  for (const GameObject* o : gone) {
    const auto at =
        std::lower_bound(objects_.begin(), objects_.end(), o->serial_,
                         [](const std::shared_ptr<GameObject>& p, std::uint64_t s) { return p->serial_ < s; });
    slots.push_back(static_cast<std::size_t>(at - objects_.begin()));
  }
  std::sort(slots.begin(), slots.end());
  std::size_t write = slots.front();
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const std::size_t end = k + 1 < slots.size() ? slots[k + 1] : objects_.size();
    for (std::size_t i = slots[k] + 1; i < end; ++i) objects_[write++] = std::move(objects_[i]);
  }
  objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(write), objects_.end());
}

// ---- the app -------------------------------------------------------------------------

void World::SetProfiling(bool on) {
  profiling_ = on;
  physics_->SetTiming(on);
  if (!on) profile_ = FrameProfile{};
}

void World::Quit() {
  quitRequested_ = true;
  if (services_.hooks.quit) services_.hooks.quit();
}

void World::CollectMemory() {
  if (services_.hooks.collectMemory) services_.hooks.collectMemory();
}

bool World::OpenUrl(std::string_view url) { return services_.external.links().Open(url); }

void World::SetAudio(std::unique_ptr<AudioBackend> audio) {
  if (!audio) return;
  services_.audio = std::move(audio);
  if (suspended_) services_.audio->Pause(true);
  if (services_.assets)
    for (const AudioClip* clip : services_.assets->Clips()) services_.audio->Preload(*clip);
}

// Handlers run between frames: a scene load they ask for waits until every handler ran,
// so no object is freed while it is being notified.
// Tells every started component of the active objects; a scene load it asks for happens
// after, unless a frame is running.
void World::NotifyStarted(void (*tell)(Component&, bool), bool value) {
  const bool wasInFrame = std::exchange(inFrame_, true);
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    if (o->template_ || o->flushed_ || !o->activeInHierarchy()) continue;
    for (std::size_t c = 0; c < o->components_.size(); ++c)
      if (o->components_[c]->started_) tell(*o->components_[c], value);
  }
  inFrame_ = wasInFrame;
  if (!inFrame_) DoPendingSceneLoad();
}

void World::NotifyFocus(bool focused) {
  NotifyStarted([](Component& c, bool f) { c.OnApplicationFocus(f); }, focused);
}

void World::NotifyPause(bool paused) {
  NotifyStarted([](Component& c, bool p) { c.OnApplicationPause(p); }, paused);
}

void World::NotifyQuit() {
  NotifyStarted([](Component& c, bool) { c.OnApplicationQuit(); }, false);
  services_.prefs->Flush();
}

}  // namespace sc
