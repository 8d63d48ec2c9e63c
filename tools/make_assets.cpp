// make_assets: draws every sprite and synthesises every sound the game ships.
//
//   make_assets <assets-dir>
//
// Sprites are drawn into float RGBA buffers (straight alpha) from signed
// distance functions with a one-pixel smooth edge and saved as PNG through
// SDL2_image. Sounds are 22050 Hz mono 16-bit PCM WAV files written by a small
// RIFF writer. Everything is deterministic: noise comes from a fixed-seed
// generator, so every run produces the same bytes.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace sc {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTau = 2.0f * kPi;

// ---------------------------------------------------------------------------
// Geometry and distance functions (pixel units, y grows downwards).

struct V2 {
  float x = 0.0f;
  float y = 0.0f;
};

V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float length(V2 a) { return std::sqrt(dot(a, a)); }
// With y pointing down, a positive angle turns clockwise on screen: (1, 0) turned by 90 degrees
// becomes (0, 1), which is below.
V2 rotate(V2 a, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}
// Angle 0 points right and -90 degrees points up, which is why the stars start at deg(-90) to put
// a tip at the top.
V2 polar(V2 centre, float radius, float angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}
float deg(float degrees) { return degrees * kPi / 180.0f; }

// As in the functions below, the result is negative inside, zero on the outline and positive
// outside. This lets shapes be combined with min (union), max (overlap) and max with a negated
// shape (cut-out).
float sd_circle(V2 p, V2 c, float r) { return length(p - c) - r; }

// `half` reaches to the outer edge, rounding included, so r must not exceed its smaller side. The
// box is shrunk by r and the distance then reduced by r. With half {14, 12} and r 2, a point 17 to
// the right has q = {5, -10} and distance 5 - 2 = 3.
float sd_round_box(V2 p, V2 c, V2 half, float r) {
  const V2 d = p - c;
  const V2 q{std::abs(d.x) - half.x + r, std::abs(d.y) - half.y + r};
  const V2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Capsule around the segment a-b.
float sd_segment(V2 p, V2 a, V2 b, float r) {
  const V2 pa = p - a;
  const V2 ba = b - a;
  // The share of the way from a to b nearest to p, held within the segment so the ends become
  // round caps. The two ends must differ, since their squared distance is the divisor.
  const float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
  return length(pa - ba * h) - r;
}

// Thick stroke along an open polyline.
float sd_polyline(V2 p, const std::vector<V2>& pts, float r) {
  // The smallest distance wins, which joins the strokes. A list with fewer than two points keeps
  // the huge start value and so draws nothing.
  float d = 1e9f;
  for (std::size_t i = 1; i < pts.size(); ++i) d = std::min(d, sd_segment(p, pts[i - 1], pts[i], r));
  return d;
}

// Exact distance to a closed simple polygon (negative inside).
float sd_polygon(V2 p, const std::vector<V2>& v) {
  // Holds the squared distance until the return, so one root is enough. The list needs at least
  // one point, and neighbouring points must differ because each edge's squared length is a
  // divisor.
  float d = dot(p - v[0], p - v[0]);
  float s = 1.0f;
  const std::size_t n = v.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const V2 e = v[j] - v[i];
    const V2 w = p - v[i];
    const V2 b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
    d = std::min(d, dot(b, b));
    const bool c1 = p.y >= v[i].y;
    const bool c2 = p.y < v[j].y;
    const bool c3 = e.x * w.y > e.y * w.x;
    // Flips the sign for each edge that a horizontal line through p crosses on one side of it; an
    // odd number of crossings means inside. The mixed >= and < above count a corner lying on that
    // line once. Both winding directions work.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Approximate distance to a rotated ellipse; good enough for a smooth edge.
float sd_ellipse(V2 p, V2 c, V2 radii, float angle) {
  const V2 q = rotate(p - c, -angle);
  const V2 n{q.x / radii.x, q.y / radii.y};
  // Zero falls exactly on the outline, but distances along the longer axis come out short: with
  // radii {7, 4.5}, a point 1 pixel beyond the long end gives (8/7 - 1) * 4.5, about 0.64. The
  // edge there is a little softer.
  return (length(n) - 1.0f) * std::min(radii.x, radii.y);
}

// Stroke along a circular arc from angle a0 to a1 (radians, a0 < a1) with round caps.
float sd_arc(V2 p, V2 c, float radius, float a0, float a1, float half_width) {
  const V2 d = p - c;
  float rel = std::atan2(d.y, d.x) - a0;
  // fmod keeps the sign of its input, so a turn is added and the remainder taken again to reach 0
  // up to a full turn. For an arc from -45 to 45 degrees, direction 0 gives 45 and lies on the
  // arc, while -90 gives 315 and falls to the nearer cap.
  rel = std::fmod(std::fmod(rel, kTau) + kTau, kTau);
  if (rel <= a1 - a0) return std::abs(length(d) - radius) - half_width;
  return std::min(length(p - polar(c, radius, a0)), length(p - polar(c, radius, a1))) - half_width;
}

// Gives tips * 2 points, outer and inner radius in turn, spaced evenly over a full turn from
// start_angle.
std::vector<V2> star_points(V2 c, float outer, float inner, int tips, float start_angle) {
  std::vector<V2> pts;
  for (int i = 0; i < tips * 2; ++i) {
    const float a = start_angle + static_cast<float>(i) * kPi / static_cast<float>(tips);
    pts.push_back(polar(c, (i % 2 == 0) ? outer : inner, a));
  }
  return pts;
}

// Returns steps + 1 points with both ends included, so steps must be at least 1.
std::vector<V2> arc_points(V2 c, float radius, float a0, float a1, int steps) {
  std::vector<V2> pts;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    pts.push_back(polar(c, radius, a0 + (a1 - a0) * t));
  }
  return pts;
}

// Quadratic Bezier from a to b with control point k, excluding the start point.
void append_bezier(std::vector<V2>& pts, V2 a, V2 k, V2 b, int steps) {
  // The caller already has a in its list. Adding it again would make a segment of no length, for
  // which the distance functions divide by zero.
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float u = 1.0f - t;
    pts.push_back(a * (u * u) + k * (2.0f * u * t) + b * (t * t));
  }
}

// ---------------------------------------------------------------------------
// Colour and canvas.

struct Rgba {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

constexpr Rgba hex(std::uint32_t rgb, float alpha = 1.0f) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}
constexpr Rgba grey(float v, float alpha = 1.0f) { return {v, v, v, alpha}; }

