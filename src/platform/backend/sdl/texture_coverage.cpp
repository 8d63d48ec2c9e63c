#include "platform/backend/sdl/texture_coverage.h"

#include <algorithm>

namespace sc {

namespace {
// Cut up only when at least this share of the cells is clear: fewer, and the extra corners
// cost more than the pixels saved.
constexpr int kClearSharePercent = 25;
}  // namespace

TextureCoverage TextureCoverage::Of(const std::uint8_t* rgba, int width, int height, int pitch) {
  TextureCoverage coverage;
  if (!rgba || width <= 0 || height <= 0 || pitch < width * 4) return coverage;
  const int across = (width + kCell - 1) / kCell, down = (height + kCell - 1) / kCell;
  std::vector<char> shows(static_cast<std::size_t>(across) * down, 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      if (row[x * 4 + 3] == 0) continue;
      // The texel and those beside it: every cell they fall in shows.
      for (int cy = std::max(0, y - 1) / kCell; cy <= std::min(height - 1, y + 1) / kCell; ++cy)
        for (int cx = std::max(0, x - 1) / kCell; cx <= std::min(width - 1, x + 1) / kCell; ++cx)
          shows[static_cast<std::size_t>(cy) * across + cx] = 1;
    }
  }
  const auto clear = static_cast<long>(std::count(shows.begin(), shows.end(), 0));
  if (clear * 100 < static_cast<long>(shows.size()) * kClearSharePercent) return coverage;

  // Runs of showing cells along each row; a run the row above ended with the same cells
  // grows down instead of starting a part of its own.
  struct Open {
    int x0, x1;
    std::size_t part;
  };
  std::vector<Open> above, here;
  const float du = static_cast<float>(kCell) / width, dv = static_cast<float>(kCell) / height;
  for (int cy = 0; cy < down; ++cy) {
    here.clear();
    for (int cx = 0; cx < across;) {
      if (!shows[static_cast<std::size_t>(cy) * across + cx]) {
        ++cx;
        continue;
      }
      const int x0 = cx;
      while (cx < across && shows[static_cast<std::size_t>(cy) * across + cx]) ++cx;
      const auto same =
          std::find_if(above.begin(), above.end(), [&](const Open& o) { return o.x0 == x0 && o.x1 == cx; });
      if (same != above.end()) {
        coverage.parts_[same->part].v1 = std::min(1.0f, (cy + 1) * dv);
        here.push_back(*same);
      } else {
        coverage.parts_.push_back({x0 * du, cy * dv, std::min(1.0f, cx * du), std::min(1.0f, (cy + 1) * dv)});
        here.push_back({x0, cx, coverage.parts_.size() - 1});
      }
    }
    std::swap(above, here);
  }
  return coverage;
}

}  // namespace sc
