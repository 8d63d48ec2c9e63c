#pragma once
// Collects consecutive triangles that share a texture and sends them to SDL in one
// geometry call: a frame of sprites costs a call per change of texture instead of a call
// per quad. Drawing order is kept: a change of texture sends what was collected first,
// and anything else that draws or changes the renderer's state (copies, fills, clipping,
// texture updates) must call Flush before it.
//
// It also meters the fill: the screen area of every blended triangle, clipped to the
// bounds it is given (the target, or the clip rectangle while one is set). Blending reads
// every pixel it writes, so this area is most of a software renderer's frame and what
// limits a phone's GPU.
#include <SDL2/SDL.h>

#include <cstddef>
#include <span>
#include <vector>

namespace sc {

class QuadBatch {
 public:
  void SetRenderer(SDL_Renderer* renderer) { renderer_ = renderer; }
  // Triangles of `vertices` by `indices` (into `vertices`), drawn with `texture` (null:
  // plain colour) in the renderer's draw blend mode or the texture's own; `opaque` ones
  // without blending, for pixels they paint whole (opaque texels, opaque colour), where
  // blending would give the same pixel.
  void Add(SDL_Texture* texture, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
           bool opaque = false);
  // A quad: corners top-left, top-right, bottom-right, bottom-left.
  void AddQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4], bool opaque = false);
  // Sends what was collected; the buffers keep their capacity, so a warm frame allocates
  // nothing here.
  void Flush();
  // Geometry calls sent since the start.
  std::size_t calls() const { return calls_; }

  // Where pixels can land: what is added after this is metered inside `bounds`.
  void SetBounds(const SDL_Rect& bounds) { bounds_ = bounds; }
  // A rectangle blended outside the batch (a copy or a fill), metered like a quad.
  void NoteBlendedRect(const SDL_FRect& rect);
  // Blended pixels metered since the last reset.
  double blendedArea() const { return blended_; }
  void ResetBlendedArea() { blended_ = 0; }

  // The area of a triangle inside `bounds`.
  static double ClippedArea(const SDL_FPoint (&triangle)[3], const SDL_Rect& bounds);

 private:
  bool Blends(SDL_Texture* texture) const;

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool opaque_ = false;
  bool blends_ = true;  // whether the collected triangles are blended
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::size_t calls_ = 0;
  SDL_Rect bounds_{0, 0, 0, 0};
  double blended_ = 0;
};

}  // namespace sc
