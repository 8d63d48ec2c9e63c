#include "scenery_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "shapes.h"

namespace sc::art {
namespace {

// A small fixed-seed generator: the same pictures on every run.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed) {}
  float next() {  // [0, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / 16777216.0f;
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }

 private:
  std::uint32_t state_;
};

// The offset from c to p, taking the shorter way round in a picture that wraps.
V2 wrapped(V2 p, V2 c, float w, float h) {
  V2 d = p - c;
  d.x -= w * std::round(d.x / w);
  d.y -= h * std::round(d.y / h);
  return d;
}

}  // namespace

Canvas make_scenery_drift() {
  constexpr int kW = 192, kH = 384;
  struct Mote {
    V2 at;
    float radius, alpha;
  };
  Dice dice(0x5EED1234u);
  std::vector<Mote> motes;
  for (int i = 0; i < 46; ++i) {
    const float size = dice.next();
    motes.push_back({{dice.range(0, kW), dice.range(0, kH)}, 1.6f + 6.0f * size * size, dice.range(0.25f, 0.75f)});
  }
  Canvas c(kW, kH);
  c.paint([&](V2 p) {
    // Each mote is a bright core in a soft halo; overlapping motes add up to at most white.
    float light = 0;
    for (const Mote& m : motes) {
      const float d = length(wrapped(p, m.at, kW, kH)) / m.radius;
      if (d >= 2.5f) continue;
      const float core = std::clamp(1.0f - d, 0.0f, 1.0f);
      const float halo = std::exp(-d * d * 1.2f) * 0.45f;
      light += m.alpha * std::max(core * core * (3 - 2 * core), halo);
    }
    return grey(1.0f, std::min(light, 1.0f));
  });
  return c;
}

Canvas make_scenery_tile() {
  constexpr int kW = 200, kH = 432;
  Canvas c(kW, kH);
  // Upward chevrons in two staggered columns and hollow diamonds between them: the climb,
  // drawn faint. Everything wraps vertically with the picture's height.
  struct Chevron {
    V2 at;
    float size, alpha;
  };
  const Chevron chevrons[] = {{{48, 40}, 26, 0.8f},    {{152, 112}, 20, 0.6f}, {{52, 190}, 18, 0.55f},
                              {{146, 262}, 28, 0.85f}, {{44, 340}, 22, 0.65f}, {{156, 404}, 16, 0.5f}};
  for (const Chevron& ch : chevrons) {
    c.shade(
        [&](V2 p) {
          const V2 d = wrapped(p, ch.at, 1e9f, kH);
          const V2 q{std::abs(d.x), d.y};
          return sd_segment(q, {0, -ch.size * 0.45f}, {ch.size, ch.size * 0.45f}, ch.size * 0.11f);
        },
        [&](V2) { return grey(1.0f, ch.alpha); });
  }
  const V2 diamonds[] = {{100, 76}, {100, 226}, {100, 372}};
  for (const V2& at : diamonds) {
    c.shade(
        [&](V2 p) {
          const V2 d = wrapped(p, at, 1e9f, kH);
          const float box = (std::abs(d.x) + std::abs(d.y) - 24.0f) / 1.41421356f;
          return std::abs(box) - 2.2f;
        },
        [](V2) { return grey(1.0f, 0.45f); });
  }
  // Small dots along the lane lines give the tile a texture at a glance.
  Dice dice(0x7117E5u);
  for (int i = 0; i < 28; ++i) {
    const V2 at{dice.range(8, kW - 8), dice.range(0, kH)};
    const float r = dice.range(1.4f, 2.8f);
    c.shade([=](V2 p) { return length(wrapped(p, at, 1e9f, kH)) - r; }, [](V2) { return grey(1.0f, 0.5f); });
  }
  return c;
}

}  // namespace sc::art