Rgba mix(Rgba a, Rgba b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Factors above 1 brighten until a channel saturates; alpha is left as it is.
Rgba scaled(Rgba c, float s) {
  return {std::clamp(c.r * s, 0.0f, 1.0f), std::clamp(c.g * s, 0.0f, 1.0f), std::clamp(c.b * s, 0.0f, 1.0f), c.a};
}
Rgba with_alpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

using Sdf = std::function<float(V2)>;
using Shader = std::function<Rgba(V2)>;

// One-pixel smooth edge: full coverage half a pixel inside, none half a pixel out.
float coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}

  int width() const { return w_; }
  int height() const { return h_; }
  const Rgba& at(int x, int y) const { return px_[index(x, y)]; }

  // Composites `shade` (straight alpha) over the canvas wherever `sdf` < 0.
  void shade(const Sdf& sdf, const Shader& shader) {
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        // Shapes are measured at the pixel's centre, so a box edge on a whole coordinate falls
        // between two pixels and comes out sharp.
        const V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        const float cov = coverage(sdf(p));
        // Pixels up to half a pixel outside the outline still get partial coverage and are
        // painted. The shader runs just for pixels that pass this test, so it need not be
        // meaningful elsewhere.
        if (cov <= 0.0f) continue;
        Rgba c = shader(p);
        c.a *= cov;
        blend(px_[index(x, y)], c);
      }
    }
  }

  void fill(const Sdf& sdf, Rgba colour) {
    // The colour is captured by value.
    shade(sdf, [colour](V2) { return colour; });
  }

  // Per-pixel colour everywhere (used for soft shapes and full-frame patterns).
  void paint(const Shader& shader) {
    // A constant distance of -1 gives full coverage at every pixel, so the shader's own alpha
    // decides what shows.
    shade([](V2) { return -1.0f; }, shader);
  }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
  }

  static void blend(Rgba& dst, Rgba src) {
    if (src.a <= 0.0f) return;
    // Source-over with straight alpha: colours are weighted by alpha, added and divided by the new
    // alpha. Black at 0.25 over opaque white gives 0.75 grey. Over an untouched pixel the weight
    // of the old colour is 0, so the source colour arrives unchanged instead of darkened by the
    // empty black.
    const float out_a = src.a + dst.a * (1.0f - src.a);
    if (out_a <= 0.0f) {
      dst = {};
      return;
    }
    const float kd = dst.a * (1.0f - src.a);
    dst.r = (src.r * src.a + dst.r * kd) / out_a;
    dst.g = (src.g * src.a + dst.g * kd) / out_a;
    dst.b = (src.b * src.a + dst.b * kd) / out_a;
    dst.a = out_a;
  }

  int w_;
  int h_;
  // Row by row from the top; every pixel starts as transparent black.
  std::vector<Rgba> px_;
};

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// RGBA8 bytes. Fully transparent pixels next to the shape take the colour of
// their visible neighbours, so linear filtering at run time does not pull in a
// dark fringe; pixels farther away are plain transparent black.
std::vector<std::uint8_t> to_rgba8(const Canvas& canvas) {
  const int w = canvas.width();
  const int h = canvas.height();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
  std::vector<char> known(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * w + x);
      const Rgba& c = canvas.at(x, y);
      out[i * 4 + 3] = to_byte(c.a);
      // Tests the rounded byte, not the float, so a pixel too faint to show counts as empty and
      // can take its neighbours' colour.
      if (out[i * 4 + 3] == 0) continue;
      out[i * 4 + 0] = to_byte(c.r);
      out[i * 4 + 1] = to_byte(c.g);
      out[i * 4 + 2] = to_byte(c.b);
      known[i] = 1;
    }
  }
  constexpr int kBleedPasses = 2;
  for (int pass = 0; pass < kBleedPasses; ++pass) {
    // Each pass reads `known` and marks its new pixels in `next`. Without the copy, a pixel filled
    // a moment ago would feed the one beside it, and the colour would run along the scan direction
    // instead of growing one pixel per pass.
    std::vector<char> next = known;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * w + x);
        if (known[i]) continue;
        int sum[3] = {0, 0, 0};
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const std::size_t j = static_cast<std::size_t>(ny * w + nx);
            if (!known[j]) continue;
            for (int k = 0; k < 3; ++k) sum[k] += out[j * 4 + static_cast<std::size_t>(k)];
            ++count;
          }
        }
        if (count == 0) continue;
        for (int k = 0; k < 3; ++k) {
          // Adding count / 2 rounds to nearest: 100 and 101 give (201 + 1) / 2 = 101. Alpha stays
          // 0, so the pixel remains invisible.
          out[i * 4 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((sum[k] + count / 2) / count);
        }
        next[i] = 1;
      }
    }
    known = std::move(next);
  }
  return out;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

