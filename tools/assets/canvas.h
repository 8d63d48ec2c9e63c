#pragma once
// Colours, the float RGBA canvas that sprites are drawn on (straight alpha) and its PNG
// writer, which goes through SDL2_image.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shapes.h"

namespace sc::art {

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

Rgba mix(Rgba a, Rgba b, float t);
Rgba scaled(Rgba c, float s);
Rgba with_alpha(Rgba c, float a);

using Sdf = std::function<float(V2)>;
using Shader = std::function<Rgba(V2)>;

class Canvas {
 public:
  Canvas(int w, int h);

  int width() const { return w_; }
  int height() const { return h_; }
  const Rgba& at(int x, int y) const { return px_[index(x, y)]; }

  // Composites `shader` (straight alpha) over the canvas wherever `sdf` < 0, with a
  // one-pixel smooth edge.
  void shade(const Sdf& sdf, const Shader& shader);
  // The same, only for pixels x0 <= x < x1, y0 <= y < y1 (clipped to the canvas).
  void shade_region(int x0, int y0, int x1, int y1, const Sdf& sdf, const Shader& shader);
  void fill(const Sdf& sdf, Rgba colour);
  // Per-pixel colour everywhere (used for soft shapes and full-frame patterns).
  void paint(const Shader& shader);

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
  }

  int w_;
  int h_;
  std::vector<Rgba> px_;
};

// RGBA8 bytes of the canvas, as written to the PNG (see the bleed in canvas.cpp).
std::vector<std::uint8_t> to_rgba8(const Canvas& canvas);

// Holds SDL2_image's PNG support for as long as PNGs are written.
class PngSupport {
 public:
  PngSupport();
  ~PngSupport();
  PngSupport(const PngSupport&) = delete;
  PngSupport& operator=(const PngSupport&) = delete;
  bool ok() const { return ok_; }
  static std::string error();

 private:
  bool ok_;
};

// Writes the canvas as an RGBA PNG; on failure prints one line naming the file.
bool save_png(const Canvas& canvas, const std::filesystem::path& path);

}  // namespace sc::art
