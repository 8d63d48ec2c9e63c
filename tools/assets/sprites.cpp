/*
 * Draws the game's sprites in code and hands them out as a list of named recipes. A sprite
 * function makes its own Canvas, lays shapes on it from back to front and returns it, so
 * reordering the calls changes what covers what. Shapes are signed distances, negative inside: min
 * joins two, max keeps their overlap, max with a negated distance cuts a hole, and subtracting a
 * constant grows a shape and rounds its corners. Coordinates are canvas pixels with y growing
 * downwards. No state passes between sprites; sprite_recipes pairs names with functions and adds
 * the skins at the end.
 */
#include "sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "scenery_art.h"
#include "shading.h"
#include "skins.h"
#include "waiting.h"

namespace sc::art {
namespace {

// Takes the same centre and size arguments as make_block_look, so the plain and the coloured
// blocks keep one outline; change both together.
Canvas make_block() {
  Canvas c(128, 128);
  draw_block(c, {64, 64}, 126, 22, kWhite, 0.9f, 0.8f);
  return c;
}

// The block looks: saturated colours light enough that the dark digit reads on every one,
// none of them the food's yellow.
constexpr std::array<Rgba, 6> kBlockLooks = {hex(0xFF5A5F), hex(0xFF8C1A), hex(0x8BE04E),
                                             hex(0x2ED3E6), hex(0xFF6FCF), hex(0xA78BFA)};

// The highlight goes on after the block, as the block would cover it otherwise.
Canvas make_block_look(Rgba colour) {
  Canvas c(128, 128);
  draw_block(c, {64, 64}, 126, 22, colour, 0.9f, 0.72f);
  highlight(c, {46, 40}, 30, 0.18f);
  return c;
}

// A soft halo behind a segment, wider than its look: the power tint colours it, so a
// running power shows around the snake whatever its skin.
Canvas make_glow() {
  Canvas c(96, 96);
  c.paint([](V2 p) {
    // t is 1 up to 28 px from the centre and 0 from 47 px on, one pixel short of the tile's edge,
    // so the halo never shows a square cut. The curve t * t * (3 - 2t) flattens both ends of the
    // fade: at 37.5 px t is 0.5 and the alpha 0.45.
    const float t = std::clamp((47.0f - length(p - V2{48, 48})) / 19.0f, 0.0f, 1.0f);
    return grey(1.0f, 0.9f * t * t * (3.0f - 2.0f * t));
  });
  return c;
}

Canvas make_bar() {
  Canvas c(16, 128);
  // The corner radius equals the half width of 7.5, which makes both ends full half circles. The
  // shade is brightest at x = 7, just left of the middle, and drops to 0.88 at x = 15.
  c.shade(
      [](V2 p) {
        return sd_round_box(p, {8, 64}, {7.5f, 63.5f}, 7.5f);
      },
      [](V2 p) { return grey(1.0f - 0.12f * std::pow(std::abs(p.x - 7.0f) / 8.0f, 2.0f)); });
  return c;
}

// The logo's snake wears the first skin's green.
constexpr Rgba kLogoSkin = hex(0x4CD964);

Canvas make_food() {
  Canvas c(48, 48);
  const V2 m{24, 24};
  // The dark disc is 1.5 px wider than the one laid over it, and that difference is all that
  // remains visible as the rim.
  c.fill([=](V2 p) { return sd_circle(p, m, 21.5f); }, hex(0xC98A00));
  c.shade([=](V2 p) { return sd_circle(p, m, 20); },
          [=](V2 p) {
            // The gradient starts up and left of the centre, at (19, 17). The far edge of the disc
            // is about 28.6 px from there, so dividing by 30 lets t reach roughly 0.95 without
            // going flat before the rim.
            const float t = std::clamp(length(p - V2{19, 17}) / 30.0f, 0.0f, 1.0f);
            return mix(hex(0xFFF27A), hex(0xF2A900), t);
          });
  c.shade(
      [](V2 p) {
        return sd_ellipse(p, {17.5f, 15.5f}, {7, 4.5f}, deg(-35));
      },
      [](V2 p) {
        // The gloss fades from alpha 0.9 in its middle to about 0.39 at the tips of the long axis,
        // so its outline stays soft but visible.
        const float t = std::clamp(1.0f - length(p - V2{17.5f, 15.5f}) / 7.5f, 0.0f, 1.0f);
        return grey(1.0f, 0.35f + 0.55f * t);
      });
  return c;
}

Canvas make_pickup_bomb() {
  Canvas c = pickup_badge(hex(0xFF6A3D));
  const V2 body{29, 37};
  // The neck is drawn before the body: its lower end lies about 10 px from the body's centre,
  // inside the radius of 14, and the body hides it.
  c.fill([](V2 p) { return sd_segment(p, {34, 28}, {38.5f, 23.5f}, 4.2f); }, hex(0x5A5F6B));
  c.shade([=](V2 p) { return sd_circle(p, body, 14); }, ball(hex(0x3A3F4C), body, 14, 1.2f, 0.45f));
  c.shade(
      [](V2 p) {
        return sd_ellipse(p, {23.5f, 31}, {4.5f, 2.6f}, deg(-40));
      },
      [](V2) { return grey(1.0f, 0.55f); });
  // The curve's first point is put in by hand before the curve is appended, as shield_outline does
  // too.
  std::vector<V2> fuse{{38.5f, 23.5f}};
  append_bezier(fuse, {38.5f, 23.5f}, {40, 15}, {45.5f, 16}, 8);
  c.fill([fuse](V2 p) { return sd_polyline(p, fuse, 1.6f); }, hex(0x9C7A48));
  const std::vector<V2> spark = star_points({46, 15}, 7.5f, 2.6f, 5, deg(-90));
  c.fill([spark](V2 p) { return sd_polygon(p, spark) - 0.5f; }, hex(0xFFC21A));
  c.fill([](V2 p) { return sd_circle(p, {46, 15}, 2.4f); }, hex(0xFFF6C8));
  return c;
}

// Builds the closed outline in one direction, from the top centre down the right side to the
// bottom tip and back up the left. The inset pulls the sides in by its full value, the shoulders
// by 0.6 and the tip by 1.2 times, so an inset of 4 puts the side at x = 40 and the tip at y =
// 46.7.
std::vector<V2> shield_outline(float inset) {
  // Right half of the outline, mirrored for the left half.
  std::vector<V2> right{{32, 11.5f + inset}, {44 - inset, 16 + inset * 0.6f}, {44 - inset, 30}};
  append_bezier(right, {44 - inset, 30}, {43 - inset, 44 - inset * 0.3f}, {32, 51.5f - inset * 1.2f}, 10);
  std::vector<V2> pts = right;
  // Walks back up the right half, reflecting x about 32. The first and last points sit on that
  // axis and are skipped, or they would appear twice. Stopping at 1 also keeps the unsigned index
  // from passing below zero.
  for (std::size_t i = right.size() - 2; i >= 1; --i) pts.push_back({64 - right[i].x, right[i].y});
  return pts;
}

Canvas make_pickup_destroyer() {
  const Rgba blue = hex(0x2F7BF5);
  Canvas c = pickup_badge(blue);
  // Two outlines of the same shape, 4 px apart at the sides: the outer one stays visible as a rim
  // around the inner face.
  const std::vector<V2> outer = shield_outline(0);
  const std::vector<V2> inner = shield_outline(4);
  c.shade([outer](V2 p) { return sd_polygon(p, outer) - 1.0f; }, vertical(blue, 11, 52, 0.9f, 0.7f));
  c.shade([inner](V2 p) { return sd_polygon(p, inner); }, vertical(hex(0x5FA2FF), 14, 48, 1.1f, 0.9f));
  // Darker right half gives the shield its folded look.
  c.shade([inner](V2 p) { return std::max(sd_polygon(p, inner), 32.0f - p.x); },
          vertical(hex(0x3D86F7), 14, 48, 1.0f, 0.85f));
  // The star comes after the darker half, so the fold doesn't tint it.
  const std::vector<V2> star = star_points({32, 29}, 8.5f, 3.6f, 5, deg(-90));
  c.fill([star](V2 p) { return sd_polygon(p, star) - 0.6f; }, kWhite);
  return c;
}

Canvas make_pickup_magnet() {
  const Rgba red = hex(0xE8413C);
  Canvas c = pickup_badge(red);
  const V2 m{32, 30};
  // A horseshoe open at the top. Below the centre it is half a ring between radii 6.5 and 15.5;
  // above, it is two upright legs covering the same distances from the axis, cut off at y = 14. At
  // q.y = 0 length(q) equals abs(q.x), so ring and legs meet without a step.
  auto magnet = [m](V2 p) {
    const V2 q = p - m;
    if (q.y > 0.0f) return std::abs(length(q) - 11.0f) - 4.5f;
    return std::max(std::abs(std::abs(q.x) - 11.0f) - 4.5f, (m.y - 16.0f) - p.y);
  };
  c.shade(magnet, vertical(red, 14, 46, 1.1f, 0.8f));
  // Reuses the magnet's distance and keeps only what lies above y = 21, so the pale tips follow
  // the legs if the shape changes. The thin dark line that follows covers the join, from y = 20.8
  // to 22.2.
  c.shade([magnet](V2 p) { return std::max(magnet(p), p.y - 21.0f); }, vertical(hex(0xE2E6EE), 14, 21, 1.0f, 0.85f));
  c.fill([magnet](V2 p) { return std::max(magnet(p), std::abs(p.y - 21.5f) - 0.7f); }, grey(0.0f, 0.25f));
  return c;
}

Canvas make_pickup_speed() {
  const Rgba cyan = hex(0x16B9DC);
  Canvas c = pickup_badge(cyan);
  const std::vector<V2> upper{{20, 32}, {32, 20}, {44, 32}};
  // The upper chevron moved down by 13; its gradient range moves by 13 as well, so both are lit
  // alike.
  const std::vector<V2> lower{{20, 45}, {32, 33}, {44, 45}};
  c.shade([upper](V2 p) { return sd_polyline(p, upper, 4.2f); }, vertical(cyan, 16, 36, 1.15f, 0.9f));
  c.shade([lower](V2 p) { return sd_polyline(p, lower, 4.2f); }, vertical(cyan, 29, 49, 1.05f, 0.8f));
  return c;
}

Canvas make_pickup_score() {
  const Rgba green = hex(0x2DB552);
  Canvas c = pickup_badge(green);
  c.shade(
      [](V2 p) {
        return std::min(sd_segment(p, {15.5f, 29}, {26.5f, 41}, 2.8f), sd_segment(p, {26.5f, 29}, {15.5f, 41}, 2.8f));
      },
      vertical(green, 26, 44, 1.05f, 0.85f));
  // The digit is one open line: an arc over the top, a diagonal to the lower left and the base.
  // The end angle is written as 385 rather than 25 degrees so that the sweep runs forwards through
  // 190 degrees.
  std::vector<V2> two = arc_points({40, 26}, 6.5f, deg(195), deg(385), 24);
  two.push_back({32.5f, 43});
  two.push_back({47.5f, 43});
  c.shade([two](V2 p) { return sd_polyline(p, two, 3.0f); }, vertical(green, 17, 46, 1.05f, 0.85f));
  return c;
}

Canvas make_overlay() {
  Canvas c(80, 80);
  c.paint([](V2 p) {
    const float r = length(p - V2{40, 40});
    // A soft ring, full at radius 33 and gone 6 px to either side, so it ends at 39, inside the
    // tile's half width of 40. At radius 30 t is 0.5, and so is the alpha.
    const float t = std::clamp(1.0f - std::abs(r - 33.0f) / 6.0f, 0.0f, 1.0f);
    return grey(1.0f, t * t * (3.0f - 2.0f * t));
  });
  return c;
}

// Leaves one pixel free on each side. The radius must stay within half the shorter side less that
// pixel: the button's 40 fits the 47 that a height of 96 gives.
Canvas make_round_rect(int w, int h, float radius) {
  Canvas c(w, h);
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  c.shade(
      [=](V2 p) {
        return sd_round_box(p, {fw * 0.5f, fh * 0.5f}, {fw * 0.5f - 1.0f, fh * 0.5f - 1.0f}, radius);
      },
      vertical(kWhite, 0, fh, 1.0f, 0.93f));
  return c;
}

// Has the same size and radius as the disc in make_switch, so switches and round buttons line up.
Canvas make_circle_button() {
  Canvas c(96, 96);
  c.shade([](V2 p) { return sd_circle(p, {48, 48}, 46.5f); }, vertical(kWhite, 0, 96, 1.0f, 0.92f));
  return c;
}

// Fills one distance function in white on a 64x64 tile. Callers join and cut their parts inside
// that function, so a hole is truly transparent and not painted over.
Canvas icon(const Sdf& sdf) {
  Canvas c(64, 64);
  c.fill(sdf, kWhite);
  return c;
}

Canvas make_icon_pause() {
  return icon([](V2 p) {
    return std::min(sd_round_box(p, {23, 32}, {5.5f, 17}, 2.5f), sd_round_box(p, {41, 32}, {5.5f, 17}, 2.5f));
  });
}

Canvas make_icon_home() {
  const std::vector<V2> roof{{11, 31}, {32, 11}, {53, 31}};
  return icon([roof](V2 p) {
    const float house = std::min(
        {sd_polygon(p, roof) - 2.0f, sd_round_box(p, {32, 41}, {14, 12}, 2), sd_round_box(p, {44, 19}, {3.5f, 7}, 1)});
    // The door runs to y = 55 while the house ends at 53, which opens the cut at the bottom and
    // keeps its rounded lower corners out of sight.
    const float door = sd_round_box(p, {32, 47}, {4.5f, 8}, 1.5f);
    return std::max(house, -door);
  });
}

Canvas make_icon_close() {
  return icon([](V2 p) {
    return std::min(sd_segment(p, {18, 18}, {46, 46}, 4.5f), sd_segment(p, {46, 18}, {18, 46}, 4.5f));
  });
}

Canvas make_icon_video() {
  // The body ends at x = 44 and the lens starts at 45; growing the lens by 1.5 makes them overlap,
  // so the camera is one piece.
  const std::vector<V2> lens{{45, 28}, {57, 20}, {57, 44}, {45, 36}};
  const std::vector<V2> play{{22, 24}, {34, 32}, {22, 40}};
  return icon([lens, play](V2 p) {
    const float camera = std::min(sd_round_box(p, {26, 32}, {18, 14}, 4.5f), sd_polygon(p, lens) - 1.5f);
    return std::max(camera, -(sd_polygon(p, play) - 1.0f));
  });
}

Canvas make_icon_star() {
  const std::vector<V2> star = star_points({32, 34}, 26, 11, 5, deg(-90));
  return icon([star](V2 p) { return sd_polygon(p, star) - 1.5f; });
}

Canvas make_icon_share() {
  return icon([](V2 p) {
    const float nodes =
        std::min({sd_circle(p, {44, 17}, 7.5f), sd_circle(p, {20, 32}, 7.5f), sd_circle(p, {44, 47}, 7.5f)});
    const float links = std::min(sd_segment(p, {20, 32}, {44, 17}, 2.6f), sd_segment(p, {20, 32}, {44, 47}, 2.6f));
    return std::min(nodes, links);
  });
}

// Four rounded squares: the maker's other games, unlike the play triangle.
Canvas make_icon_games() {
  return icon([](V2 p) {
    // Starts from a distance larger than any in the tile, so the first square always replaces it.
    // The squares end at 29.5 and begin again at 34.5, leaving a 5 px gap.
    float d = 1e9f;
    for (const float x : {21.0f, 43.0f})
      for (const float y : {21.0f, 43.0f}) d = std::min(d, sd_round_box(p, {x, y}, {8.5f, 8.5f}, 3));
    return d;
  });
}

// The house ad's poster for the maker's other game: a blue tile with a snake winding across
// it towards an apple, as a store icon would show it. Drawn on a 160 grid, written at 1.5x.
Canvas make_house_ad() {
  constexpr float kScale = 1.5f;
  Canvas c(240, 240);
  // Lets the drawing below use grid coordinates. The point is divided by the scale on the way in
  // and the distance multiplied on the way out, because the canvas works in its own pixels: pixel
  // (186, 69) is grid (124, 46), the apple's centre, where the distance of -13 becomes -19.5.
  const auto fill = [&c](const Sdf& sdf, Rgba colour) {
    c.fill([sdf](V2 p) { return sdf(p * (1 / kScale)) * kScale; }, colour);
  };
  // The shader also receives the grid point, so gradient and ball positions are given on the same
  // grid as the shapes. It returns a colour, which needs no scaling back.
  const auto shade = [&c](const Sdf& sdf, const Shader& shader) {
    c.shade([sdf](V2 p) { return sdf(p * (1 / kScale)) * kScale; },
            [shader](V2 p) { return shader(p * (1 / kScale)); });
  };
  shade([](V2 p) { return sd_round_box(p, {80, 80}, {78, 78}, 28); }, vertical(hex(0x3A7BD5), 0, 160, 1.1f, 0.75f));
  const V2 apple{124, 46};
  fill([apple](V2 p) { return sd_circle(p, apple, 13); }, hex(0x9E1F1A));
  shade([apple](V2 p) { return sd_circle(p, apple, 11.5f); }, ball(hex(0xE8413C), apple, 11.5f, 1.15f, 0.85f));
  fill([](V2 p) { return sd_segment(p, {124, 34}, {129, 26}, 2); }, hex(0x5A3A1A));
  // A wave of beads from the tail (bottom left) up to the head.
  const Rgba skin = hex(0xFFC531);
  std::vector<V2> beads;
  // Thirteen beads, with both ends included. The sine makes one and a quarter waves while the line
  // climbs: the tail is at (26, 118) and the head at (98, 82), since the last sine is 1 and adds
  // 14.
  for (int i = 0; i <= 12; ++i) {
    const float t = static_cast<float>(i) / 12.0f;
    beads.push_back({26 + 72 * t, 118 - 50 * t + 14 * std::sin(t * kTau * 1.25f)});
  }
  // Outline and fill are drawn bead by bead, so each bead's dark rim stays visible across the one
  // before it. The logo draws all outlines first and gets a smooth tube instead.
  for (std::size_t i = 0; i < beads.size(); ++i) {
    const V2 b = beads[i];
    const float r = 6.0f + 5.0f * static_cast<float>(i) / 12.0f;
    fill([b, r](V2 p) { return sd_circle(p, b, r + 1.6f); }, scaled(skin, 0.5f));
    const Rgba tone = (i % 2 == 0) ? skin : scaled(skin, 0.86f);
    shade([b, r](V2 p) { return sd_circle(p, b, r); }, ball(tone, b, r, 1.15f, 0.85f));
  }
  const V2 head = beads.back();
  // Both eyes sit to the right of the head's centre and the pupils one unit further, so the snake
  // looks towards the apple.
  for (const V2 eye : {head + V2{2, -5}, head + V2{5, 3}}) {
    fill([eye](V2 p) { return sd_circle(p, eye, 3.2f); }, kWhite);
    fill([eye](V2 p) { return sd_circle(p, eye + V2{1, 0}, 1.6f); }, hex(0x1B1D2A));
  }
  return c;
}

// A pointing finger with the top of its hand, for the steering hint.
Canvas make_icon_finger() {
  // The parts overlap on purpose: the finger reaches y = 40.5 and the hand begins at 34, so their
  // union has no gaps. The last segment is the thumb.
  return icon([](V2 p) {
    const float finger = sd_segment(p, {30, 12}, {30, 34}, 6.5f);
    const float hand = sd_round_box(p, {35, 46}, {14, 12}, 6);
    const float knuckles = std::min(sd_segment(p, {41, 30}, {41, 36}, 5.5f), sd_segment(p, {47, 33}, {47, 39}, 5));
    return std::min({finger, hand, knuckles, sd_segment(p, {22, 42}, {17, 34}, 5)});
  });
}

// Beamed pair of eighth notes, centred on a 96x96 switch.
float sd_music_note(V2 p) {
  const float heads =
      std::min(sd_ellipse(p, {37, 66}, {8.5f, 6.3f}, deg(-22)), sd_ellipse(p, {63, 60}, {8.5f, 6.3f}, deg(-22)));
  const float stems =
      std::min(sd_segment(p, {43.8f, 63}, {43.8f, 30}, 1.9f), sd_segment(p, {69.8f, 57}, {69.8f, 24}, 1.9f));
  // The beam slopes with the notes, and both stems end inside its thickness, which hides their
  // round caps.
  const std::vector<V2> beam{{42, 25}, {71.6f, 18.5f}, {71.6f, 26}, {42, 32.5f}};
  return std::min({heads, stems, sd_polygon(p, beam)});
}

float sd_speaker(V2 p) {
  const std::vector<V2> cone{{36, 39}, {50, 27}, {50, 69}, {36, 57}};
  const float body = std::min(sd_round_box(p, {30, 48}, {7, 9}, 2), sd_polygon(p, cone) - 1.5f);
  // Both waves share a centre just right of the cone, so they stay concentric.
  const float waves =
      std::min(sd_arc(p, {51, 48}, 11, deg(-45), deg(45), 2.4f), sd_arc(p, {51, 48}, 20, deg(-50), deg(50), 2.4f));
  return std::min(body, waves);
}

// The glyph is a plain function pointer, so it can't carry captured data; sd_speaker and
// sd_music_note therefore build their polygons inside. When off, the disc is darker and the glyph
// is struck out.
Canvas make_switch(float (*glyph)(V2), bool on) {
  Canvas c(96, 96);
  c.shade(
      [](V2 p) {
        return sd_circle(p, {48, 48}, 46.5f);
      },
      vertical(kWhite, 0, 96, on ? 1.0f : 0.84f, on ? 0.92f : 0.76f));
  if (on) {
    c.fill(glyph, kGlyph);
    return c;
  }
  // The strike cuts a gap through the glyph so it reads clearly.
  const V2 a{25, 25};
  const V2 b{71, 71};
  // The gap has radius 7 and the strike 3.6, which leaves 3.4 px clear on both sides of the line.
  c.fill([glyph, a, b](V2 p) { return std::max(glyph(p), -sd_segment(p, a, b, 7.0f)); }, with_alpha(kGlyph, 0.75f));
  c.fill([a, b](V2 p) { return sd_segment(p, a, b, 3.6f); }, hex(0xE0403A));
  return c;
}

Canvas make_smoke() {
  Canvas c(32, 32);
  c.paint([](V2 p) {
    constexpr std::array<std::array<float, 3>, 4> kBlobs = {{{12, 13, 9}, {20, 13, 8}, {16, 19, 10}, {21, 20, 6}}};
    // Tracks how much still shows through. Each blob multiplies it by a factor between 0.2 and 1,
    // so overlapping blobs thicken the smoke without the alpha passing 1: factors of 0.2 and 0.6
    // leave 0.12, an alpha of 0.88.
    float clear = 1.0f;
    for (const auto& blob : kBlobs) {
      const float t = std::clamp(1.0f - length(p - V2{blob[0], blob[1]}) / blob[2], 0.0f, 1.0f);
      clear *= 1.0f - 0.8f * t * (2.0f - t);
    }
    // Fades everything out between 11.5 and 15.5 px from the centre, so no puff touches the tile's
    // border.
    const float edge = std::clamp((15.5f - length(p - V2{16, 16})) / 4.0f, 0.0f, 1.0f);
    return grey(1.0f, (1.0f - clear) * edge);
  });
  return c;
}

Canvas make_spark() {
  Canvas c(16, 16);
  const V2 m{8, 8};
  // The faint glow goes down first, and the solid star on top keeps its crisp points.
  c.paint([m](V2 p) {
    const float t = std::clamp(1.0f - length(p - m) / 7.5f, 0.0f, 1.0f);
    return grey(1.0f, 0.45f * t * t);
  });
  const std::vector<V2> star = star_points(m, 7.5f, 1.8f, 4, deg(-90));
  c.fill([star](V2 p) { return sd_polygon(p, star); }, kWhite);
  return c;
}

// Turtle path for the logo's snake: straight runs and constant-radius turns.
class Turtle {
 public:
  Turtle(V2 start, float heading) : heading_(heading) { pts_.push_back(start); }
  void forward(float len) { step(len, 0.0f); }
  // Positive angle turns left (counter-clockwise on screen).
  void turn(float angle, float radius) { step(std::abs(angle) * radius, angle / (std::abs(angle) * radius)); }
  // Returns a reference into the turtle, so it must not outlive it, and later moves change what it
  // shows.
  const std::vector<V2>& points() const { return pts_; }
  float heading() const { return heading_; }

