#pragma once
// The field's blocks, bars and pellets in the order the climbing head leaves them behind.
// They go once they stand 10 units below the head, a check each makes in its own frame
// routine; while far ahead of that line they sleep, and this queue wakes each one as the
// head comes near enough, so the check runs in every frame where it could hold. Blocks and
// bars stay where they were placed (a block is too heavy to be pushed), so their placing
// height orders them; a pellet that moves keeps its routine from then on.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace sc {

class GameObject;

class FieldCull {
 public:
  // Objects standing at least this far below the head are woken (they go at 10).
  static constexpr float kWakeBelow = 3;

  // The queue of the block or food spawner `object` was placed under (its nearest ancestor
  // that is one), or null when it has none.
  static FieldCull* Of(const GameObject& object);

  // Watches `component` standing at `height`; `wake` is called once when the head is near,
  // never for a component gone by then. Room for 128 at first; when full, drops the gone
  // entries before it grows.
  void Add(Component& component, float height, void (*wake)(Component&));
  // Puts `part` (whose class lets this queue set its `near_`) on the queue of its spawner,
  // standing at `height`: the head coming near sets `near_` and wakes its frame routine.
  // False when it stands under no spawner.
  template <class T>
  static bool Watch(T& part, float height) {
    FieldCull* cull = Of(part.gameObject());
    if (!cull) return false;
    cull->Add(part, height, [](Component& c) {
      auto& woken = static_cast<T&>(c);
      woken.near_ = true;
      woken.EnableUpdate(true);
    });
    return true;
  }
  // Wakes every watched object that now stands kWakeBelow or more below `headY`, and
  // forgets it.
  void Wake(float headY);

 private:
  struct Entry {
    float height;
    std::uint64_t order;  // when it was added: entries at one height (a row) wake in that order
    Ref<Component> target;
    void (*wake)(Component&);
  };
  std::vector<Entry> entries_;  // a heap, lowest first, then first added
  std::uint64_t added_ = 0;
};

}  // namespace sc
