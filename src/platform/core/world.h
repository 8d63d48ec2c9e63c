#pragma once
// The world: every scene object of the loaded scene, the clock, input, physics, the
// delayed calls and routines, and the services the game reaches (preferences, audio,
// assets, random draws, the app itself).
//
// One frame (Frame()), in this order:
//   input    pointer edges are routed to UI buttons, then focus keys to the focused one
//   starts   Start() of every object that became active since the last frame
//   physics  fixed steps fed from an accumulator, each followed by its contact dispatch
//   update   Update() of every started component of an active object, in creation order,
//            then LateUpdate() of those that have one
//   delayed  delayed calls and routines that are due, in (due time, request order)
//   end      end-of-frame routines
//   flush    objects marked for destruction (and due delayed destructions) go, with their
//            children, bodies, delayed calls and routines; preferences are handed to disk;
//            the frame's input edges (pointer down/up, back key, keys down) are cleared,
//            the held pointer and its position kept
//   load     a requested scene load happens here
// While the world is suspended (Suspend: a full-screen ad covers the app, as a phone's
// platform suspends it) a frame runs only the foreground's part of the first five phases:
// the clock, physics, every other frame routine, delayed call and routine wait stand still.
// Rendering is the app's business after Frame() returns. Input for the next frame is set
// between frames; callers never clear it themselves.
//
// The world keeps the objects and runs the frame; it hands three concepts to parts of its
// own: the Scheduler (delayed calls, routines, delayed destructions), the TagIndex (look-ups
// by tag) and the Recycler (flushed copies kept for reuse).
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/block_pool.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/recycler.h"
#include "platform/core/routine.h"
#include "platform/core/scheduler.h"
#include "platform/core/tag_index.h"
#include "platform/core/time.h"
#include "platform/io/assets.h"
#include "platform/io/input.h"
#include "platform/media/audio.h"
#include "platform/media/video_decoder.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/services/ad_service.h"
#include "platform/services/external_services.h"
#include "platform/ui/focus.h"
#include "platform/ui/play_area.h"
#include "platform/ui/ui.h"

namespace sc {

class PrefsStore;

// Time spent in each phase of the last frame, microseconds, written only while the world's
// profiling is on (SetProfiling; all zero otherwise). The world writes the phases of
// Frame(); `load` is a scene load at the frame's end, kept out of `flush`. `render` is
// written by whoever draws the frame (the app), after Frame() returns.
struct FrameProfile {
  double input = 0, starts = 0, physics = 0, contacts = 0, update = 0, delayed = 0, flush = 0, load = 0, render = 0;
  double total() const { return input + starts + physics + contacts + update + delayed + flush + load + render; }
  double box2d = 0;  // the part of `physics` that is Box2D's own step, not in the total
};

// What the app does that the game may ask for. Headless runs and tests use the defaults.
struct AppHooks {
  std::function<void()> quit;           // leave the app after this frame
  std::function<void()> collectMemory;  // hint that much memory was freed
  // A game is over with this score and longest length (called inside the frame that ends
  // it): the app's record of that game, kept with its leaderboard row; empty when none.
  std::function<std::string(std::int64_t score, std::int32_t length)> gameOver;
};

struct WorldServices {
  std::unique_ptr<PrefsStore> prefs;    // required
  std::unique_ptr<AudioBackend> audio;  // silent when empty
  std::unique_ptr<AdService> ads;       // no ads (NullAdService) when empty
  std::shared_ptr<Assets> assets;       // required for scenes that load sprites and clips
  ExternalServices external;            // social SDK, leaderboard, share sheet, links, 2nd banner
  VideoDecoderFactory videoDecoders;    // no video (players fail) when empty
  AppHooks hooks;
  std::uint64_t seed = 1;
  int screenWidth = 540, screenHeight = 960;
};

class World {
 public:
  explicit World(WorldServices services);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Objects. None may be made while an OnDestroy runs: CreateObject, CreateTemplate and
  // Instantiate then throw std::logic_error naming the object.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // A template: never starts, runs, draws or collides; only copied.
  GameObject& CreateTemplate(std::string name);
  // A copy of `original` and its children (active, with copies of its components) at the
  // given world position and rotation, under `parent` (a root object when null).
  GameObject& Instantiate(const GameObject& original, Vec3 position, float rotation, GameObject* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
  // Copies of this template (and of each of its children) keep their memory when they
  // are flushed, and a later copy of the same part takes it back, remade as a new copy
  // would be: for objects made over and over in play, so play allocates nothing. `spares`
  // copies' memory is made now (nothing of them runs, wakes or collides). Ends with the
  // scene.
  void RecycleCopiesOf(const GameObject& templ, std::size_t spares = 0);
  // Marks for destruction at the end of this frame, or after `delay` seconds. A second
  // delayed request does not move the first.
  void Destroy(GameObject& object, float delay = 0);
  GameObject* FindWithTag(std::string_view tag) const;
  void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  // FindAllWithTag for each of several tags: each list gets what FindAllWithTag gives it.
  struct TagQuery {
    std::string_view tag;
    std::vector<GameObject*>* out;
  };
  void FindAllWithTags(std::initializer_list<TagQuery> queries) const;
  GameObject* Find(std::string_view name) const;
  template <class T>
  T* FindObjectOfType() const;
  std::size_t objectCount() const;  // live objects of the scene, templates excluded
  const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }

