/*
 * Draws shapes given as distance functions onto a canvas of float RGBA pixels and saves the result
 * as a PNG. Filling and painting both end in one clipped pixel loop, which turns distance into
 * coverage, asks the shader for a colour and composites it over what is there, so later draws
 * cover earlier ones. Saving quantises the canvas to bytes and passes them to SDL_image. Colour
 * channels are not premultiplied by alpha at any stage.
 */
#include "canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace sc::art {

Rgba mix(Rgba a, Rgba b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Rgba scaled(Rgba c, float s) {
  return {std::clamp(c.r * s, 0.0f, 1.0f), std::clamp(c.g * s, 0.0f, 1.0f), std::clamp(c.b * s, 0.0f, 1.0f), c.a};
}
Rgba with_alpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

namespace {

// One-pixel smooth edge: full coverage half a pixel inside, none half a pixel out.
float coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Source-over compositing; dividing by out_a undoes the alpha weighting so the stored colour stays
// unpremultiplied. White at alpha 0.5 over black at 0.5 gives out_a 0.75 and red 0.5 / 0.75, about
// 0.67.
void blend(Rgba& dst, Rgba src) {
  if (src.a <= 0.0f) return;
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

// Clamping first keeps the cast in range; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}

void Canvas::shade(const Sdf& sdf, const Shader& shader) { shade_region(0, 0, w_, h_, sdf, shader); }

void Canvas::shade_region(int x0, int y0, int x1, int y1, const Sdf& sdf, const Shader& shader) {
  // The region is half-open and clipped to the canvas, so callers may pass bounds that reach
  // outside it.
  for (int y = std::max(0, y0); y < std::min(h_, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) {
      // Sampling at the pixel centre keeps integer edges crisp: for a shape ending at x = 10,
      // pixel 9 has distance -0.5 and full coverage, pixel 10 has 0.5 and none.
      const V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      const float cov = coverage(sdf(p));
      if (cov <= 0.0f) continue;
      Rgba c = shader(p);
      // Only alpha is scaled, because the colour is not premultiplied.
      c.a *= cov;
      blend(px_[index(x, y)], c);
    }
  }
}

void Canvas::fill(const Sdf& sdf, Rgba colour) {
  shade(sdf, [colour](V2) { return colour; });
}

void Canvas::paint(const Shader& shader) {
  // A constant distance of -1 gives every pixel full coverage.
  shade([](V2) { return -1.0f; }, shader);
}

// Fully transparent pixels next to the shape take the colour of their visible neighbours,
// so linear filtering at run time does not pull in a dark fringe; pixels farther away are
// plain transparent black.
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
      // The test uses the rounded byte, so an alpha below about 0.002 also counts as transparent
      // and its own colour is dropped.
      if (out[i * 4 + 3] == 0) continue;
      out[i * 4 + 0] = to_byte(c.r);
      out[i * 4 + 1] = to_byte(c.g);
      out[i * 4 + 2] = to_byte(c.b);
      known[i] = 1;
    }
  }
  constexpr int kBleedPasses = 2;
  for (int pass = 0; pass < kBleedPasses; ++pass) {
    // Marks go into a copy so that each pass grows the border by one pixel; updating known
    // directly would smear colour along the scan order.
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
          // Adding half the count rounds to nearest: a sum of 5 over 2 neighbours gives 3. Alpha
          // stays zero.
          out[i * 4 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((sum[k] + count / 2) / count);
        }
        next[i] = 1;
      }
    }
    known = std::move(next);
  }
  return out;
}

PngSupport::PngSupport() : ok_((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0) {}
PngSupport::~PngSupport() { IMG_Quit(); }
std::string PngSupport::error() { return IMG_GetError(); }

bool save_png(const Canvas& canvas, const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes = to_rgba8(canvas);
  // The surface borrows the pixel memory, so bytes must outlive it; RGBA32 means R, G, B, A byte
  // order on any endianness.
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

}  // namespace sc::art
