#include "platform/ui/play_area.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/ui.h"

namespace sc {

PlayArea FitPlayArea(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // Whole-number shape 540:960 reduced, so the test and the rounding are exact integers.
  constexpr std::int64_t kW = static_cast<std::int64_t>(kCanvasWidth), kH = static_cast<std::int64_t>(kCanvasHeight);
  const std::int64_t w = width, h = height;
  PlayArea area;
  if (w * kH >= h * kW) {  // as wide as the shape or wider: full height, bands at the sides
    area.height = height;
    area.width = static_cast<int>(std::clamp<std::int64_t>((h * kW + kH / 2) / kH, 1, w));
  } else {  // narrower: full width, bands above and below
    area.width = width;
    area.height = static_cast<int>(std::clamp<std::int64_t>((w * kH + kW / 2) / kW, 1, h));
  }
  area.x = (width - area.width) / 2;
  area.y = (height - area.height) / 2;
  return area;
}

}  // namespace sc
