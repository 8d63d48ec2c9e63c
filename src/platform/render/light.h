#pragma once
// A point light: a soft round glow of `color` added over what is drawn below it, brightest
// at its object and gone at `range` world units. Intensity 0 draws nothing; the glow's
// strength is the intensity, capped at 1.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sc {

class World;

class Light final : public ComponentOf<Light> {
 public:
  Color color;
  float intensity = 1;
  float range = 4;       // radius of the glow, world units
  int sortingOrder = 0;  // drawn among the sprites by this order
  bool enabled = true;

  // Whether it gives any glow, and how strong (the intensity capped at 1).
  bool glows() const { return enabled && intensity > 0 && range > 0; }
  float strength() const { return intensity < 1 ? intensity : 1.0f; }
};

// A light as a renderer draws it this frame.
struct DrawnLight {
  Vec2 centre;      // world position
  float range = 0;  // world radius
  Color color;
  float strength = 0;  // intensity capped to 0..1
  int sortingOrder = 0;
};

// The lights of active objects that give any glow, in creation order. `out` is reused.
void VisibleLights(const World& world, std::vector<DrawnLight>& out);

}  // namespace sc
