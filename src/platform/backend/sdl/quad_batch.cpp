#include "platform/backend/sdl/quad_batch.h"

namespace sc {

void QuadBatch::Add(SDL_Texture* texture, std::span<const SDL_Vertex> vertices, std::span<const int> indices) {
  if (texture != texture_) Flush();
  texture_ = texture;
  const int base = static_cast<int>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  for (const int i : indices) indices_.push_back(base + i);
}

void QuadBatch::AddQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4]) {
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  Add(texture, corners, kIndices);
}

void QuadBatch::Flush() {
  if (!indices_.empty() && renderer_) {
    SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    ++calls_;
  }
  vertices_.clear();
  indices_.clear();
}

}  // namespace sc
