#include "platform/backend/sdl/texture_coverage.h"

#include <algorithm>

namespace sc {

namespace {
// Cut up only when at least this share of the cells is clear: fewer, and the extra corners
// cost more than the pixels saved.
constexpr int kClearSharePercent = 10;
// A solid rectangle only when it holds at least this share of the cells.
constexpr int kSolidSharePercent = 25;

// The cells of an across x down grid that `in` marks, as rectangles in texture
// coordinates: runs along each row; a run the row above ended with the same cells grows
// down instead of starting a part of its own.
std::vector<TextureCoverage::Part> Merge(const std::vector<char>& in, int across, int down, float du, float dv) {
  std::vector<TextureCoverage::Part> parts;
  struct Open {
    int x0, x1;
    std::size_t part;
  };
  std::vector<Open> above, here;
  for (int cy = 0; cy < down; ++cy) {
    here.clear();
    for (int cx = 0; cx < across;) {
      if (!in[static_cast<std::size_t>(cy) * across + cx]) {
        ++cx;
        continue;
      }
      const int x0 = cx;
      while (cx < across && in[static_cast<std::size_t>(cy) * across + cx]) ++cx;
      const auto same =
          std::find_if(above.begin(), above.end(), [&](const Open& o) { return o.x0 == x0 && o.x1 == cx; });
      if (same != above.end()) {
        parts[same->part].v1 = std::min(1.0f, (cy + 1) * dv);
        here.push_back(*same);
      } else {
        parts.push_back({x0 * du, cy * dv, std::min(1.0f, cx * du), std::min(1.0f, (cy + 1) * dv)});
        here.push_back({x0, cx, parts.size() - 1});
      }
    }
    std::swap(above, here);
  }
  return parts;
}

// The largest rectangle of marked cells: for each row, the marked runs reaching up from it
// form a histogram, whose largest rectangle a stack of rising bars finds.
struct CellRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  long area() const { return static_cast<long>(x1 - x0) * (y1 - y0); }
};
CellRect LargestRect(const std::vector<char>& in, int across, int down) {
  CellRect best;
  std::vector<int> height(static_cast<std::size_t>(across) + 1, 0), rising;
  for (int cy = 0; cy < down; ++cy) {
    for (int cx = 0; cx < across; ++cx)
      height[static_cast<std::size_t>(cx)] = in[static_cast<std::size_t>(cy) * across + cx] ? height[cx] + 1 : 0;
    rising.clear();
    for (int cx = 0; cx <= across; ++cx) {  // the bar past the end is 0 and closes every run
      while (!rising.empty() && height[static_cast<std::size_t>(rising.back())] >= height[cx]) {
        const int h = height[static_cast<std::size_t>(rising.back())];
        rising.pop_back();
        const int x0 = rising.empty() ? 0 : rising.back() + 1;
        const CellRect r{x0, cy + 1 - h, cx, cy + 1};
        if (r.area() > best.area()) best = r;
      }
      rising.push_back(cx);
    }
  }
  return best;
}

}  // namespace

TextureCoverage TextureCoverage::Of(const std::uint8_t* rgba, int width, int height, int pitch) {
  TextureCoverage coverage;
  if (!rgba || width <= 0 || height <= 0 || pitch < width * 4) return coverage;
  const int across = (width + kCell - 1) / kCell, down = (height + kCell - 1) / kCell;
  const std::size_t cells = static_cast<std::size_t>(across) * down;
  std::vector<char> shows(cells, 0), solid(cells, 1);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t alpha = row[x * 4 + 3];
      // The texel and those beside it: every cell they fall in shows unless the texel is
      // clear, and is not solid unless it is opaque.
      for (int cy = std::max(0, y - 1) / kCell; cy <= std::min(height - 1, y + 1) / kCell; ++cy)
        for (int cx = std::max(0, x - 1) / kCell; cx <= std::min(width - 1, x + 1) / kCell; ++cx) {
          const std::size_t cell = static_cast<std::size_t>(cy) * across + cx;
          if (alpha != 0) shows[cell] = 1;
          if (alpha != 255) solid[cell] = 0;
        }
    }
  }
  const float du = static_cast<float>(kCell) / width, dv = static_cast<float>(kCell) / height;
  const auto clear = static_cast<long>(std::count(shows.begin(), shows.end(), 0));
  if (clear * 100 >= static_cast<long>(cells) * kClearSharePercent)
    coverage.parts_ = Merge(shows, across, down, du, dv);
  if (const CellRect r = LargestRect(solid, across, down);
      r.area() * 100 >= static_cast<long>(cells) * kSolidSharePercent)
    coverage.solid_ = Part{r.x0 * du, r.y0 * dv, std::min(1.0f, r.x1 * du), std::min(1.0f, r.y1 * dv)};
  return coverage;
}

