#include "field/field_cull.h"

#include <algorithm>

#include "field/blocks_manager.h"
#include "field/food_manager.h"
#include "platform/core/game_object.h"

namespace sc {

namespace {
// A total order: the heap's order among equal keys is the standard library's own and differs
// between them, so a row of blocks at one height would wake in another order elsewhere.
bool Higher(const auto& a, const auto& b) { return a.height != b.height ? a.height > b.height : a.order > b.order; }
}  // namespace

FieldCull* FieldCull::Of(const GameObject& object) {
  for (const GameObject* o = object.parent(); o; o = o->parent()) {
    if (auto* blocks = o->GetComponent<BlocksManager>()) return &blocks->cull;
    if (auto* food = o->GetComponent<FoodManager>()) return &food->cull;
  }
  return nullptr;
}

void FieldCull::Add(Component& component, float height, void (*wake)(Component&)) {
  if (entries_.capacity() == 0) entries_.reserve(128);  // more than ever stand ahead at once
  // Full: drop what has gone already (spent blocks, bars taken away, a cleared field
  // above a new game's head) rather than grow.
  if (entries_.size() == entries_.capacity() && std::erase_if(entries_, [](const Entry& e) { return !e.target; }) > 0)
    std::make_heap(entries_.begin(), entries_.end(), Higher<Entry, Entry>);
  entries_.push_back({height, added_++, Ref<Component>(component), wake});
  std::push_heap(entries_.begin(), entries_.end(), Higher<Entry, Entry>);
}

void FieldCull::Wake(float headY) {
  while (!entries_.empty() && entries_.front().height <= headY - kWakeBelow) {
    std::pop_heap(entries_.begin(), entries_.end(), Higher<Entry, Entry>);
    const Entry e = std::move(entries_.back());
    entries_.pop_back();
    if (Component* c = e.target.get()) e.wake(*c);
  }
}

}  // namespace sc