 private:
  // Moves in pieces of at most half a pixel, at least one so that a zero length doesn't divide by
  // zero. Half of each piece's rotation comes before the move and half after, which keeps an arc
  // from drifting off its circle. A 90 degree turn at radius 11 is 17.3 px long and takes 35
  // pieces. The curvature from turn is plus or minus 1 / radius, so neither its angle nor its
  // radius may be zero.
  void step(float len, float curvature) {
    const int n = std::max(1, static_cast<int>(std::ceil(len / 0.5f)));
    const float ds = len / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
      heading_ += curvature * ds * 0.5f;
      const V2 last = pts_.back();
      // Sine is subtracted because y grows downwards while a positive heading points up.
      pts_.push_back({last.x + ds * std::cos(heading_), last.y - ds * std::sin(heading_)});
      heading_ += curvature * ds * 0.5f;
    }
  }

  float heading_;
  std::vector<V2> pts_;
};

Canvas make_logo() {
  Canvas c(256, 128);
  draw_block(c, {58, 80}, 50, 10, hex(0xFF5E57), 0.85f, 0.65f);
  draw_block(c, {198, 48}, 44, 9, hex(0x4DB8F7), 0.85f, 0.65f);
  draw_block(c, {210, 98}, 28, 6, hex(0xFFC531), 0.85f, 0.65f);

  for (const V2 f : {V2{84, 22}, V2{170, 110}}) {
    c.fill([f](V2 p) { return sd_circle(p, f, 6); }, hex(0xD99A00));
    c.shade([f](V2 p) { return sd_circle(p, f, 5); }, ball(hex(0xFFE14D), f, 5, 1.1f, 0.9f));
  }

  // An "S" climbing upwards: bottom bowl turning left, top bowl turning right,
  // then a final left turn so the head points up.
  Turtle t({104, 111}, 0.0f);
  // From (104, 111) the path runs to (124, 111), bends up to (124, 73), goes left to (116, 73),
  // bends up to (116, 35), and ends at (133, 21) heading straight up.
  t.forward(20);
  t.turn(deg(180), 19);
  t.forward(8);
  t.turn(deg(-180), 19);
  t.forward(6);
  t.turn(deg(90), 11);
  t.forward(3);
  const std::vector<V2>& path = t.points();
  // Distance walked from the tail to each path point, which lets the beads be spaced by length
  // along the curve.
  std::vector<float> along(path.size(), 0.0f);
  for (std::size_t i = 1; i < path.size(); ++i) along[i] = along[i - 1] + length(path[i] - path[i - 1]);
  const float total = along.back();

  // Outline pass first, then the fills from tail to head, so the body reads as
  // one tube with alternating segment tones.
  const Rgba skin = kLogoSkin;
  // Less than the diameter of even the smallest bead, 8 at the tail, so neighbours always overlap
  // and the body has no gaps.
  constexpr float kSpacing = 7.0f;
  struct Bead {
    V2 at;
    float r;
  };
  std::vector<Bead> beads;
  // Kept between beads: s only grows, so the search resumes where it stopped and passes over the
  // path once.
  std::size_t cursor = 0;
  // Stops 10 px short of the end, where the head goes. The radius grows from 4 to 11.5 over the
  // first 35% of the length and then stays; with a path of about 174 px, the bead at s = 28 has a
  // radius of about 7.5.
  for (float s = 0.0f; s < total - 10.0f; s += kSpacing) {
    while (cursor + 1 < path.size() && along[cursor + 1] < s) ++cursor;
    beads.push_back({path[cursor], 4.0f + 7.5f * std::clamp(s / (total * 0.35f), 0.0f, 1.0f)});
  }
  const V2 head = path.back();
  for (const Bead& b : beads) c.fill([b](V2 p) { return sd_circle(p, b.at, b.r + 1.8f); }, scaled(skin, 0.5f));
  c.fill([head](V2 p) { return sd_circle(p, head, 15.8f); }, scaled(skin, 0.5f));
  for (std::size_t i = 0; i < beads.size(); ++i) {
    const Bead b = beads[i];
    const Rgba tone = (i % 2 == 0) ? skin : scaled(skin, 0.86f);
    c.shade([b](V2 p) { return sd_circle(p, b.at, b.r); }, ball(tone, b.at, b.r, 1.15f, 0.85f));
  }

  const float h = t.heading();
  // The heading as a screen vector, with sine negated as in Turtle. side is dir turned by a
  // quarter: heading up gives dir (0, -1) and side (1, 0). Tongue and eyes are placed with these
  // two, so they follow the head if the path changes.
  const V2 dir{std::cos(h), -std::sin(h)};
  const V2 side{-dir.y, dir.x};
  // Starts 13 px out, inside the head's radius of 14, and is drawn before the head's fill, which
  // covers its root.
  const V2 tongue0 = head + dir * 13.0f;
  const V2 tongue1 = head + dir * 20.0f;
  c.fill(
      [=](V2 p) {
        return std::min({sd_segment(p, tongue0, tongue1, 1.4f),
                         sd_segment(p, tongue1, tongue1 + dir * 3.5f + side * 3.0f, 1.2f),
                         sd_segment(p, tongue1, tongue1 + dir * 3.5f - side * 3.0f, 1.2f)});
      },
      hex(0xE8413C));
  c.shade([head](V2 p) { return sd_circle(p, head, 14); }, ball(skin, head, 14, 1.15f, 0.85f));
  for (const float sgn : {-1.0f, 1.0f}) {
    const V2 eye = head + dir * 3.0f + side * (5.8f * sgn);
    c.fill([eye](V2 p) { return sd_circle(p, eye, 4.8f); }, kWhite);
    // Moved forwards by 1.8 with a radius of 2.5, the pupil reaches 4.3 and stays within the white
    // of 4.8.
    const V2 pupil = eye + dir * 1.8f;
    c.fill([pupil](V2 p) { return sd_circle(p, pupil, 2.5f); }, hex(0x1B1D2A));
  }
  return c;
}

}  // namespace

