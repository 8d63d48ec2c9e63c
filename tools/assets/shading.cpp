/*
 * Builds shaders as closures from position to colour and pairs them with signed-distance shapes to
 * draw on a Canvas. The closures capture by value, so they outlive the call that made them. Blocks
 * and badges are layered back to front: a full-size rim, then a smaller face that leaves the rim
 * showing.
 */
#include "shading.h"

#include <algorithm>

namespace sc::art {

Shader vertical(Rgba colour, float y0, float y1, float top, float bottom) {
  // Beyond y0 and y1 the end brightness holds. The two must differ, as their difference is the
  // divisor.
  return [=](V2 p) { return scaled(colour, top + (bottom - top) * std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

Shader ball(Rgba colour, V2 centre, float radius, float bright, float dark) {
  const V2 light = centre + V2{-0.35f * radius, -0.4f * radius};
  return [=](V2 p) {
    // The light lies about 0.53 radius off centre, so the far edge is about 1.53 radius away and t
    // peaks near 0.96, just short of full `dark`.
    const float t = std::clamp(length(p - light) / (1.6f * radius), 0.0f, 1.0f);
    return scaled(colour, bright + (dark - bright) * t * t);
  };
}

void highlight(Canvas& c, V2 centre, float radius, float strength) {
  c.shade([=](V2 p) { return sd_circle(p, centre, radius); },
          [=](V2 p) {
            const float t = std::clamp(1.0f - length(p - centre) / radius, 0.0f, 1.0f);
            return grey(1.0f, strength * t * t);
          });
}

void draw_block(Canvas& c, V2 centre, float size, float radius, Rgba colour, float rim_top, float rim_bottom) {
  const float h = size * 0.5f;
  const float top = centre.y - h;
  const float bottom = centre.y + h;
  c.shade(
      [=](V2 p) {
        return sd_round_box(p, centre, {h, h}, radius);
      },
      vertical(colour, top, bottom, rim_top, rim_bottom));
  const float side = size * 0.025f;
  const float base = size * 0.075f;
  // Moving the face up leaves `side` clear at the top and `base` at the bottom: for size 40, 1
  // pixel and 3.
  const V2 face_c{centre.x, centre.y - (base - side) * 0.5f};
  const V2 face_h{h - side, h - (side + base) * 0.5f};
  c.shade([=](V2 p) { return sd_round_box(p, face_c, face_h, std::max(radius - side, 1.0f)); },
          vertical(colour, top, bottom, 1.0f, 0.95f));
}

Canvas pickup_badge(Rgba accent) {
  Canvas c(64, 64);
  const V2 m{32, 32};
  c.shade([=](V2 p) { return sd_circle(p, m, 30.5f); }, vertical(accent, 2, 62, 1.1f, 0.8f));
  c.shade([=](V2 p) { return sd_circle(p, m, 26.5f); }, vertical(kWhite, 6, 58, 1.0f, 0.88f));
  return c;
}

}  // namespace sc::art