  // Scenes: builders by number; a load takes effect at the end of the current frame (or at
  // once before the first frame). Every object, delayed call and routine of the old scene
  // ends; class-wide fields keep their values. A built scene whose button has no target or
  // calls an operation its target lacks throws std::logic_error naming the button.
  using SceneBuilder = std::function<void(World&)>;
  void SetSceneBuilder(int sceneIndex, SceneBuilder builder);
  void LoadScene(int sceneIndex);
  int sceneIndex() const { return sceneIndex_; }
  // Called at each scene load once the old scene has gone and before the new one is built:
  // what the new scene starts from (the clock, the random state, stored values) is
  // settled there. The physics world is made anew at each load, so a scene plays the same
  // whatever scenes ran before it. One listener, replaced by the next.
  void SetSceneLoadListener(std::function<void(int sceneIndex)> listener) { onSceneLoad_ = std::move(listener); }

  // One frame of `dt` seconds (before clamping and scaling).
  void Frame(float dt);

  // A full-screen interruption: from the next frame on, only `foreground` and what lies
  // under it start, run their frame routines and take presses (the UI gives it every
  // press when it is a modal panel); the game's clock (time, deltaTime, smoothDeltaTime),
  // physics, every other frame routine, the delayed calls and routines (their waits
  // included) stand where they are, and the audio is paused at once. Frames still count
  // (frameCount) and unscaledDeltaTime still tells each frame's step, for the foreground's
  // own countdown. Resume(), the foreground going or a scene load ends it: the audio goes
  // on at once, the rest from the next frame, exactly where it stood.
  void Suspend(GameObject& foreground);
  void Resume();
  bool suspended() const { return suspended_ && foreground_; }

  // Delayed calls and routines (used through Component::Invoke / StartCoroutine).
  void Invoke(Component& target, std::string_view operation, float delay);
  void StartRoutine(Component& owner, Routine routine);
  std::size_t pendingDelayedCalls() const { return scheduler_.pendingCalls(); }
  std::size_t runningRoutines() const { return scheduler_.runningRoutines(); }
  // Objects the frame visits for frame routines (those with one awake), after a pass.
  std::size_t updatingObjects() const { return updatables_.size(); }

  // Services.
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Physics2D& physics() { return *physics_; }
  PrefsStore& prefs() { return *services_.prefs; }
  AudioBackend& audio() { return *services_.audio; }
  AdService& ads() { return *services_.ads; }
  ExternalServices& external() { return services_.external; }
  // Swaps the audio backend before anything has played (the app opens the device only
  // once the scene's assets have loaded, so a broken install reports just that). Every
  // clip looked up so far is decoded now, so no frame decodes one.
  void SetAudio(std::unique_ptr<AudioBackend> audio);
  Assets& assets() { return *services_.assets; }
  // A decoder for one video, or null when this world has no video backend.
  std::unique_ptr<VideoDecoder> MakeVideoDecoder() const {
    return services_.videoDecoders ? services_.videoDecoders() : nullptr;
  }
  Random& random() { return random_; }
  Camera* mainCamera() const;
  int screenWidth() const { return services_.screenWidth; }
  int screenHeight() const { return services_.screenHeight; }
  // The field's letterboxed rectangle in the screen: the camera, the lanes and the
  // pointer's steering use it; the UI is placed against the whole screen.
  const PlayArea& playArea() const { return playArea_; }
  void SetScreenSize(int width, int height);
  const FrameProfile& profile() const { return profile_; }
  FrameProfile& profile() { return profile_; }
  // Phase timing costs clock readings every frame and step, so it runs only while someone
  // looks (the profile overlay, a benchmark). Off by default; switching off clears the profile.
  void SetProfiling(bool on);
  bool profiling() const { return profiling_; }
  const Focus& focus() const { return focus_; }
  BlockPool& routineFrames() { return *blocks_; }

  // The app.
  const AppHooks& hooks() const { return services_.hooks; }
  void Quit();
  bool quitRequested() const { return quitRequested_; }
  void CollectMemory();
  // Hands a web link to the link opener of the external services (https links only).
  bool OpenUrl(std::string_view url);
  // Called after every button press has run its operation (a click sound, say); one
  // listener, replaced by the next.
  void SetButtonClickListener(std::function<void(const UiButton&)> listener) { onButtonClick_ = std::move(listener); }
  // Notifications from the app, delivered to every component of active objects.
  void NotifyFocus(bool focused);
  void NotifyPause(bool paused);
  void NotifyQuit();

