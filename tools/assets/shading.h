#pragma once
// Shading and drawing pieces that several sprites share: gradients, ball light, highlights,
// the bevelled block and the round pickup badge.
#include "canvas.h"

namespace sc::art {

inline constexpr Rgba kWhite = grey(1.0f);
inline constexpr Rgba kGlyph = hex(0x2B2F3A);

// A light vertical gradient from `top` to `bottom` brightness between y0 and y1.
Shader vertical(Rgba colour, float y0, float y1, float top, float bottom);
// Ball shading: brighter toward a light spot up and to the left.
Shader ball(Rgba colour, V2 centre, float radius, float bright, float dark);
// Soft round highlight, strongest at the centre.
void highlight(Canvas& c, V2 centre, float radius, float strength);
// A block with a darker rim that is thickest at the bottom, like a bevel.
void draw_block(Canvas& c, V2 centre, float size, float radius, Rgba colour, float rim_top, float rim_bottom);
// Round badge behind every pickup icon: coloured rim, light face.
Canvas pickup_badge(Rgba accent);

}  // namespace sc::art
