#pragma once
// The world's scheduler: delayed calls (Component::Invoke), routines
// (Component::StartCoroutine) and delayed destructions, each run when its game time or its
// frame comes. It reads the world's clock and never owns an object: work whose object has
// gone is dropped, never run.
//
// Ordering rules:
// - Delayed calls and routines that are due run together in (due time, request sequence);
//   one counter numbers both the requests and the routines' suspensions, so work asked for
//   at the same due time runs in the order it was asked for.
// - What is requested (or suspended) while the due work runs waits for the next pass.
// - End-of-frame routines run after every delayed call of the frame, each at most once per
//   frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/time.h"

namespace sc {

class Component;
class GameObject;

// Due times are compared with a little slack so a delay of 0.1 s at 1/60 s frames runs on
// the sixth frame whatever the rounding of the running sum. The physics accumulator, fed
// from the same sum, uses it too.
inline constexpr double kTimeSlack = 1e-7;

class Scheduler {
 public:
  // `time` is the world's clock, read at every request and every pass.
  explicit Scheduler(const Time& time);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // The named operation of `target` after `delay` seconds (none below zero). An unknown name
  // is logged and ignored.
  void Invoke(Component& target, std::string_view operation, float delay);
  // Runs `routine` up to its first wait and keeps it when it waits. Between frames (`inFrame`
  // false: scene builders, notifications) it counts as suspended in the last frame, so
  // NextFrame resumes it in the coming one rather than the one after.
  void StartRoutine(Component& owner, Routine routine, bool inFrame);
  // `object` is to be destroyed `delay` seconds from now.
  void DestroyLater(GameObject& object, float delay);

  // The delayed calls and routines due now, in (due time, request order).
  void RunDue();
  // The routines waiting for the end of this frame.
  void RunEndOfFrame();
  // Hands every live object whose delayed destruction is due to `destroy`, then forgets it.
  template <class Destroy>
  void DestroyDue(Destroy&& destroy);
  // Drops the delayed calls and routines of objects that have gone, so no routine frame
  // outlives the component it points at and the counts tell only live work.
  void DropGone();
  // Ends every delayed call, routine and delayed destruction (the scene ends).
  void Clear();

  std::size_t pendingCalls() const { return delayed_.size(); }
  std::size_t runningRoutines() const { return routines_.size(); }

 private:
  struct Delayed {
    double due;
    std::uint64_t sequence;
    std::weak_ptr<GameObject> alive;
    Component* target;
    void (*call)(Component&);
  };
  struct RunningRoutine {
    std::weak_ptr<GameObject> alive;
    Component* owner;
    Routine routine;
    double due;              // for WaitForSeconds (suspension time for the other waits)
    std::uint64_t sequence;  // when it suspended, on the delayed calls' counter
    std::int64_t frame;      // frame in which it last suspended
    bool afterEnd;           // suspended during that frame's end-of-frame pass
  };
  struct DelayedDestroy {
    double due;
    std::weak_ptr<GameObject> alive;
  };

  void ResumeRoutine(RunningRoutine& r);
  void EndRoutinePass();
  bool Due(double due) const { return due <= time_.time + kTimeSlack; }

  const Time& time_;
  std::vector<Delayed> delayed_;  // a heap on (due, sequence)
  std::vector<Delayed> dueNow_;
  std::uint64_t sequence_ = 0;
  std::vector<RunningRoutine> routines_;
  std::vector<RunningRoutine> startedRoutines_;  // started during a routine pass
  std::vector<std::size_t> dueRoutines_;         // indices into routines_ due in this pass
  std::vector<RunningRoutine> endedRoutines_;    // routines of flushed objects, kept for capacity
  bool inRoutinePass_ = false;
  bool inEndPass_ = false;
  std::vector<DelayedDestroy> delayedDestroys_;
};

template <class Destroy>
void Scheduler::DestroyDue(Destroy&& destroy) {
  for (DelayedDestroy& d : delayedDestroys_)
    if (Due(d.due))
      if (auto object = d.alive.lock()) {
        destroy(*object);
        d.alive.reset();
      }
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return d.alive.expired(); });
}

}  // namespace sc