bool save_png(const Canvas& canvas, const std::filesystem::path& path) {
  // SDL's surface uses these bytes in place without copying them, so they must live longer than
  // the surface. Declared first, the vector is destroyed last.
  std::vector<std::uint8_t> bytes = to_rgba8(canvas);
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), canvas.width(), canvas.height(), 32,
                                                        canvas.width() * 4, SDL_PIXELFORMAT_RGBA32));
  if (!surface) {
    std::fprintf(stderr, "make_assets: cannot create surface for %s: %s\n", path.string().c_str(), SDL_GetError());
    return false;
  }
  if (IMG_SavePNG(surface.get(), path.string().c_str()) != 0) {
    std::fprintf(stderr, "make_assets: cannot write %s: %s\n", path.string().c_str(), IMG_GetError());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Shared drawing pieces.

constexpr Rgba kWhite = grey(1.0f);
constexpr Rgba kGlyph = hex(0x2B2F3A);

// A light vertical gradient from `top` to `bottom` brightness between y0 and y1.
Shader vertical(Rgba colour, float y0, float y1, float top, float bottom) {
  // Outside y0 to y1 the end brightness holds; the two must differ. With 2 to 62 and brightness
  // 1.1 to 0.8, y = 32 gives 0.95. Captures are copies, so the shader can be kept after this
  // function returns.
  return [=](V2 p) { return scaled(colour, top + (bottom - top) * std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

// Ball shading: brighter toward a light spot up and to the left.
Shader ball(Rgba colour, V2 centre, float radius, float bright, float dark) {
  // The farthest point of the disc lies about 1.53 radii from this spot, so the divisor of 1.6
  // radii brings t to nearly 1 at the lower right rim. Squaring t keeps most of the change close
  // to that rim.
  const V2 light = centre + V2{-0.35f * radius, -0.4f * radius};
  return [=](V2 p) {
    const float t = std::clamp(length(p - light) / (1.6f * radius), 0.0f, 1.0f);
    return scaled(colour, bright + (dark - bright) * t * t);
  };
}

// Soft round highlight, strongest at the centre.
void highlight(Canvas& c, V2 centre, float radius, float strength) {
  // Alpha has already dropped to 0 at the radius, so the circle's edge leaves no visible line.
  c.shade([=](V2 p) { return sd_circle(p, centre, radius); },
          [=](V2 p) {
            const float t = std::clamp(1.0f - length(p - centre) / radius, 0.0f, 1.0f);
            return grey(1.0f, strength * t * t);
          });
}

// A block with a darker rim that is thickest at the bottom, like a bevel.
void draw_block(Canvas& c, V2 centre, float size, float radius, Rgba colour, float rim_top, float rim_bottom) {
  const float h = size * 0.5f;
  const float top = centre.y - h;
  const float bottom = centre.y + h;
  c.shade([=](V2 p) { return sd_round_box(p, centre, {h, h}, radius); },
          vertical(colour, top, bottom, rim_top, rim_bottom));
  // The face is a smaller box over the rim, moved up so that `side` shows at the top, left and
  // right and `base` at the bottom. For size 126 these are 3.15 and 9.45: the face moves up by
  // 3.15 and is 59.85 by 56.7 in half size.
  const float side = size * 0.025f;
  const float base = size * 0.075f;
  const V2 face_c{centre.x, centre.y - (base - side) * 0.5f};
  const V2 face_h{h - side, h - (side + base) * 0.5f};
  // The corner radius shrinks by the rim's width so both curves stay parallel, with a floor of 1
  // for small blocks. The gradient keeps the outer top and bottom, not the face's.
  c.shade([=](V2 p) { return sd_round_box(p, face_c, face_h, std::max(radius - side, 1.0f)); },
          vertical(colour, top, bottom, 1.0f, 0.95f));
}

// Round badge behind every pickup icon: coloured rim, light face.
Canvas pickup_badge(Rgba accent) {
  Canvas c(64, 64);
  const V2 m{32, 32};
  // The accent disc goes first and the white one, four pixels smaller, covers its middle. What
  // remains visible is the rim.
  c.shade([=](V2 p) { return sd_circle(p, m, 30.5f); }, vertical(accent, 2, 62, 1.1f, 0.8f));
  c.shade([=](V2 p) { return sd_circle(p, m, 26.5f); }, vertical(kWhite, 6, 58, 1.0f, 0.88f));
  return c;
}

// ---------------------------------------------------------------------------
// Sprites.

Canvas make_block() {
  Canvas c(128, 128);
  // Size 126 on a 128 canvas leaves one pixel free on each side, room for the smooth edge.
  draw_block(c, {64, 64}, 126, 22, kWhite, 0.9f, 0.8f);
  return c;
}

Canvas make_bar() {
  Canvas c(16, 128);
  // The radius equals half the width, which makes both ends semicircles. Brightness peaks at x =
  // 7, just left of the middle, and drops by 0.12 at eight pixels from there.
  c.shade([](V2 p) { return sd_round_box(p, {8, 64}, {7.5f, 63.5f}, 7.5f); },
          [](V2 p) { return grey(1.0f - 0.12f * std::pow(std::abs(p.x - 7.0f) / 8.0f, 2.0f)); });
  return c;
}

Canvas make_segment() {
  Canvas c(64, 64);
  const V2 m{32, 32};
  c.shade([=](V2 p) { return sd_circle(p, m, 31); }, ball(kWhite, m, 31, 1.0f, 0.86f));
  return c;
}

// The position is the number in the names head_0 to head_2 and body_0 to body_2, so reordering
// this list recolours those files. The logo's snake uses entry 0.
constexpr std::array<Rgba, 3> kSkins = {hex(0x4CD964), hex(0xFF9F1C), hex(0xA05CE0)};

// Head and body both start from this disc, which keeps their size, rim and shading alike where
// they meet.
void draw_skin_disc(Canvas& c, Rgba skin) {
  const V2 m{32, 32};
  c.shade([=](V2 p) { return sd_circle(p, m, 30.5f); }, vertical(skin, 2, 62, 0.78f, 0.62f));
  c.shade([=](V2 p) { return sd_circle(p, m, 28); }, ball(skin, m, 28, 1.12f, 0.82f));
}

Canvas make_head(Rgba skin) {
  Canvas c(64, 64);
  draw_skin_disc(c, skin);
  highlight(c, {24, 40}, 9, 0.25f);
  // Each eye is stacked from the back: a faint shadow one pixel lower, the white, the pupil and a
  // glint. The pupil sits 3.5 pixels above the eye's centre, so the head looks toward the top of
  // the sprite.
  for (const float ex : {21.0f, 43.0f}) {
    c.fill([=](V2 p) { return sd_circle(p, {ex, 25}, 9.5f); }, grey(0.12f, 0.35f));
    c.fill([=](V2 p) { return sd_circle(p, {ex, 24}, 9.0f); }, kWhite);
    c.fill([=](V2 p) { return sd_circle(p, {ex, 20.5f}, 5.0f); }, hex(0x1B1D2A));
    c.fill([=](V2 p) { return sd_circle(p, {ex - 1.8f, 18.6f}, 1.7f); }, kWhite);
  }
  return c;
}

Canvas make_body(Rgba skin) {
  Canvas c(64, 64);
  draw_skin_disc(c, skin);
  highlight(c, {23, 21}, 14, 0.55f);
  return c;
}

Canvas make_food() {
  Canvas c(48, 48);
  const V2 m{24, 24};
  c.fill([=](V2 p) { return sd_circle(p, m, 21.5f); }, hex(0xC98A00));
  // Disc over a darker one that is 1.5 pixels larger, which leaves a thin outline. The colour runs
  // from yellow near the upper left to orange; the far rim is about 28.6 pixels from the start
  // point, so t stops just short of 1.
  c.shade([=](V2 p) { return sd_circle(p, m, 20); },
          [=](V2 p) {
            const float t = std::clamp(length(p - V2{19, 17}) / 30.0f, 0.0f, 1.0f);
            return mix(hex(0xFFF27A), hex(0xF2A900), t);
          });
  c.shade([](V2 p) { return sd_ellipse(p, {17.5f, 15.5f}, {7, 4.5f}, deg(-35)); },
          [](V2 p) {
            const float t = std::clamp(1.0f - length(p - V2{17.5f, 15.5f}) / 7.5f, 0.0f, 1.0f);
            return grey(1.0f, 0.35f + 0.55f * t);
          });
  return c;
}

Canvas make_pickup_bomb() {
  Canvas c = pickup_badge(hex(0xFF6A3D));
  const V2 body{29, 37};
  // The neck is drawn before the body so the ball hides its lower end.
  c.fill([](V2 p) { return sd_segment(p, {34, 28}, {38.5f, 23.5f}, 4.2f); }, hex(0x5A5F6B));
  c.shade([=](V2 p) { return sd_circle(p, body, 14); }, ball(hex(0x3A3F4C), body, 14, 1.2f, 0.45f));
  c.shade([](V2 p) { return sd_ellipse(p, {23.5f, 31}, {4.5f, 2.6f}, deg(-40)); },
          [](V2) { return grey(1.0f, 0.55f); });
  // Holds the start point because append_bezier leaves it out; it is also the neck's upper end, so
  // fuse and neck join.
  std::vector<V2> fuse{{38.5f, 23.5f}};
  append_bezier(fuse, {38.5f, 23.5f}, {40, 15}, {45.5f, 16}, 8);
  c.fill([fuse](V2 p) { return sd_polyline(p, fuse, 1.6f); }, hex(0x9C7A48));
  const std::vector<V2> spark = star_points({46, 15}, 7.5f, 2.6f, 5, deg(-90));
  // Subtracting from a distance moves the outline outward by that amount and rounds its corners.
  c.fill([spark](V2 p) { return sd_polygon(p, spark) - 0.5f; }, hex(0xFFC21A));
  c.fill([](V2 p) { return sd_circle(p, {46, 15}, 2.4f); }, hex(0xFFF6C8));
  return c;
}

std::vector<V2> shield_outline(float inset) {
  // Right half of the outline, mirrored for the left half.
  std::vector<V2> right{{32, 11.5f + inset}, {44 - inset, 16 + inset * 0.6f}, {44 - inset, 30}};
  append_bezier(right, {44 - inset, 30}, {43 - inset, 44 - inset * 0.3f}, {32, 51.5f - inset * 1.2f}, 10);
  std::vector<V2> pts = right;
  // Mirrors the points about x = 32 in reverse order to close the outline. The first and last
  // points lie on that axis and are left out, as their mirror images would repeat them and make
  // edges of no length. The 13 points of the right half become 24 in all.
  for (std::size_t i = right.size() - 2; i >= 1; --i) pts.push_back({64 - right[i].x, right[i].y});
  return pts;
}

Canvas make_pickup_destroyer() {
  const Rgba blue = hex(0x2F7BF5);
  Canvas c = pickup_badge(blue);
  const std::vector<V2> outer = shield_outline(0);
  const std::vector<V2> inner = shield_outline(4);
  c.shade([outer](V2 p) { return sd_polygon(p, outer) - 1.0f; }, vertical(blue, 11, 52, 0.9f, 0.7f));
  c.shade([inner](V2 p) { return sd_polygon(p, inner); }, vertical(hex(0x5FA2FF), 14, 48, 1.1f, 0.9f));
  // Darker right half gives the shield its folded look.
  c.shade([inner](V2 p) { return std::max(sd_polygon(p, inner), 32.0f - p.x); },
          vertical(hex(0x3D86F7), 14, 48, 1.0f, 0.85f));
  const std::vector<V2> star = star_points({32, 29}, 8.5f, 3.6f, 5, deg(-90));
  c.fill([star](V2 p) { return sd_polygon(p, star) - 0.6f; }, kWhite);
  return c;
}

Canvas make_pickup_magnet() {
  const Rgba red = hex(0xE8413C);
  Canvas c = pickup_badge(red);
  const V2 m{32, 30};
  // A horseshoe in two parts that meet at the height of m. Below it, a half ring of radius 11 and
  // half width 4.5; above it, two upright bars 11 to each side, cut off at y = 14. The first and
  // last tests agree at the join, so no seam shows.
  auto magnet = [m](V2 p) {
    const V2 q = p - m;
    if (q.y > 0.0f) return std::abs(length(q) - 11.0f) - 4.5f;
    return std::max(std::abs(std::abs(q.x) - 11.0f) - 4.5f, (m.y - 16.0f) - p.y);
  };
  c.shade(magnet, vertical(red, 14, 46, 1.1f, 0.8f));
  // Recolours the magnet above y = 21 as pale pole tips; the next line adds a thin dark band where
  // the two colours meet.
  c.shade([magnet](V2 p) { return std::max(magnet(p), p.y - 21.0f); }, vertical(hex(0xE2E6EE), 14, 21, 1.0f, 0.85f));
  c.fill([magnet](V2 p) { return std::max(magnet(p), std::abs(p.y - 21.5f) - 0.7f); }, grey(0.0f, 0.25f));
  return c;
}

Canvas make_pickup_speed() {
  const Rgba cyan = hex(0x16B9DC);
  Canvas c = pickup_badge(cyan);
  const std::vector<V2> upper{{20, 32}, {32, 20}, {44, 32}};
  const std::vector<V2> lower{{20, 45}, {32, 33}, {44, 45}};
  c.shade([upper](V2 p) { return sd_polyline(p, upper, 4.2f); }, vertical(cyan, 16, 36, 1.15f, 0.9f));
  c.shade([lower](V2 p) { return sd_polyline(p, lower, 4.2f); }, vertical(cyan, 29, 49, 1.05f, 0.8f));
  return c;
}

Canvas make_pickup_score() {
  const Rgba green = hex(0x2DB552);
  Canvas c = pickup_badge(green);
  // Two crossing strokes form the multiplication sign, shaded as one shape.
  c.shade([](V2 p) { return std::min(sd_segment(p, {15.5f, 29}, {26.5f, 41}, 2.8f), sd_segment(p, {26.5f, 29}, {15.5f, 41}, 2.8f)); },
          vertical(green, 26, 44, 1.05f, 0.85f));
  // The top of the digit 2: from 195 degrees, on the left, clockwise over the top to 385, which is
  // 25 degrees below the right side. Going past 360 keeps the sweep in one direction. The two
  // points added after it give the slanted stroke and the base.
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
    // A ring strongest at radius 33 that fades to nothing at 27 and 39. The canvas reaches 40 from
    // its centre, so the glow is not cut off at the sides.
    const float t = std::clamp(1.0f - std::abs(r - 33.0f) / 6.0f, 0.0f, 1.0f);
    return grey(1.0f, t * t * (3.0f - 2.0f * t));
  });
  return c;
}

Canvas make_round_rect(int w, int h, float radius) {
  Canvas c(w, h);
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  // The inset of one pixel leaves room for the smooth edge. The radius must fit the smaller half
  // size: the 256x96 button has 47 and asks for 40.
  c.shade([=](V2 p) { return sd_round_box(p, {fw * 0.5f, fh * 0.5f}, {fw * 0.5f - 1.0f, fh * 0.5f - 1.0f}, radius); },
          vertical(kWhite, 0, fh, 1.0f, 0.93f));
  return c;
}

Canvas make_circle_button() {
  Canvas c(96, 96);
  c.shade([](V2 p) { return sd_circle(p, {48, 48}, 46.5f); }, vertical(kWhite, 0, 96, 1.0f, 0.92f));
  return c;
}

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

Canvas make_icon_play() {
  const std::vector<V2> tri{{25, 17}, {46, 32}, {25, 47}};
  // Growing the triangle by 3.5 rounds its corners, so the points are set that much inside the
  // wanted outline: the left edge ends up at x = 21.5.
  return icon([tri](V2 p) { return sd_polygon(p, tri) - 3.5f; });
}

Canvas make_icon_home() {
  const std::vector<V2> roof{{11, 31}, {32, 11}, {53, 31}};
  return icon([roof](V2 p) {
    // Roof, walls and chimney merged into one shape.
    const float house = std::min({sd_polygon(p, roof) - 2.0f, sd_round_box(p, {32, 41}, {14, 12}, 2),
                                  sd_round_box(p, {44, 19}, {3.5f, 7}, 1)});
    // Taken out of the house so the background shows through. It reaches down to y = 55 while the
    // walls end at 53, which leaves the doorway open at the bottom.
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
  const std::vector<V2> lens{{45, 28}, {57, 20}, {57, 44}, {45, 36}};
  const std::vector<V2> play{{22, 24}, {34, 32}, {22, 40}};
  return icon([lens, play](V2 p) {
    const float camera = std::min(sd_round_box(p, {26, 32}, {18, 14}, 4.5f), sd_polygon(p, lens) - 1.5f);
    // Cuts a play triangle out of the camera body; the inner subtraction rounds the triangle
    // before the outer minus turns it into a hole.
    return std::max(camera, -(sd_polygon(p, play) - 1.0f));
  });
}

Canvas make_icon_star() {
  // Centred at y = 34, not 32, because the two lower tips reach down less far than the top one
  // reaches up. With the rounding the star spans about 6.5 to 56.5, close to the middle of the
  // icon.
  const std::vector<V2> star = star_points({32, 34}, 26, 11, 5, deg(-90));
  return icon([star](V2 p) { return sd_polygon(p, star) - 1.5f; });
}

Canvas make_icon_share() {
  return icon([](V2 p) {
    const float nodes = std::min({sd_circle(p, {44, 17}, 7.5f), sd_circle(p, {20, 32}, 7.5f), sd_circle(p, {44, 47}, 7.5f)});
    const float links = std::min(sd_segment(p, {20, 32}, {44, 17}, 2.6f), sd_segment(p, {20, 32}, {44, 47}, 2.6f));
    return std::min(nodes, links);
  });
}

// Beamed pair of eighth notes, centred on a 96x96 switch.
float sd_music_note(V2 p) {
  const float heads = std::min(sd_ellipse(p, {37, 66}, {8.5f, 6.3f}, deg(-22)), sd_ellipse(p, {63, 60}, {8.5f, 6.3f}, deg(-22)));
  // The stems end inside the beam: at x = 43.8 the beam covers about 24.6 to 32.1 and the stem's
  // cap stops at 28.1, so the joined shape has no notch.
  const float stems = std::min(sd_segment(p, {43.8f, 63}, {43.8f, 30}, 1.9f), sd_segment(p, {69.8f, 57}, {69.8f, 24}, 1.9f));
  const std::vector<V2> beam{{42, 25}, {71.6f, 18.5f}, {71.6f, 26}, {42, 32.5f}};
  return std::min({heads, stems, sd_polygon(p, beam)});
}

float sd_speaker(V2 p) {
  const std::vector<V2> cone{{36, 39}, {50, 27}, {50, 69}, {36, 57}};
  const float body = std::min(sd_round_box(p, {30, 48}, {7, 9}, 2), sd_polygon(p, cone) - 1.5f);
  // Both arcs share a centre at the mouth of the cone, so the waves stay an even distance apart.
  const float waves = std::min(sd_arc(p, {51, 48}, 11, deg(-45), deg(45), 2.4f), sd_arc(p, {51, 48}, 20, deg(-50), deg(50), 2.4f));
  return std::min(body, waves);
}

// `glyph` is a plain function that measures distance on a 96x96 canvas. The off state has a darker
// disc, a paler glyph and a red strike.
Canvas make_switch(float (*glyph)(V2), bool on) {
  Canvas c(96, 96);
  c.shade([](V2 p) { return sd_circle(p, {48, 48}, 46.5f); }, vertical(kWhite, 0, 96, on ? 1.0f : 0.84f, on ? 0.92f : 0.76f));
  if (on) {
    c.fill(glyph, kGlyph);
    return c;
  }
  // The strike cuts a gap through the glyph so it reads clearly.
  const V2 a{25, 25};
  const V2 b{71, 71};
  // The cut is 7 wide on each side of the line and the strike 3.6, which leaves a clear gap of 3.4
  // on both sides.
  c.fill([glyph, a, b](V2 p) { return std::max(glyph(p), -sd_segment(p, a, b, 7.0f)); }, with_alpha(kGlyph, 0.75f));
  c.fill([a, b](V2 p) { return sd_segment(p, a, b, 3.6f); }, hex(0xE0403A));
  return c;
}

// Wraps v into [-period/2, period/2) so a pattern repeats with the given period.
float wrap_centered(float v, float period) {
  // The result is 0 at v = period / 2, not at v = 0: with period 16, v = 0 gives -8 and v = 8
  // gives 0. The pattern's centres therefore lie half a period from where v is 0. The second fmod
  // brings negative input into range.
  const float m = std::fmod(std::fmod(v, period) + period, period);
  return m - period * 0.5f;
}

// Backgrounds tile seamlessly in both directions: every pattern period divides 64 and 128.
Canvas make_bg_dots() {
  Canvas c(64, 128);
  c.paint([](V2) { return hex(0x131A2F); });
  // Two sets of dots. The first has centres at x = 0, 16, 32 and so on with y = 24, 56 and so on;
  // the second at x = 8, 24 with y = 8, 40. The rows are thus 16 apart and shifted by half a
  // column.
  auto dots = [](V2 p) {
    const float a = length(V2{wrap_centered(p.x - 8.0f, 16), wrap_centered(p.y - 8.0f, 32)});
    const float b = length(V2{wrap_centered(p.x, 16), wrap_centered(p.y - 24.0f, 32)});
    return std::min(a, b) - 1.7f;
  };
  c.fill(dots, hex(0x27335A));
  return c;
}

Canvas make_bg_stripes() {
  Canvas c(64, 128);
  c.paint([](V2) { return hex(0x0F291E); });
  // x + y grows by the square root of 2 for each pixel walked straight across a stripe, so the
  // division turns it back into pixels and keeps the edge one pixel soft. The stripes come out
  // about 7 pixels wide.
  c.fill([](V2 p) { return (std::abs(wrap_centered(p.x + p.y, 32)) - 5.0f) / std::numbers::sqrt2_v<float>; },
         hex(0x143526));
  return c;
}

Canvas make_bg_diamonds() {
  Canvas c(64, 128);
  c.paint([](V2) { return hex(0x1E1433); });
  // Distance to diamonds centred where x and y are multiples of 32; the absolute value taken below
  // keeps just their outline.
  auto diamond = [](V2 p) {
    const float qx = std::abs(wrap_centered(p.x - 16.0f, 32));
    const float qy = std::abs(wrap_centered(p.y - 16.0f, 32));
    return (qx + qy - 12.0f) / std::numbers::sqrt2_v<float>;
  };
  c.fill([diamond](V2 p) { return std::abs(diamond(p)) - 0.8f; }, hex(0x2E2050));
  // Dots at the points halfway between the diamonds, such as (16, 16).
  c.fill([](V2 p) { return length(V2{wrap_centered(p.x, 32), wrap_centered(p.y, 32)}) - 1.4f; }, hex(0x2E2050));
  return c;
}

Canvas make_smoke() {
  Canvas c(32, 32);
  c.paint([](V2 p) {
    constexpr std::array<std::array<float, 3>, 4> kBlobs = {{{12, 13, 9}, {20, 13, 8}, {16, 19, 10}, {21, 20, 6}}};
    float clear = 1.0f;
    for (const auto& blob : kBlobs) {
      const float t = std::clamp(1.0f - length(p - V2{blob[0], blob[1]}) / blob[2], 0.0f, 1.0f);
      // Multiplies what each blob lets through, so overlaps grow denser without passing full
      // opacity. The centre of a single blob lets 0.2 through and has alpha 0.8.
      clear *= 1.0f - 0.8f * t * (2.0f - t);
    }
    // Fades the last four pixels before radius 15.5, so the cloud ends inside its 32x32 canvas.
    const float edge = std::clamp((15.5f - length(p - V2{16, 16})) / 4.0f, 0.0f, 1.0f);
    return grey(1.0f, (1.0f - clear) * edge);
  });
  return c;
}

Canvas make_spark() {
  Canvas c(16, 16);
  const V2 m{8, 8};
  // The faint glow goes down first and the sharp four-pointed star on top.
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
  // The heading is in radians with 0 to the right and grows counter-clockwise on screen, the
  // reverse of polar and rotate.
  Turtle(V2 start, float heading) : heading_(heading) { pts_.push_back(start); }
  void forward(float len) { step(len, 0.0f); }
  // Positive angle turns left (counter-clockwise on screen).
  void turn(float angle, float radius) { step(std::abs(angle) * radius, angle / (std::abs(angle) * radius)); }
  const std::vector<V2>& points() const { return pts_; }
  float heading() const { return heading_; }

 private:
  void step(float len, float curvature) {
    // Steps of at most half a pixel, and at least one, so curves look smooth and the beads can use
    // the stored points directly.
    const int n = std::max(1, static_cast<int>(std::ceil(len / 0.5f)));
    const float ds = len / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
      // Half of the turn comes before the move and half after it, so each short step points along
      // the middle of its arc and a half circle closes where it should.
      heading_ += curvature * ds * 0.5f;
      const V2 last = pts_.back();
      // y is subtracted because headings count upward while pixel rows count downward.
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
  // Traced from (104, 111): right to (124, 111), around to (124, 73), left to (116, 73), around to
  // (116, 35), right to (122, 35), then up to the head at (133, 21). Changing one step moves all
  // that follow.
  t.forward(20);
  t.turn(deg(180), 19);
  t.forward(8);
  t.turn(deg(-180), 19);
  t.forward(6);
  t.turn(deg(90), 11);
  t.forward(3);
  const std::vector<V2>& path = t.points();
  // Distance walked from the tail to each point; it turns a position along the snake into a point
  // of the path.
  std::vector<float> along(path.size(), 0.0f);
  for (std::size_t i = 1; i < path.size(); ++i) along[i] = along[i - 1] + length(path[i] - path[i - 1]);
  const float total = along.back();

  // Outline pass first, then the fills from tail to head, so the body reads as
  // one tube with alternating segment tones.
  const Rgba skin = kSkins[0];
  constexpr float kSpacing = 7.0f;
  struct Bead {
    V2 at;
    float r;
  };
  std::vector<Bead> beads;
  // Moves forward through the path just once, since s grows from bead to bead.
  std::size_t cursor = 0;
  for (float s = 0.0f; s < total - 10.0f; s += kSpacing) {
    while (cursor + 1 < path.size() && along[cursor + 1] < s) ++cursor;
    // The radius grows from 4 at the tail to 11.5 over the first 35 % of the length. Beads are 7
    // apart and at least 8 across, so neighbours overlap. The loop stops 10 short of the end,
    // where the head covers the gap.
    beads.push_back({path[cursor], 4.0f + 7.5f * std::clamp(s / (total * 0.35f), 0.0f, 1.0f)});
  }
  const V2 head = path.back();
  for (const Bead& b : beads) c.fill([b](V2 p) { return sd_circle(p, b.at, b.r + 1.8f); }, scaled(skin, 0.5f));
  // The head's outline belongs to the same early pass; drawn later, it would leave a dark ring
  // across the neck.
  c.fill([head](V2 p) { return sd_circle(p, head, 15.8f); }, scaled(skin, 0.5f));
  for (std::size_t i = 0; i < beads.size(); ++i) {
    const Bead b = beads[i];
    const Rgba tone = (i % 2 == 0) ? skin : scaled(skin, 0.86f);
    c.shade([b](V2 p) { return sd_circle(p, b.at, b.r); }, ball(tone, b.at, b.r, 1.15f, 0.85f));
  }

  const float h = t.heading();
  // Unit vector the head points along, with y flipped for the screen. Facing up it is (0, -1), and
  // `side` is then (1, 0), to the right. Tongue and eyes are placed with these two, so they follow
  // the head if the path ends in another direction.
  const V2 dir{std::cos(h), -std::sin(h)};
  const V2 side{-dir.y, dir.x};
  const V2 tongue0 = head + dir * 13.0f;
  const V2 tongue1 = head + dir * 20.0f;
  c.fill([=](V2 p) {
    return std::min({sd_segment(p, tongue0, tongue1, 1.4f), sd_segment(p, tongue1, tongue1 + dir * 3.5f + side * 3.0f, 1.2f),
                     sd_segment(p, tongue1, tongue1 + dir * 3.5f - side * 3.0f, 1.2f)});
  }, hex(0xE8413C));
  // Drawn after the tongue, whose base starts 13 from the centre and so is hidden under this disc
  // of radius 14.
  c.shade([head](V2 p) { return sd_circle(p, head, 14); }, ball(skin, head, 14, 1.15f, 0.85f));
  for (const float sgn : {-1.0f, 1.0f}) {
    const V2 eye = head + dir * 3.0f + side * (5.8f * sgn);
    c.fill([eye](V2 p) { return sd_circle(p, eye, 4.8f); }, kWhite);
    const V2 pupil = eye + dir * 1.8f;
    c.fill([pupil](V2 p) { return sd_circle(p, pupil, 2.5f); }, hex(0x1B1D2A));
  }
  return c;
}

// ---------------------------------------------------------------------------
// Sound synthesis.

constexpr int kRate = 22050;
constexpr float kDt = 1.0f / static_cast<float>(kRate);

using Samples = std::vector<float>;

// Rounds to the nearest sample: 0.08 s gives 1764.
int samples_for(float seconds) { return static_cast<int>(std::lround(seconds * static_cast<float>(kRate))); }

// Small deterministic noise source (xorshift32).
class Noise {
 public:
  // The seed must not be 0, because the shifts would then give 0 forever.
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Drops the low 8 bits, since a float holds 24 exactly, and scales the rest to -1 up to just
    // below 1.
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// One-pole low-pass filter.
class LowPass {
 public:
  float process(float x, float cutoff) {
    // The share of the gap to the input closed per sample. At 3500 Hz it is about 0.63; a lower
    // cutoff makes it smaller and the output slower. It is worked out anew on each call, so the
    // cutoff may move while the filter runs.
    const float k = 1.0f - std::exp(-kTau * cutoff * kDt);
    y_ += k * (x - y_);
    return y_;
  }

 private:
  float y_ = 0.0f;
};

// Note 69 is 440 Hz and 12 more doubles it; 60 gives about 261.6 Hz.
float midi_hz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Band-limited correction for the square wave's jumps.
float poly_blep(float t, float dt) {
  // Within one sample of the jump the result is a short curve: -1 right after it rising to 0, and
  // from 0 to 1 just before it. Elsewhere it is 0 and the wave is unchanged.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

float square(float phase, float dt, float duty) {
  float v = phase < duty ? 1.0f : -1.0f;
  // The wave jumps up at phase 0: there 1 plus the correction of -1 gives 0, halfway. The next
  // line does the same for the fall at `duty`, with the phase shifted so that the fall lies at 0.
  // Without both, the hard steps would add false tones.
  v += poly_blep(phase, dt);
  v -= poly_blep(std::fmod(phase + 1.0f - duty, 1.0f), dt);
  return v;
}

float triangle(float phase) { return 4.0f * std::abs(phase - 0.5f) - 1.0f; }

float sine(float phase) { return std::sin(kTau * phase); }

// Linear attack, then a power-curve decay that reaches zero exactly at `len`.
float envelope(float t, float attack, float len, float curve) {
  if (t < 0.0f || t >= len) return 0.0f;
  if (t < attack) return t / attack;
  // A curve of 1 is a straight line. Halfway through the decay, 2 leaves 0.25 and 0.6 leaves about
  // 0.66, so small values stay loud and drop late. `len` must be greater than `attack`.
  return std::pow(1.0f - (t - attack) / (len - attack), curve);
}

void normalise(Samples& s, float peak) {
  float m = 0.0f;
  for (const float v : s) m = std::max(m, std::abs(v));
  // A silent buffer is left alone, which avoids dividing by zero.
  if (m <= 0.0f) return;
  for (float& v : s) v *= peak / m;
}

// Short fades at both ends so a one-shot never clicks.
void fade_ends(Samples& s, float seconds) {
  // In a very short sound each fade gets half of the samples. If that is zero, the loop does not
  // run.
  const std::size_t n = std::min(s.size() / 2, static_cast<std::size_t>(samples_for(seconds)));
  for (std::size_t i = 0; i < n; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(n);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

Samples make_hit() {
  Samples s(static_cast<std::size_t>(samples_for(0.08f)));
  Noise noise(0x1234567u);
  LowPass lp;
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    // The pitch drops from 295 Hz toward 95 Hz within a few hundredths of a second, which gives
    // the thud.
    const float f = 95.0f + 200.0f * std::exp(-t / 0.012f);
    // The phase is summed step by step because the pitch moves. Computing f * t instead would make
    // the phase leap as f changes.
    phase = std::fmod(phase + f * kDt, 1.0f);
    const float body = sine(phase) * std::exp(-t / 0.028f);
    const float click = lp.process(noise.next(), 3500.0f) * std::exp(-t / 0.006f);
    // tanh flattens the loud start and adds overtones; the envelope outside it brings the end down
    // to zero.
    s[i] = std::tanh(1.6f * (0.9f * body + 1.2f * click)) * envelope(t, 0.001f, 0.08f, 0.6f);
  }
  normalise(s, 0.8f);
  return s;
}

Samples make_food_sound() {
  Samples s(static_cast<std::size_t>(samples_for(0.12f)));
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    // Glides from 560 to 1300 Hz in 70 ms by equal ratios, then holds. Halfway, at 35 ms, it is at
    // about 853 Hz, the geometric middle, which sounds even to the ear.
    const float f = 560.0f * std::pow(1300.0f / 560.0f, std::min(t / 0.07f, 1.0f));
    phase = std::fmod(phase + f * kDt, 1.0f);
    s[i] = (0.7f * sine(phase) + 0.2f * square(phase, f * kDt, 0.5f)) * envelope(t, 0.004f, 0.12f, 2.0f);
  }
  normalise(s, 0.7f);
  return s;
}

Samples make_pickup_sound() {
  Samples s(static_cast<std::size_t>(samples_for(0.3f)));
  // C, E, G and the C above, as MIDI notes.
  constexpr std::array<float, 4> kNotes = {84, 88, 91, 96};
  for (std::size_t n = 0; n < kNotes.size(); ++n) {
    const float start = 0.055f * static_cast<float>(n);
    // Later notes are shorter so that all four end together with the buffer; the last one starts
    // at 0.165 s and has 0.135 s.
    const float len = 0.3f - start;
    const float f = midi_hz(kNotes[n]);
    const int first = samples_for(start);
    for (int i = first; i < static_cast<int>(s.size()); ++i) {
      const float t = static_cast<float>(i - first) * kDt;
      const float e = envelope(t, 0.003f, len, 1.0f) * std::exp(-t / 0.07f);
      // The pitch is fixed here, so f * t serves as phase, and sine accepts values beyond 1. The
      // third partial is slightly off 3 and dies quickly, which adds a bell-like start.
      const float tone = sine(f * t) + 0.3f * sine(2.0f * f * t) + 0.15f * sine(3.01f * f * t) * std::exp(-t / 0.02f);
      s[static_cast<std::size_t>(i)] += tone * e;
    }
  }
  // Runs before normalise, so the final peak is measured on the faded sound.
  fade_ends(s, 0.002f);
  normalise(s, 0.7f);
  return s;
}

Samples make_bomb() {
  Samples s(static_cast<std::size_t>(samples_for(0.6f)));
  Noise noise(0xB00Bu);
  LowPass lp1;
  LowPass lp2;
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    // The cutoff falls from 4750 Hz toward 250 Hz, so the blast starts bright and turns into a
    // rumble. Two filters in a row cut the highs twice as steeply as one.
    const float cutoff = 250.0f + 4500.0f * std::exp(-t / 0.07f);
    const float rumble = lp2.process(lp1.process(noise.next(), cutoff), cutoff) * std::exp(-t / 0.16f);
    const float f = 32.0f + 80.0f * std::exp(-t / 0.05f);
    phase = std::fmod(phase + f * kDt, 1.0f);
    const float thump = sine(phase) * std::exp(-t / 0.14f);
    s[i] = std::tanh(2.2f * (1.6f * rumble + 0.9f * thump)) * envelope(t, 0.002f, 0.6f, 0.7f);
  }
  normalise(s, 0.9f);
  return s;
}

// Exactly one second: every partial and the pulse complete whole cycles, so the loop is seamless.
Samples make_power_loop() {
  Samples s(static_cast<std::size_t>(kRate));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    // Swings between 0.55 and 1 four times a second. New frequencies in this function must be
    // whole numbers of Hz, or the wave will not meet its own start.
    const float pulse = 0.55f + 0.45f * (0.5f - 0.5f * std::cos(kTau * 4.0f * t));
    const float hum = sine(110.0f * t) + 0.5f * sine(220.0f * t) + 0.25f * sine(330.0f * t);
    const float shimmer = 0.12f * sine(880.0f * t) * (0.5f - 0.5f * std::cos(kTau * 8.0f * t));
    s[i] = (hum * pulse + shimmer);
  }
  // Scaling keeps the seam intact; fading the ends would put a dip into each repeat.
  normalise(s, 0.35f);
  return s;
}

Samples make_click() {
  Samples s(static_cast<std::size_t>(samples_for(0.04f)));
  Noise noise(0xC11Cu);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float tone = sine(1800.0f * t) * std::exp(-t / 0.006f) + 0.5f * sine(900.0f * t) * std::exp(-t / 0.012f);
    // The noise fades within a few milliseconds and supplies the tap, while the two tones give the
    // click its pitch.
    s[i] = (tone + 0.3f * noise.next() * std::exp(-t / 0.0015f)) * envelope(t, 0.0005f, 0.04f, 1.0f);
  }
  normalise(s, 0.6f);
  return s;
}

Samples make_gameover() {
  Samples s(static_cast<std::size_t>(samples_for(0.7f)));
  struct Tone {
    float start, len, note, slide;
  };
  // Each tone starts 0.02 s before the one before it ends, so there is no gap. The last ends at
  // 0.36 + 0.34 = 0.7 s, the length of the buffer.
  constexpr std::array<Tone, 3> kTones = {{{0.0f, 0.2f, 67, 0}, {0.18f, 0.2f, 64, 0}, {0.36f, 0.34f, 60, -3}}};
  LowPass lp;
  for (const Tone& tone : kTones) {
    const int first = samples_for(tone.start);
    float phase = 0.0f;
    for (int i = first; i < static_cast<int>(s.size()); ++i) {
      const float t = static_cast<float>(i - first) * kDt;
      if (t >= tone.len) break;
      // Holds the note for 0.08 s, then slides evenly in semitones. The last tone goes from 60 to
      // 57 and passes 58.5 at 0.21 s.
      const float f = midi_hz(tone.note + tone.slide * std::clamp((t - 0.08f) / (tone.len - 0.08f), 0.0f, 1.0f));
      phase = std::fmod(phase + f * kDt, 1.0f);
      const float v = 0.45f * square(phase, f * kDt, 0.5f) + 0.6f * triangle(phase);
      s[static_cast<std::size_t>(i)] += v * envelope(t, 0.006f, tone.len, 1.3f);
    }
  }
  // Filters the finished mix in one pass, so the filter's state runs on across the overlapping
  // tones.
  for (float& v : s) v = lp.process(v, 2500.0f);
  fade_ends(s, 0.003f);
  normalise(s, 0.7f);
  return s;
}

// Two bars at 120 bpm (exactly 4 s). Notes are mixed with wrap-around indexing, so
// anything ringing past the end lands at the start and the loop is seamless.
Samples make_music() {
  constexpr float kBeat = 0.5f;
  Samples s(static_cast<std::size_t>(samples_for(8 * kBeat)));
  const std::size_t n = s.size();
  // Start and length are in beats, the note is a MIDI number, and `lead` picks the thin pulse wave
  // over the softer triangle bass.
  auto add_note = [&](float beat, float beats, float note, bool lead) {
    const std::size_t first = static_cast<std::size_t>(samples_for(beat * kBeat));
    const float len = beats * kBeat;
    const float f = midi_hz(note);
    const int count = samples_for(len);
    float phase = 0.0f;
    for (int i = 0; i < count; ++i) {
      const float t = static_cast<float>(i) * kDt;
      phase = std::fmod(phase + f * kDt, 1.0f);
      // Full level until the last 30 ms, then down to 0, so a note does not click when its samples
      // run out.
      const float release = std::clamp((len - t) / 0.03f, 0.0f, 1.0f);
      float v = 0.0f;
      if (lead) {
        const float e = std::min(t / 0.005f, 1.0f) * (0.55f + 0.45f * std::exp(-t / 0.08f)) * release;
        v = 0.22f * square(phase, f * kDt, 0.25f) * e;
      } else {
        const float e = std::min(t / 0.004f, 1.0f) * (0.5f + 0.5f * std::exp(-t / 0.12f)) * release;
        v = 0.55f * triangle(phase) * e;
      }
      // The remainder puts samples past the end at the start. As written, the last melody note
      // stops at beat 7.9 of 8, so this matters once a note is made longer.
      s[(first + static_cast<std::size_t>(i)) % n] += v;
    }
  };

  // C | G | Am | F, two beats each; bass walks root, octave, fifth, octave.
  constexpr std::array<float, 4> kRoots = {48, 43, 45, 41};
  constexpr std::array<float, 4> kWalk = {0, 12, 7, 12};
  for (std::size_t chord = 0; chord < kRoots.size(); ++chord) {
    for (std::size_t k = 0; k < kWalk.size(); ++k) {
      // Bass notes start half a beat apart and last 0.45, which leaves 25 ms of silence between
      // them. The first chord plays 48, 60, 55 and 60.
      add_note(static_cast<float>(chord * 2) + 0.5f * static_cast<float>(k), 0.45f, kRoots[chord] + kWalk[k], false);
    }
  }
  struct Step {
    float beat, len, note;
  };
  constexpr std::array<Step, 14> kMelody = {{{0.0f, 0.5f, 76}, {0.5f, 0.5f, 79}, {1.0f, 0.5f, 84}, {1.5f, 0.5f, 79},
                                             {2.0f, 0.5f, 83}, {2.5f, 0.5f, 79}, {3.0f, 1.0f, 86}, {4.0f, 0.5f, 84},
                                             {4.5f, 0.5f, 81}, {5.0f, 0.5f, 76}, {5.5f, 0.5f, 81}, {6.0f, 0.5f, 77},
                                             {6.5f, 0.5f, 81}, {7.0f, 1.0f, 79}}};
  // Shortened to 0.9 of its slot so neighbouring notes stay separate.
  for (const Step& step : kMelody) add_note(step.beat, step.len * 0.9f, step.note, true);

  // Soft hi-hat on the off-beats.
  Noise noise(0x5EEDu);
  // One generator runs through all eight hits, so they differ from each other but are the same on
  // every run.
  for (int beat = 0; beat < 8; ++beat) {
    const std::size_t first = static_cast<std::size_t>(samples_for((static_cast<float>(beat) + 0.5f) * kBeat));
    float prev = 0.0f;
    for (int i = 0; i < samples_for(0.03f); ++i) {
      const float t = static_cast<float>(i) * kDt;
      const float x = noise.next();
      const float high = x - prev;  // crude high-pass keeps only the hiss
      prev = x;
      s[(first + static_cast<std::size_t>(i)) % n] += 0.05f * high * std::exp(-t / 0.008f);
    }
  }
  normalise(s, 0.35f);
  return s;
}

// Writes the low byte first by shifting, so the file does not depend on the byte order of the
// machine.
void put_u16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Canonical 44-byte RIFF/WAVE header followed by little-endian 16-bit mono PCM.
bool save_wav(const Samples& samples, const std::filesystem::path& path) {
  // Two bytes per sample. The RIFF size below counts what follows it: 36 header bytes plus the
  // data. The 4 s of music give 88200 samples, 176400 data bytes, a size field of 176436 and a
  // file of 176444 bytes.
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + data_bytes);
  out += "RIFF";
  put_u32(out, 36 + data_bytes);
  out += "WAVEfmt ";
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, 1);  // mono
  put_u32(out, kRate);
  put_u32(out, kRate * 2);  // byte rate
  put_u16(out, 2);          // block align
  put_u16(out, 16);         // bits per sample
  out += "data";
  put_u32(out, data_bytes);
  for (const float v : samples) {
    // Clamping comes first so that a sample beyond full scale sticks at the limit instead of
    // wrapping around to the opposite sign. The range is symmetric, -32767 to 32767.
    const auto q = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    put_u16(out, static_cast<std::uint16_t>(q));
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // Closing flushes buffered data, so a full disk may show up only now. The stream is tested after
  // this, which also covers a failed open or write.
  file.close();
  if (!file) {
    std::fprintf(stderr, "make_assets: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------

class ImageLibrary {
 public:
  // IMG_Init returns the formats it could load, so the PNG bit is tested rather than the whole
  // value.
  ImageLibrary() : ok_((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0) {}
  ~ImageLibrary() { IMG_Quit(); }
  // Not copyable, because each copy would call IMG_Quit when destroyed.
  ImageLibrary(const ImageLibrary&) = delete;
  ImageLibrary& operator=(const ImageLibrary&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

int run(const std::filesystem::path& root) {
  const std::filesystem::path sprites = root / "sprites";
  const std::filesystem::path sounds = root / "sounds";
  std::error_code ec;
  std::filesystem::create_directories(sprites, ec);
  // Skipped after a first error so that `ec` still holds it for the message. Folders that already
  // exist are not an error.
  if (!ec) std::filesystem::create_directories(sounds, ec);
  if (ec) {
    std::fprintf(stderr, "make_assets: cannot create folders under %s: %s\n", root.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  // Lives until run returns, so PNG support stays loaded for all save_png calls below.
  const ImageLibrary image_library;
  if (!image_library.ok()) {
    std::fprintf(stderr, "make_assets: PNG support unavailable: %s\n", IMG_GetError());
    return 1;
  }

  struct Sprite {
    std::string_view name;
    std::function<Canvas()> draw;
  };
  // Each name becomes a file name in the sprites folder, so renaming an entry renames the file.
  // The entries hold functions; nothing is drawn until the loop below calls them.
  const std::vector<Sprite> sprite_list = {
      {"block", make_block},
      {"bar", make_bar},
      {"segment", make_segment},
      {"head_0", [] { return make_head(kSkins[0]); }},
      {"head_1", [] { return make_head(kSkins[1]); }},
      {"head_2", [] { return make_head(kSkins[2]); }},
      {"body_0", [] { return make_body(kSkins[0]); }},
      {"body_1", [] { return make_body(kSkins[1]); }},
      {"body_2", [] { return make_body(kSkins[2]); }},
      {"food", make_food},
      {"pickup_bomb", make_pickup_bomb},
      {"pickup_destroyer", make_pickup_destroyer},
      {"pickup_magnet", make_pickup_magnet},
      {"pickup_speed", make_pickup_speed},
      {"pickup_score", make_pickup_score},
      {"overlay", make_overlay},
      {"button", [] { return make_round_rect(256, 96, 40); }},
      {"panel", [] { return make_round_rect(256, 256, 32); }},
      {"circle_button", make_circle_button},
      {"icon_pause", make_icon_pause},
      {"icon_play", make_icon_play},
      {"icon_home", make_icon_home},
      {"icon_close", make_icon_close},
      {"icon_video", make_icon_video},
      {"icon_star", make_icon_star},
      {"icon_share", make_icon_share},
      {"On", [] { return make_switch(sd_music_note, true); }},
      {"Off", [] { return make_switch(sd_music_note, false); }},
      {"SFXOn", [] { return make_switch(sd_speaker, true); }},
      {"SFXOff", [] { return make_switch(sd_speaker, false); }},
      {"bg_0", make_bg_dots},
      {"bg_1", make_bg_stripes},
      {"bg_2", make_bg_diamonds},
      {"smoke", make_smoke},
      {"spark", make_spark},
      {"logo", make_logo},
  };
  struct Sound {
    std::string_view name;
    std::function<Samples()> synth;
  };
  const std::vector<Sound> sound_list = {
      {"hit", make_hit},       {"food", make_food_sound}, {"pickup", make_pickup_sound},
      {"bomb", make_bomb},     {"power_loop", make_power_loop}, {"click", make_click},
      {"gameover", make_gameover}, {"music", make_music},
  };

  int failures = 0;
  for (const Sprite& sprite : sprite_list) {
    // Draws and saves one sprite at a time, so its canvas is freed before the next. A failure is
    // counted and the loop goes on, so one run reports all the files that could not be written.
    if (!save_png(sprite.draw(), sprites / (std::string(sprite.name) + ".png"))) ++failures;
  }
  for (const Sound& sound : sound_list) {
    if (!save_wav(sound.synth(), sounds / (std::string(sound.name) + ".wav"))) ++failures;
  }
  if (failures > 0) {
    std::fprintf(stderr, "make_assets: %d file(s) failed\n", failures);
    return 1;
  }
  std::printf("make_assets: wrote %zu sprites and %zu sounds to %s\n", sprite_list.size(), sound_list.size(),
              root.string().c_str());
  return 0;
}

}  // namespace
}  // namespace sc

int main(int argc, char** argv) {
  // Exit code 2 means wrong usage, 1 that folders, PNG support or some files failed, and 0 that
  // all were written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_assets <assets-dir>\n");
    return 2;
  }
  return sc::run(argv[1]);
}