// Drawing happens only when a recipe's function is called; building the list just stores the
// functions. Those that need arguments are wrapped in lambdas that take none. The number in a
// block_N name is its index in kBlockLooks, so a new colour needs both a larger array and a new
// entry here. icon_home alone fills the middle field in this list.
std::vector<SpriteRecipe> sprite_recipes() {
  std::vector<SpriteRecipe> list = {
      {"block", {}, make_block},
      {"block_0", {}, [] { return make_block_look(kBlockLooks[0]); }},
      {"block_1", {}, [] { return make_block_look(kBlockLooks[1]); }},
      {"block_2", {}, [] { return make_block_look(kBlockLooks[2]); }},
      {"block_3", {}, [] { return make_block_look(kBlockLooks[3]); }},
      {"block_4", {}, [] { return make_block_look(kBlockLooks[4]); }},
      {"block_5", {}, [] { return make_block_look(kBlockLooks[5]); }},
      {"bar", {}, make_bar},
      {"glow", {}, make_glow},
      {"food", {}, make_food},
      {"pickup_bomb", {}, make_pickup_bomb},
      {"pickup_destroyer", {}, make_pickup_destroyer},
      {"pickup_magnet", {}, make_pickup_magnet},
      {"pickup_speed", {}, make_pickup_speed},
      {"pickup_score", {}, make_pickup_score},
      {"overlay", {}, make_overlay},
      {"button", {}, [] { return make_round_rect(256, 96, 40); }},
      {"panel", {}, [] { return make_round_rect(256, 256, 32); }},
      {"circle_button", {}, make_circle_button},
      {"icon_pause", {}, make_icon_pause},
      {"icon_home", waits::kHomeIcon, make_icon_home},
      {"icon_close", {}, make_icon_close},
      {"icon_video", {}, make_icon_video},
      {"icon_star", {}, make_icon_star},
      {"icon_share", {}, make_icon_share},
      {"icon_finger", {}, make_icon_finger},
      {"icon_games", {}, make_icon_games},
      {"house_ad", {}, make_house_ad},
      // The sound switch (every sound) wears the speaker, the music switch the note.
      {"switch_sound_on", {}, [] { return make_switch(sd_speaker, true); }},
      {"switch_sound_off", {}, [] { return make_switch(sd_speaker, false); }},
      {"switch_music_on", {}, [] { return make_switch(sd_music_note, true); }},
      {"switch_music_off", {}, [] { return make_switch(sd_music_note, false); }},
      {"smoke", {}, make_smoke},
      {"spark", {}, make_spark},
      {"logo", {}, make_logo},
      {"scenery_drift", {}, make_scenery_drift},
      {"scenery_tile", {}, make_scenery_tile},
  };
  // The loop variable is a non-const reference so that each skin can be moved out of the temporary
  // list, which lives until the loop ends.
  for (SpriteRecipe& skin : skin_recipes()) list.push_back(std::move(skin));
  return list;
}

}  // namespace sc::art
