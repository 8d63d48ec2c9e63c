#include "platform/ui/ui_cover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace sc {

namespace {

struct Rows {
  int width, height;
  int top = 0, bottom;  // the rows [top, bottom) still show

  // A pixel is painted when its centre lies inside the rectangle.
  void Cover(float x0, float y0, float x1, float y1) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (!(x0 <= 0 && x1 >= w) || !std::isfinite(y0) || !std::isfinite(y1)) return;
    if (y0 <= 0) top = std::max(top, static_cast<int>(std::ceil(std::min(y1, h) - 0.5f)) - 1);
    if (y1 >= h) bottom = std::min(bottom, static_cast<int>(std::floor(std::max(y0, 0.0f) + 0.5f)) + 1);
  }
};

// Walks the UI as the renderer draws it, with the same fading.
void Walk(const World& world, const GameObject& object, float alpha, Rows& rows) {
  if (!object.activeSelf() || object.isTemplate()) return;
  alpha = UiSystem::DrawnAlpha(object, alpha);
  if (alpha <= 0) return;
  for (const auto& c : object.components()) {
    const auto* image = ComponentCast<UiImage>(c.get());
    if (!image || !image->enabled || image->shownSprite() || (image->radialFill && image->fillAmount < 1)) continue;
    if (std::clamp(image->color.a * alpha, 0.0f, 1.0f) * 255.0f + 0.5f < 255.0f) continue;
    float x, y, w, h;
    if (UiSystem::ScreenRect(world, object, image->size, x, y, w, h))
      rows.Cover(std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h));
  }
  // A mask may leave parts of its subtree unpainted.
  if (const auto* mask = object.GetComponent<UiRectMask>(); mask && mask->enabled) return;
  for (const GameObject* child : object.children()) Walk(world, *child, alpha, rows);
}

}  // namespace

std::optional<PixelRect> WorldShownRect(const World& world, int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  Rows rows{width, height, 0, height};
  for (const auto& o : world.objects())
    if (!o->parent() && !o->isTemplate()) Walk(world, *o, 1, rows);
  if (rows.top <= 0 && rows.bottom >= height) return std::nullopt;
  return PixelRect{0, rows.top, width, std::max(0, rows.bottom - rows.top)};
}

}  // namespace sc
