#pragma once
// The parts of a picture that show. Blending a texel of alpha 0 leaves the pixel below as
// it was, so a large, mostly clear picture (the drifting motes, the tile pattern, a light's
// glow) drawn as only these parts gives the same frame with far fewer pixels to fill, which
// is most of a software renderer's frame. The solid parts, where every texel is opaque,
// paint their pixels whole when drawn untinted: they need no blending, and what lies under
// them need not be drawn.
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace sc {

class TextureCoverage {
 public:
  // A rectangle in texture coordinates, 0..1 across and 0..1 down from the top row.
  struct Part {
    float u0, v0, u1, v1;
  };
  // Cells of kCell x kCell texels; a cell shows when a texel of it or one beside it has
  // alpha above zero (a filtered sample reaches one texel out). Neighbouring cells that
  // show merge into rectangles: runs along a row, stacked while the rows below repeat them.
  static constexpr int kCell = 4;
  // From `height` rows of `width` RGBA texels, `pitch` bytes apart. Empty (the whole
  // picture is drawn) when too little of it is clear to be worth cutting up.
  static TextureCoverage Of(const std::uint8_t* rgba, int width, int height, int pitch);

  bool cuts() const { return !parts_.empty(); }
  const std::vector<Part>& parts() const { return parts_; }
  // The largest rectangle of cells whose texels, and those beside them, are all opaque (a
  // filtered sample there is opaque); none when it holds less than a quarter of the
  // picture.
  const std::optional<Part>& solid() const { return solid_; }

  // Whether a quad (corners as below) covers at least `pixels` on screen.
  static bool Covers(const SDL_FPoint (&corners)[4], float pixels) {
    const SDL_FPoint across{corners[1].x - corners[0].x, corners[1].y - corners[0].y};
    const SDL_FPoint down{corners[3].x - corners[0].x, corners[3].y - corners[0].y};
    return std::fabs(across.x * down.y - across.y * down.x) >= pixels;
  }
  // Smallest quads cut into parts: below these the extra corners cost more than the
  // pixels they save.
  static constexpr float kMinPixels = 128 * 128, kMinSolidPixels = 48 * 48;

  // A quad of this picture on screen (corners top-left, top-right, bottom-right,
  // bottom-left, showing the texture rectangle `uv` in the same order) as the quads of the
  // parts that show inside it: emit(corners, uv) for each. Their corners lie on the quad's
  // own mapping from texture to screen, so each pixel drawn gets the colour it had and
  // each pixel left out would have blended to nothing. False, nothing emitted, when the
  // quad is too small on screen to be worth cutting up.
  template <class Emit>
  bool ForEachShowingPart(const SDL_FPoint (&corners)[4], const SDL_FPoint (&uv)[4], Emit&& emit) const {
    if (!cuts() || !Covers(corners, kMinPixels)) return false;
    return ForEachPart(parts_, corners, uv, emit);
  }
  // The same for `parts`, whatever the quad's size; false when `uv` runs backwards.
  template <class Emit>
  static bool ForEachPart(const std::vector<Part>& parts, const SDL_FPoint (&corners)[4], const SDL_FPoint (&uv)[4],
                          Emit&& emit) {
    const SDL_FPoint across{corners[1].x - corners[0].x, corners[1].y - corners[0].y};
    const SDL_FPoint down{corners[3].x - corners[0].x, corners[3].y - corners[0].y};
    const float du = uv[1].x - uv[0].x, dv = uv[3].y - uv[0].y;
    if (!(du > 0) || !(dv > 0)) return false;
    const auto point = [&](float u, float v) {
      const float fu = (u - uv[0].x) / du, fv = (v - uv[0].y) / dv;
      return SDL_FPoint{corners[0].x + fu * across.x + fv * down.x, corners[0].y + fu * across.y + fv * down.y};
    };
    for (const Part& part : parts) {
      const float u0 = std::max(part.u0, uv[0].x), u1 = std::min(part.u1, uv[1].x);
      const float v0 = std::max(part.v0, uv[0].y), v1 = std::min(part.v1, uv[3].y);
      if (u0 >= u1 || v0 >= v1) continue;
      const SDL_FPoint at[4] = {point(u0, v0), point(u1, v0), point(u1, v1), point(u0, v1)};
      const SDL_FPoint in[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
      emit(at, in);
    }
    return true;
  }

 private:
  std::vector<Part> parts_;
  std::optional<Part> solid_;
};

// A picture printed over a uniform, translucent ground: every texel lies on the line from
// the ground's colour and alpha to one mark's (a tint with a pattern on it, edges blended
// between the two). Drawn first over the whole frame, its ground alone gives every pixel
// one colour, which the clear can give instead; what is left to draw is the pattern with
// the ground taken out, mostly clear, which draws as the few parts that show.
//
// The pattern keeps the frame as it was: for a texel at c along the line (0 the ground, 1
// the mark), alpha a + c da and colour G + c dC over a pixel K give K (1 - A) + C A; the
// pattern's texel, alpha c da / (1 - a) and colour G + dC (a (1 - a) / da + c (1 - a)),
// over the cleared K (1 - a) + G a gives the same. Both ends are linear in c, so any
// filtered sample between texels (a blend of their c) agrees too.
class GroundSplit {
 public:
  // Texels farther than this from the line (per channel, 0..255) mean the picture is not
  // one pattern over a ground.
  static constexpr int kLineTolerance = 3;
  // From `height` rows of `width` RGBA texels, `pitch` bytes apart; nullopt when the
  // picture is not a pattern over a translucent ground covering more than half of it,
  // or when the pattern's colours would fall outside 0..255.
  static std::optional<GroundSplit> Of(const std::uint8_t* rgba, int width, int height, int pitch);

  // The ground's colour and alpha.
  const std::array<std::uint8_t, 4>& ground() const { return ground_; }
  // A ground (colour and alpha) over an opaque colour, rounded as a blend would.
  static std::array<std::uint8_t, 3> Over(const std::array<std::uint8_t, 4>& ground,
                                          const std::array<std::uint8_t, 3>& below);
  // The pattern: width x height RGBA texels, rows packed.
  const std::vector<std::uint8_t>& pattern() const { return pattern_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::array<std::uint8_t, 4> ground_{};
  std::vector<std::uint8_t> pattern_;
  int width_ = 0, height_ = 0;
};

}  // namespace sc
