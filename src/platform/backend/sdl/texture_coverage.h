#pragma once
// The parts of a picture that show. Blending a texel of alpha 0 leaves the pixel below as
// it was, so a large, mostly clear picture (the drifting motes, the tile pattern, a light's
// glow) drawn as only these parts gives the same frame with far fewer pixels to fill, which
// is most of a software renderer's frame.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
  static constexpr int kCell = 8;
  // From `height` rows of `width` RGBA texels, `pitch` bytes apart. Empty (the whole
  // picture is drawn) when too little of it is clear to be worth cutting up.
  static TextureCoverage Of(const std::uint8_t* rgba, int width, int height, int pitch);

  bool cuts() const { return !parts_.empty(); }
  const std::vector<Part>& parts() const { return parts_; }

  // A quad of this picture on screen (corners top-left, top-right, bottom-right,
  // bottom-left, showing the texture rectangle `uv` in the same order) as the quads of the
  // parts that show inside it: emit(corners, uv) for each. Their corners lie on the quad's
  // own mapping from texture to screen, so each pixel drawn gets the colour it had and
  // each pixel left out would have blended to nothing. False, nothing emitted, when the
  // quad is too small on screen to be worth cutting up.
  template <class Emit>
  bool ForEachShowingPart(const SDL_FPoint (&corners)[4], const SDL_FPoint (&uv)[4], Emit&& emit) const {
    constexpr float kMinPixels = 128 * 128;
    const SDL_FPoint across{corners[1].x - corners[0].x, corners[1].y - corners[0].y};
    const SDL_FPoint down{corners[3].x - corners[0].x, corners[3].y - corners[0].y};
    const float du = uv[1].x - uv[0].x, dv = uv[3].y - uv[0].y;
    if (std::fabs(across.x * down.y - across.y * down.x) < kMinPixels || !(du > 0) || !(dv > 0)) return false;
    const auto point = [&](float u, float v) {
      const float fu = (u - uv[0].x) / du, fv = (v - uv[0].y) / dv;
      return SDL_FPoint{corners[0].x + fu * across.x + fv * down.x, corners[0].y + fu * across.y + fv * down.y};
    };
    for (const Part& part : parts_) {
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
};

}  // namespace sc
