#pragma once
// Small drawing helpers shared by the SDL renderer's files: colours as SDL bytes and a
// picture's quad added to the batch.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/backend/sdl/quad_batch.h"
#include "platform/core/math.h"

namespace sc::sdl_draw {

inline std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

inline SDL_Color ToSdl(Color c, float alpha = 1) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alpha)}; }

// Corners in the order top-left, top-right, bottom-right, bottom-left, with texture
// coordinates; drawn as two triangles.
inline void Quad(QuadBatch& batch, SDL_Texture* texture, const SDL_FPoint (&at)[4], const SDL_FPoint (&uv)[4],
                 SDL_Color c, bool opaque = false) {
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {at[i], c, uv[i]};
  batch.AddQuad(texture, v, opaque);
}

inline constexpr SDL_FPoint kWholeUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace sc::sdl_draw
