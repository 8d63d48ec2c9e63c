/*
 * Gathers triangles into one vertex and index list and hands them to SDL when the texture or the
 * opaque flag changes, or when a caller flushes. Add measures blended area as triangles arrive,
 * not when they are sent, so the bounds must be set before adding. Whether a batch blends is
 * looked up once, at its first triangles, and held until the next flush.
 */
#include "platform/backend/sdl/quad_batch.h"

#include <algorithm>
#include <cmath>

namespace sc {

namespace {

// Twice the signed area of triangle abc; the sign depends on the winding. For (0,0), (4,0), (0,3)
// it gives 4 * 3 - 0 = 12, an area of 6.
double Cross(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
         (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

}  // namespace

bool QuadBatch::Blends(SDL_Texture* texture) const {
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  if (texture)
    SDL_GetTextureBlendMode(texture, &mode);
  else if (renderer_)
    SDL_GetRenderDrawBlendMode(renderer_, &mode);
  return mode != SDL_BLENDMODE_NONE;
}

void QuadBatch::Add(SDL_Texture* texture, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                    bool opaque) {
  // An empty batch also lands here, so the blend mode is read afresh after each flush, even for
  // the same texture.
  if (texture != texture_ || opaque != opaque_ || vertices_.empty()) {
    Flush();
    blends_ = !opaque && Blends(texture);
  }
  texture_ = texture;
  opaque_ = opaque;
  const int base = static_cast<int>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  // Indices count from the caller's first vertex, so they are shifted past those already held:
  // with 4 vertices collected, index 2 becomes 6.
  for (const int i : indices) indices_.push_back(base + i);
  if (!blends_) return;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const SDL_FPoint t[3] = {vertices[static_cast<std::size_t>(indices[i])].position,
                             vertices[static_cast<std::size_t>(indices[i + 1])].position,
                             vertices[static_cast<std::size_t>(indices[i + 2])].position};
    blended_ += ClippedArea(t, bounds_);
  }
}

void QuadBatch::AddQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4], bool opaque) {
  // Both triangles share the diagonal from corner 0 to corner 2, so the corners must run around
  // the outline.
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  Add(texture, corners, kIndices, opaque);
}

void QuadBatch::Flush() {
  if (!indices_.empty() && renderer_) {
    // A call takes the blend mode in force when it is made: opaque triangles switch it off
    // for theirs alone.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (opaque_) {
      if (texture_) {
        SDL_GetTextureBlendMode(texture_, &mode);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
      } else {
        SDL_GetRenderDrawBlendMode(renderer_, &mode);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      }
    }
    SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    if (opaque_) {
      if (texture_)
        SDL_SetTextureBlendMode(texture_, mode);
      else
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    }
    ++calls_;
  }
  // Cleared even without a renderer, when the triangles are dropped uncounted.
  vertices_.clear();
  indices_.clear();
}

void QuadBatch::NoteBlendedRect(const SDL_FRect& rect) {
  const double x0 = std::max<double>(rect.x, bounds_.x), x1 = std::min<double>(rect.x + rect.w, bounds_.x + bounds_.w);
  const double y0 = std::max<double>(rect.y, bounds_.y), y1 = std::min<double>(rect.y + rect.h, bounds_.y + bounds_.h);
  if (x1 > x0 && y1 > y0) blended_ += (x1 - x0) * (y1 - y0);
}

double QuadBatch::ClippedArea(const SDL_FPoint (&triangle)[3], const SDL_Rect& bounds) {
  const float left = static_cast<float>(bounds.x), right = static_cast<float>(bounds.x + bounds.w);
  const float top = static_cast<float>(bounds.y), bottom = static_cast<float>(bounds.y + bounds.h);
  if (bounds.w <= 0 || bounds.h <= 0) return 0;
  const auto inside = [&](SDL_FPoint p) { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; };
  if (inside(triangle[0]) && inside(triangle[1]) && inside(triangle[2]))
    return std::fabs(Cross(triangle[0], triangle[1], triangle[2])) / 2;
  // Cut by each side of the bounds in turn: a triangle cut by four lines keeps at most
  // seven corners.
  SDL_FPoint a[8], b[8];
  int n = 3;
  std::copy(triangle, triangle + 3, a);
  // Reads the polygon from a and n, builds the result in b, then copies it back for the next cut.
  const auto cut = [&](auto distance) {  // keeps the part where distance(p) >= 0
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const SDL_FPoint p = a[i], q = a[(i + 1) % n];
      const float dp = distance(p), dq = distance(q);
      if (dp >= 0) b[m++] = p;
      // The edge crosses the line. With distances -2 and 6, t = -2 / -8 = 0.25, a quarter of the
      // way from p to q.
      if ((dp >= 0) != (dq >= 0)) {
        const float t = dp / (dp - dq);
        b[m++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
      }
    }
    n = m;
    std::copy(b, b + m, a);
  };
  cut([&](SDL_FPoint p) { return p.x - left; });
  cut([&](SDL_FPoint p) { return right - p.x; });
  cut([&](SDL_FPoint p) { return p.y - top; });
  cut([&](SDL_FPoint p) { return bottom - p.y; });
  double twice = 0;
  // Sums a fan from the first corner; fewer than three corners left give zero.
  for (int i = 1; i + 1 < n; ++i) twice += Cross(a[0], a[i], a[i + 1]);
  return std::fabs(twice) / 2;
}

}  // namespace sc
