/*
 * Places canvas elements on the screen and turns a press and release into a call of a button's
 * named operation. HandlePointer keeps the topmost button of the press in pressed_, across frames
 * if need be, and tests that same button again at release.
 */
#include "platform/ui.h"

#include "platform/world.h"

namespace sc {

bool UiSystem::ScreenRect(const World& world, const GameObject& object, Vec2 size, float& x, float& y, float& w,
                          float& h) {
  const int sw = world.screenWidth(), sh = world.screenHeight();
  if (sw <= 0 || sh <= 0) return false;
  // On a 1080 x 1920 screen the scale is 2: an unscaled 100 x 100 element at (0, 100) becomes 200
  // x 200 with its top left corner at (440, 660), y now running down.
  const float scale = sh / kCanvasHeight;
  const Vec3 p = object.position();
  const Vec3 s = object.lossyScale();
  w = size.x * s.x * scale;
  h = size.y * s.y * scale;
  x = sw * 0.5f + p.x * scale - w * 0.5f;
  y = sh * 0.5f - p.y * scale - h * 0.5f;
  return true;
}

float UiSystem::GroupAlpha(const GameObject& object) {
  float alpha = 1;
  // The object's own group counts too: 0.5 on it and 0.5 on a parent give 0.25.
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>()) alpha *= g->alpha;
  return alpha;
}

bool UiSystem::GroupInteractable(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>())
      if (!g->interactable || !g->blocksRaycasts) return false;
  return true;
}

namespace {
bool Clickable(const UiButton& b) {
  const GameObject& o = b.gameObject();
  return b.enabled && b.interactable && !o.isTemplate() && !o.destroyPending() && o.activeInHierarchy() &&
         UiSystem::GroupInteractable(o);
}

bool Hit(const World& world, const UiButton& b, Vec2 p) {
  float x, y, w, h;
  if (!UiSystem::ScreenRect(world, b.gameObject(), b.size, x, y, w, h)) return false;
  return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
}

// The topmost button under the pointer: the one drawn last, so the last in hierarchy order.
UiButton* TopButtonAt(const World& world, Vec2 p) {
  UiButton* top = nullptr;
  auto visit = [&](auto& self, const GameObject& o) -> void {
    if (!o.activeSelf()) return;
    // A later match replaces an earlier one, so a child wins over its parent. A button that cannot
    // be clicked is passed over and does not block one beneath it.
    if (auto* b = o.GetComponent<UiButton>(); b && Clickable(*b) && Hit(world, *b, p)) top = b;
    for (const GameObject* c : o.children()) self(self, *c);
  };
  for (const auto& o : world.objects())
    if (!o->parent() && !o->isTemplate()) visit(visit, *o);
  return top;
}
}  // namespace

void UiSystem::HandlePointer(World& world) {
  const Input& in = world.input();
  // A press on empty space stores null, which drops any earlier press.
  if (in.pointerDown) pressed_ = TopButtonAt(world, in.pointerPosition);
  if (!in.pointerUp) return;
  UiButton* b = pressed_.get();
  // Cleared before the checks, so a release ends the press even when it clicks nothing.
  pressed_.reset();
  if (!b || !Clickable(*b) || !Hit(world, *b, in.pointerPosition)) return;
  Component* target = b->target.get();
  if (!target) return;
  if (const NamedOp* op = target->FindOperation(b->operation)) op->call(*target);
}

}  // namespace sc
