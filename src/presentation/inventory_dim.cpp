#include "presentation/inventory_dim.h"

#include "platform/prefs_store.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sc {

void InventoryDim::Update() {
  const PrefsStore& prefs = world().prefs();
  for (const Slot& slot : slots) {
    if (slot.countKey.empty()) continue;
    const float alpha = prefs.GetInt(slot.countKey, 0) == 0 ? dimmed : 1.0f;
    if (slot.icon) slot.icon->color.a = alpha;
    if (slot.count) slot.count->color.a = alpha;
  }
}

}  // namespace sc
