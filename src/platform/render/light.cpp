/*
 * Collects the glows of a world's active objects into a flat list, one entry for each glowing
 * Light.
 */
#include "platform/render/light.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace sc {

void VisibleLights(const World& world, std::vector<DrawnLight>& out) {
  // Clearing first keeps lights from an earlier call out.
  out.clear();
  for (const auto& o : world.objects()) {
    if (o->isTemplate() || !o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      const auto* light = ComponentCast<Light>(c.get());
      if (!light || !light->glows()) continue;
      out.push_back({o->position().xy(), light->range, light->color, light->strength(), light->sortingOrder});
    }
  }
}

}  // namespace sc
