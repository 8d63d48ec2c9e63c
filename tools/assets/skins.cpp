#include "skins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "shading.h"

namespace sc::art {
namespace {

enum class Pattern { Spots, Stripes, Stars };
enum class Eyes { Round, Slit, Sparkle };

struct Skin {
  Rgba body;  // the segment's colour
  Rgba mark;  // its pattern
  Rgba eye;   // the eye's iris
  Pattern pattern;
  Eyes eyes;
  Rgba field;      // the background's ground: a light tint, so the backdrop's colours show through
  Rgba fieldMark;  // the background's pattern
};

// Meadow: green with moss spots on a dotted green field. Ember: orange with dark tiger
// stripes on a striped rust field. Night: violet with gold stars on a starry lattice.
constexpr std::array<Skin, 3> kSkins = {{
    {hex(0x4CD964), hex(0x2E9E48), hex(0x1B1D2A), Pattern::Spots, Eyes::Round, hex(0x0C2A20, 0.22f),
     hex(0x1D6A40, 0.8f)},
    {hex(0xFF8A1C), hex(0x3A1A0A), hex(0xFFD23A), Pattern::Stripes, Eyes::Slit, hex(0x2A120C, 0.22f),
     hex(0x4E2214, 0.8f)},
    {hex(0x8E5CE8), hex(0xFFD447), hex(0x2A1650), Pattern::Stars, Eyes::Sparkle, hex(0x160E30, 0.22f),
     hex(0x46307A, 0.85f)},
}};

// Wraps v into [-period/2, period/2) so a pattern repeats with the given period.
float wrap_centered(float v, float period) {
  const float m = std::fmod(std::fmod(v, period) + period, period);
  return m - period * 0.5f;
}

// The pattern on a segment of radius r at c, clipped to the disc.
void draw_marks(Canvas& c, const Skin& s, V2 m, float r, bool head) {
  const auto inside = [m, r](V2 p) { return sd_circle(p, m, r * 0.9f); };
  switch (s.pattern) {
    case Pattern::Spots:
      for (const V2 at : {V2{-0.38f, 0.3f}, V2{0.42f, 0.22f}, V2{0.02f, -0.45f}}) {
        const V2 q = m + at * r;
        c.fill([=](V2 p) { return std::max(sd_circle(p, q, r * 0.24f), inside(p)); }, s.mark);
      }
      break;
    case Pattern::Stripes:
      for (const float y : {-0.42f, 0.05f, 0.52f}) {
        // A band across the segment that bends down at its ends, like a tiger's stripe.
        c.fill(
            [=](V2 p) {
              const float dx = (p.x - m.x) / r;
              const float centre = m.y + (y + 0.18f * dx * dx) * r;
              const float half = r * (0.12f - 0.05f * std::abs(dx));
              return std::max(std::abs(p.y - centre) - half, inside(p));
            },
            s.mark);
      }
      break;
    case Pattern::Stars: {
      if (head) {  // the big star would read as a beak below the eyes
        for (const V2 at : {V2{-0.45f, 0.45f}, V2{0.45f, 0.45f}, V2{0, 0.62f}})
          c.fill([q = m + at * r, r](V2 p) { return sd_circle(p, q, r * 0.08f); }, s.mark);
        break;
      }
      const std::vector<V2> star = star_points(m + V2{0, 0.05f} * r, r * 0.5f, r * 0.17f, 4, deg(-90));
      c.fill([star](V2 p) { return sd_polygon(p, star); }, s.mark);
      for (const V2 at : {V2{-0.5f, -0.42f}, V2{0.52f, 0.4f}})
        c.fill([q = m + at * r, r](V2 p) { return sd_circle(p, q, r * 0.08f); }, s.mark);
      break;
    }
  }
}

// One bead of the snake: a rim, the shaded ball, its pattern and a soft light.
void draw_bead(Canvas& c, const Skin& s, V2 m, float r, bool head = false) {
  c.shade([=](V2 p) { return sd_circle(p, m, r); }, vertical(s.body, m.y - r, m.y + r, 0.7f, 0.5f));
  c.shade([=](V2 p) { return sd_circle(p, m, r * 0.92f); }, ball(s.body, m, r * 0.92f, 1.12f, 0.8f));
  draw_marks(c, s, m, r, head);
  highlight(c, m + V2{-0.3f, -0.35f} * r, r * 0.45f, 0.45f);
}

// Eyes looking along `dir` (a unit vector), on a head of radius r at m.
void draw_eyes(Canvas& c, const Skin& s, V2 m, float r, V2 dir) {
  const V2 side{-dir.y, dir.x};
  for (const float sgn : {-1.0f, 1.0f}) {
    const V2 e = m + dir * (0.22f * r) + side * (0.36f * r * sgn);
    const float er = 0.3f * r;
    c.fill([=](V2 p) { return sd_circle(p, e + V2{0, 0.04f * r}, er * 1.06f); }, grey(0.1f, 0.35f));
    c.fill([=](V2 p) { return sd_circle(p, e, er); }, kWhite);
    const V2 iris = e + dir * (0.35f * er);
    switch (s.eyes) {
      case Eyes::Round:
        c.fill([=](V2 p) { return sd_circle(p, iris, er * 0.55f); }, s.eye);
        break;
      case Eyes::Slit:
        c.fill([=](V2 p) { return sd_circle(p, iris, er * 0.62f); }, s.eye);
        c.fill(
            [=](V2 p) {
              return sd_ellipse(p, iris, {er * 0.16f, er * 0.52f}, std::atan2(dir.y, dir.x) + kPi / 2);
            },
            hex(0x1B1D2A));
        break;
      case Eyes::Sparkle:
        c.fill([=](V2 p) { return sd_circle(p, iris, er * 0.62f); }, s.eye);
        c.fill([=](V2 p) { return sd_circle(p, iris + V2{0.2f, 0.18f} * er, er * 0.14f); }, grey(1.0f, 0.8f));
        break;
    }
    c.fill([=](V2 p) { return sd_circle(p, iris - V2{0.22f, 0.22f} * er, er * 0.2f); }, kWhite);
  }
}

Canvas make_body(const Skin& s) {
  Canvas c(64, 64);
  draw_bead(c, s, {32, 32}, 30.5f);
  return c;
}

// The head faces up the field: the top of the picture.
Canvas make_head(const Skin& s) {
  Canvas c(64, 64);
  draw_bead(c, s, {32, 32}, 30.5f, true);
  draw_eyes(c, s, {32, 32}, 30.5f, {0, -1});
  return c;
}

// The menu's picture of the skin: a snake climbing in a wave, head up, like on the field.
Canvas make_preview(const Skin& s) {
  Canvas c(192, 192);
  constexpr int kBeads = 8;
  const auto at = [](float t) {  // t: 0 at the tail, 1 at the head
    return V2{96.0f + 34.0f * std::sin(t * kTau * 0.75f + kPi / 2), 174.0f - t * 136.0f};
  };
  for (int i = 0; i < kBeads; ++i) {
    const float t = static_cast<float>(i) / kBeads;
    draw_bead(c, s, at(t), 13.0f + 7.0f * t);
  }
  const V2 head = at(1.0f);
  const float hr = 25;
  // A forked tongue ahead of the head.
  c.fill(
      [head, hr](V2 p) {
        const V2 a = head - V2{0, hr * 0.8f};
        const V2 b = a - V2{0, 11};
        return std::min(
            {sd_segment(p, a, b, 1.6f), sd_segment(p, b, b + V2{-4, -5}, 1.4f), sd_segment(p, b, b + V2{4, -5}, 1.4f)});
      },
      hex(0xE8413C));
  draw_bead(c, s, head, hr, true);
  draw_eyes(c, s, head, hr, {0, -1});
  return c;
}

// The background pattern at pixel p, over `ground`; periods divide 64, so a 256 tile repeats
// seamlessly and the card shows the same pattern.
Rgba field_at(const Skin& s, V2 p) {
  float d = 1e9f;
  switch (s.pattern) {
    case Pattern::Spots: {
      const float a = length(V2{wrap_centered(p.x - 16, 32), wrap_centered(p.y - 16, 64)});
      const float b = length(V2{wrap_centered(p.x, 32), wrap_centered(p.y - 48, 64)});
      d = std::min(a, b) - 6.0f;
      break;
    }
    case Pattern::Stripes:
      d = (std::abs(wrap_centered(p.x + p.y, 64)) - 9.0f) / std::numbers::sqrt2_v<float>;
      break;
    case Pattern::Stars: {
      const float qx = std::abs(wrap_centered(p.x - 32, 64));
      const float qy = std::abs(wrap_centered(p.y - 32, 64));
      const float lattice = std::abs((qx + qy - 32.0f) / std::numbers::sqrt2_v<float>) - 1.6f;
      // A small four-pointed star on each crossing of the lattice.
      const V2 q{std::abs(wrap_centered(p.x, 64)), std::abs(wrap_centered(p.y, 64))};
      const float star = std::sqrt(q.x) + std::sqrt(q.y) - std::sqrt(9.0f);
      d = std::min(lattice, star * 3.0f);
      break;
    }
  }
  const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
  return mix(s.field, s.fieldMark, cover);
}

Canvas make_background(const Skin& s) {
  Canvas c(256, 256);
  c.paint([&s](V2 p) { return field_at(s, p); });
  return c;
}

// The carousel's picture: the skin's field on a rounded card with a rim of the skin's colour.
Canvas make_card(const Skin& s) {
  Canvas c(192, 192);
  const V2 m{96, 96};
  c.shade([=](V2 p) { return sd_round_box(p, m, {95, 95}, 28); }, vertical(s.body, 0, 192, 1.05f, 0.75f));
  c.shade(
      [=](V2 p) {
        return sd_round_box(p, m, {87, 87}, 22);
      },
      [&s](V2 p) { return with_alpha(field_at(s, p * 0.75f), 1.0f); });
  return c;
}

Canvas make_arrow(bool right) {
  Canvas c(64, 64);
  const float x0 = right ? 25.0f : 39.0f;
  const float x1 = right ? 41.0f : 23.0f;
  const std::vector<V2> chevron{{x0, 15}, {x1, 32}, {x0, 49}};
  c.fill([chevron](V2 p) { return sd_polyline(p, chevron, 5.5f); }, kWhite);
  return c;
}

}  // namespace

std::vector<SpriteRecipe> skin_recipes() {
  std::vector<SpriteRecipe> list;
  static constexpr std::string_view kHead[] = {"head_0", "head_1", "head_2"};
  static constexpr std::string_view kBody[] = {"body_0", "body_1", "body_2"};
  static constexpr std::string_view kPreview[] = {"preview_0", "preview_1", "preview_2"};
  static constexpr std::string_view kCard[] = {"skin_card_0", "skin_card_1", "skin_card_2"};
  static constexpr std::string_view kBackground[] = {"bg_0", "bg_1", "bg_2"};
  for (std::size_t i = 0; i < kSkins.size(); ++i) {
    const Skin& s = kSkins[i];
    list.push_back({kHead[i], {}, [&s] { return make_head(s); }});
    list.push_back({kBody[i], {}, [&s] { return make_body(s); }});
    list.push_back({kPreview[i], {}, [&s] { return make_preview(s); }});
    list.push_back({kCard[i], {}, [&s] { return make_card(s); }});
    list.push_back({kBackground[i], {}, [&s] { return make_background(s); }});
  }
  list.push_back({"icon_arrow_left", {}, [] { return make_arrow(false); }});
  list.push_back({"icon_arrow_right", {}, [] { return make_arrow(true); }});
  return list;
}

}  // namespace sc::art
