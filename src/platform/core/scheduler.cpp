#include "platform/core/scheduler.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace sc {

namespace {
// Min-heap order on (due, sequence): std heaps keep the largest first, so invert.
bool LaterThan(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.sequence > b.sequence; }
}  // namespace

Scheduler::Scheduler(const Time& time) : time_(time) {
  // At a size play rarely passes, so their growth does not land in play.
  delayed_.reserve(256);
  dueNow_.reserve(256);
  delayedDestroys_.reserve(128);
  endedRoutines_.reserve(32);
  routines_.reserve(1024);
  startedRoutines_.reserve(32);
}

Scheduler::~Scheduler() = default;

void Scheduler::Invoke(Component& target, std::string_view operation, float delay) {
  const NamedOp* op = target.FindOperation(operation);
  if (!op) {
    log::Error("Invoke: '" + target.gameObject().name + "' has no operation named '" + std::string(operation) + "'");
    return;
  }
  delayed_.push_back(
      {time_.time + std::max(0.0f, delay), sequence_++, target.gameObject().weak_from_this(), &target, op->call});
  std::push_heap(delayed_.begin(), delayed_.end(), [](const Delayed& a, const Delayed& b) { return LaterThan(a, b); });
}

void Scheduler::StartRoutine(Component& owner, Routine routine, bool inFrame) {
  const std::int64_t frame = inFrame ? time_.frameCount : time_.frameCount - 1;
  RunningRoutine r{owner.gameObject().weak_from_this(), &owner, std::move(routine), 0, 0, frame, false};
  if (!r.routine.Resume()) return;  // ran to its end at once
  r.due = time_.time + r.routine.seconds();
  r.sequence = sequence_++;
  r.afterEnd = inEndPass_;
  (inRoutinePass_ ? startedRoutines_ : routines_).push_back(std::move(r));
}

void Scheduler::DestroyLater(GameObject& object, float delay) {
  delayedDestroys_.push_back({time_.time + delay, object.weak_from_this()});
}

void Scheduler::RunDue() {
  auto later = [](const Delayed& a, const Delayed& b) { return LaterThan(a, b); };
  // Take out everything due now first: calls requested (and routines suspended) while these
  // run wait for the next pass.
  dueNow_.clear();
  while (!delayed_.empty() && Due(delayed_.front().due)) {
    std::pop_heap(delayed_.begin(), delayed_.end(), later);
    dueNow_.push_back(delayed_.back());
    delayed_.pop_back();
  }
  dueRoutines_.clear();
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    const RunningRoutine& r = routines_[i];
    bool due = false;
    switch (r.routine.wait()) {
      case WaitKind::Seconds:
        due = Due(r.due);
        break;
      case WaitKind::NextFrame:
        due = r.frame < time_.frameCount;
        break;
      case WaitKind::EndOfFrame:
        break;
      case WaitKind::None:
        due = true;
        break;
    }
    if (due || r.alive.expired()) dueRoutines_.push_back(i);
  }
  std::sort(dueRoutines_.begin(), dueRoutines_.end(),
            [&](std::size_t a, std::size_t b) { return LaterThan(routines_[b], routines_[a]); });

  // Calls and routines run together in (due time, request order). Routines started in here
  // are kept aside, so routines_ stays put while it is walked.
  inRoutinePass_ = true;
  inEndPass_ = false;
  std::size_t call = 0, routine = 0;
  while (call < dueNow_.size() || routine < dueRoutines_.size()) {
    const bool takeCall = routine == dueRoutines_.size() ||
                          (call < dueNow_.size() && LaterThan(routines_[dueRoutines_[routine]], dueNow_[call]));
    if (takeCall) {
      const Delayed& d = dueNow_[call++];
      if (!d.alive.expired()) d.call(*d.target);
    } else {
      ResumeRoutine(routines_[dueRoutines_[routine++]]);
    }
  }
  EndRoutinePass();
}

void Scheduler::RunEndOfFrame() {
  inRoutinePass_ = true;
  inEndPass_ = true;
  for (auto& r : routines_) {
    const bool due = r.routine.wait() == WaitKind::EndOfFrame && !(r.frame == time_.frameCount && r.afterEnd);
    if (due || r.alive.expired()) ResumeRoutine(r);
  }
  EndRoutinePass();
  inEndPass_ = false;
}

// Resumes one routine that is due; one whose object has gone is ended without resuming.
void Scheduler::ResumeRoutine(RunningRoutine& r) {
  if (r.alive.expired() || !r.routine.Resume()) {
    r.routine = Routine();
    return;
  }
  r.due = time_.time + r.routine.seconds();
  r.sequence = sequence_++;
  r.frame = time_.frameCount;
  r.afterEnd = inEndPass_;
}

// Ended routines go; those started during the pass join the list.
void Scheduler::EndRoutinePass() {
  std::erase_if(routines_, [](const RunningRoutine& r) { return r.routine.done(); });
  for (auto& r : startedRoutines_) routines_.push_back(std::move(r));
  startedRoutines_.clear();
  inRoutinePass_ = false;
}

void Scheduler::DropGone() {
  const auto gone = [](const auto& entry) { return entry.alive.expired(); };
  if (std::erase_if(delayed_, gone) > 0)
    std::make_heap(delayed_.begin(), delayed_.end(),
                   [](const Delayed& a, const Delayed& b) { return LaterThan(a, b); });
  // Frames are destroyed after they left the list: their locals' destructors may reach the world.
  std::vector<RunningRoutine>& ended = endedRoutines_;
  for (auto& r : routines_)
    if (gone(r)) ended.push_back(std::move(r));
  if (!ended.empty()) std::erase_if(routines_, [](const RunningRoutine& r) { return r.routine.done(); });
  ended.clear();
}

void Scheduler::Clear() {
  delayed_.clear();
  delayedDestroys_.clear();
  // Routine frames are destroyed after they left the lists (see DropGone), which keep their
  // capacity.
  std::vector<RunningRoutine> ended;
  ended.reserve(routines_.size() + startedRoutines_.size());
  for (auto& r : routines_) ended.push_back(std::move(r));
  routines_.clear();
  for (auto& r : startedRoutines_) ended.push_back(std::move(r));
  startedRoutines_.clear();
}

}  // namespace sc