 private:
  friend class GameObject;
  friend class Component;
  GameObject& Adopt(std::shared_ptr<GameObject> object, GameObject* parent);
  // Throws when an OnDestroy runs (see CreateObject).
  void RefuseCreationInOnDestroy(std::string_view name) const;
  GameObject& CopyTree(const GameObject& original, GameObject* parent);
  // A copy made as a root (`parent` may lie inside `original`), active, then linked under
  // `parent`; not awake yet.
  GameObject& ActiveCopyUnder(const GameObject& original, GameObject* parent);
  GameObject& NewCopy(const GameObject& original, GameObject* parent);
  void AwakeTree(GameObject& object);
  // Min-heap order on creation number, for the lists of objects with work to do.
  static bool CreatedLater(const GameObject* a, const GameObject* b);
  // The phases of Frame().
  void AdvanceClock(float dt);
  void RouteInput();
  void RunStarts(const GameObject* only);
  void StepPhysics();
  void RunUpdates(const GameObject* only);
  void RunLateUpdates(const GameObject* only);
  void FinishFrame();
  // Who gets started and updated.
  void NoteStarts(GameObject& object);
  void NoteStartsTree(GameObject& object);
  void RunUpdatesOf(GameObject& object);
  void NoteUpdater(GameObject& object);
  void RefreshUpdater(GameObject& object);
  void RefreshUpdaters(GameObject& tree);
  void DropUpdater(GameObject& object);
  void SetUpdating(Component& component, bool on);
  void NotifyStarted(void (*tell)(Component&, bool), bool value);
  // Destruction.
  void Flush();
  void RunOnDestroy(GameObject& object);
  void DropFlushedObjects(const std::vector<GameObject*>& gone);
  void MarkTree(GameObject& object, std::vector<GameObject*>& out);
  void Retag(GameObject& object) { tags_.Retag(object); }
  void PrepareTag(std::string_view tag) { tags_.Prepare(tag); }
  void UnloadScene();
  void DoPendingSceneLoad();

  WorldServices services_;
  PlayArea playArea_;  // follows the screen's size (every world-to-screen mapping reads it)
  Time time_;
  Input input_;
  Random random_;
  std::unique_ptr<Physics2D> physics_;
  UiSystem ui_;
  Focus focus_;
  std::function<void(const UiButton&)> onButtonClick_;
  std::function<void(int)> onSceneLoad_;
  FrameProfile profile_;
  bool profiling_ = false;

  std::shared_ptr<BlockPool> blocks_;                 // routine frames and recycled objects' control blocks
  Recycler recycler_;                                 // flushed copies kept for reuse, by template part
  std::vector<std::shared_ptr<GameObject>> objects_;  // creation order
  std::vector<GameObject*> toFlush_;
  std::vector<GameObject*> flushBatch_, flushGone_, flushParents_;  // Flush's lists, kept for their capacity
  std::vector<std::size_t> flushSlots_;                             // where the gone objects stand in objects_
  const GameObject* destroying_ = nullptr;                          // the object whose OnDestroy runs
  // Objects with a frame routine, creation order; an entry is nulled when its last routine
  // sleeps and the list is compacted after the pass.
  std::vector<GameObject*> updatables_;
  bool updatablesUnsorted_ = false;
  bool inUpdatePass_ = false;
  std::vector<GameObject*> lateUpdaters_;  // a heap on creation order: woken during the pass
  std::uint64_t updateCursor_ = 0;         // creation number of the object the pass is at
  // Objects that may have components to start: a heap on creation order, duplicates allowed.
  std::vector<GameObject*> pendingStarts_;
  std::vector<GameObject*> startsLater_;
  TagIndex tags_{objects_};               // live objects by tag
  std::vector<Component*> lateRoutines_;  // components with a late routine, creation order
  std::uint64_t nextSerial_ = 1;
  Scheduler scheduler_{time_};  // delayed calls, routines and delayed destructions
  bool inFrame_ = false;        // a frame, scene build or notification runs: scene loads wait
  bool inFrameBody_ = false;    // Frame() runs, up to and including its flush
  std::vector<std::pair<int, SceneBuilder>> builders_;
  int sceneIndex_ = -1;
  int pendingScene_ = -1;
  bool quitRequested_ = false;
  double physicsAccumulator_ = 0;
  bool suspended_ = false;                 // Suspend() is in force (while its foreground lives)
  Ref<GameObject> foreground_;             // what runs while suspended
  const GameObject* frozenFor_ = nullptr;  // this frame runs only this tree (set at its start)
  std::chrono::steady_clock::time_point startedAt_;
};

template <class T>
T* World::FindObjectOfType() const {
  for (const auto& o : objects_)
    if (!o->isTemplate() && !o->destroyPending() && o->activeInHierarchy())
      if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}

inline World& Component::world() const { return owner_->world(); }

}  // namespace sc
