#include "presentation/inventory_dim.h"

#include "platform/io/prefs_store.h"
#include "platform/ui/ui.h"
#include "platform/core/world.h"

namespace sc {

void InventoryDim::Update() {
  const PrefsStore& prefs = world().prefs();
  if (prefsWatch_.Changed(prefs))
    for (std::size_t i = 0; i < kSlots; ++i)
      empty_[i] = !slots[i].countKey.empty() && prefs.GetInt(slots[i].countKey, 0) == 0;
  for (std::size_t i = 0; i < kSlots; ++i) {
    const Slot& slot = slots[i];
    if (slot.countKey.empty()) continue;
    const float alpha = empty_[i] ? dimmed : 1.0f;
    if (slot.icon) slot.icon->color.a = alpha;
    if (slot.count) slot.count->color.a = alpha;
  }
}

}  // namespace sc