std::optional<GroundSplit> GroundSplit::Of(const std::uint8_t* rgba, int width, int height, int pitch) {
  if (!rgba || width <= 0 || height <= 0 || pitch < width * 4) return std::nullopt;
  const auto texel = [&](int x, int y) { return rgba + static_cast<std::size_t>(y) * pitch + x * 4; };
  const auto value = [](const std::uint8_t* t) {
    return static_cast<std::uint32_t>(t[0]) | t[1] << 8 | t[2] << 16 | static_cast<std::uint32_t>(t[3]) << 24;
  };
  // The ground covers most of the picture: a majority vote finds it, a count confirms it.
  std::uint32_t ground = value(texel(0, 0));
  int votes = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = value(texel(x, y));
      if (votes == 0) ground = v;
      votes += v == ground ? 1 : -1;
    }
  long count = 0;
  const std::uint8_t* mark = nullptr;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* t = texel(x, y);
      count += value(t) == ground;
      if (!mark || t[3] > mark[3]) mark = t;
    }
  const std::array<std::uint8_t, 4> g{static_cast<std::uint8_t>(ground), static_cast<std::uint8_t>(ground >> 8),
                                      static_cast<std::uint8_t>(ground >> 16), static_cast<std::uint8_t>(ground >> 24)};
  if (g[3] == 0 || g[3] == 255 || mark[3] <= g[3] || count * 2 <= static_cast<long>(width) * height)
    return std::nullopt;

  const float a = g[3] / 255.0f, da = (mark[3] - g[3]) / 255.0f;
  float dc[3], at0[3], slope[3];
  for (int i = 0; i < 3; ++i) {
    dc[i] = static_cast<float>(mark[i] - g[i]);
    at0[i] = g[i] + dc[i] * a * (1 - a) / da;  // the pattern's colour at c = 0
    slope[i] = dc[i] * (1 - a);
    if (at0[i] < -0.5f || at0[i] > 255.5f || at0[i] + slope[i] < -0.5f || at0[i] + slope[i] > 255.5f)
      return std::nullopt;
  }
  GroundSplit split;
  split.ground_ = g;
  split.width_ = width;
  split.height_ = height;
  split.pattern_.resize(static_cast<std::size_t>(width) * height * 4);
  std::uint8_t* out = split.pattern_.data();
  const auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, out += 4) {
      const std::uint8_t* t = texel(x, y);
      if (t[3] < g[3]) return std::nullopt;
      const float c = (t[3] - g[3]) / (mark[3] - g[3] + 0.0f);
      for (int i = 0; i < 3; ++i) {
        if (std::fabs(t[i] - (g[i] + c * dc[i])) > kLineTolerance) return std::nullopt;
        out[i] = byte(at0[i] + c * slope[i]);
      }
      out[3] = byte(255 * c * da / (1 - a));
    }
  return split;
}

std::array<std::uint8_t, 3> GroundSplit::Over(const std::array<std::uint8_t, 4>& ground,
                                              const std::array<std::uint8_t, 3>& below) {
  // As a blend unit working on bytes computes it: each product rounded on its own.
  const auto product = [](int x, int y) { return (x * y + 127) / 255; };
  std::array<std::uint8_t, 3> out{};
  for (int i = 0; i < 3; ++i)
    out[i] =
        static_cast<std::uint8_t>(std::min(255, product(below[i], 255 - ground[3]) + product(ground[i], ground[3])));
  return out;
}

}  // namespace sc
