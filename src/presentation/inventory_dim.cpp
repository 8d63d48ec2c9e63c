/*
 * Update keeps an empty flag for each slot, refreshed when the watch reports a change, and writes
 * the opacities from these flags every frame. Only alpha is touched, so the icon and count keep
 * their own colours.
 */
#include "presentation/inventory_dim.h"

#include "flow/pref_keys.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/ui/ui.h"

namespace sc {

void InventoryDim::Update() {
  const PrefsStore& prefs = world().prefs();
  if (prefsWatch_.Changed(prefs))
    for (std::size_t i = 0; i < kSlots; ++i)
      empty_[i] = !slots[i].countKey.name.empty() && Get(prefs, slots[i].countKey) == 0;
  for (std::size_t i = 0; i < kSlots; ++i) {
    const Slot& slot = slots[i];
    if (slot.countKey.name.empty()) continue;
    const float alpha = empty_[i] ? dimmed : 1.0f;
    if (slot.icon) slot.icon->color.a = alpha;
    if (slot.count) slot.count->color.a = alpha;
  }
}

}  // namespace sc
