#include "platform/ui/ui.h"

#include <algorithm>

#include "platform/core/world.h"

namespace sc {

UiAnchor& UiAnchor::Pin(GameObject& object, Vec2 point) {
  UiAnchor* anchor = object.GetComponent<UiAnchor>();
  if (!anchor) anchor = &object.AddComponent<UiAnchor>();
  anchor->point = point;
  return *anchor;
}

Vec2 UiAnchor::PointFor(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* a = o->GetComponent<UiAnchor>()) return a->point;
  return kCentre;
}

namespace {
// The anchor point in force for `object` and whether it keeps to the play area's sides.
struct Anchoring {
  Vec2 point = UiAnchor::kCentre;
  bool inPlayArea = false;
};
Anchoring AnchoringOf(const GameObject& object) {
  Anchoring a;
  const GameObject* o = &object;
  for (; o; o = o->parent())
    if (auto* anchor = o->GetComponent<UiAnchor>()) {
      a.point = anchor->point;
      break;
    }
  if (a.point.x == 0) return a;  // the centre column is the window's and the play area's alike
  for (; o; o = o->parent())
    if (o->GetComponent<UiPlayAreaFrame>()) {
      a.inPlayArea = true;
      break;
    }
  return a;
}
}  // namespace

void UiCounted::Count(GameObject& object, bool on) {
  if (on == counted_) return;
  counted_ = on;
  object.CountUi(on ? 1 : -1);
}

float UiSystem::Scale(const World& world) {
  const int sw = world.screenWidth(), sh = world.screenHeight();
  if (sw <= 0 || sh <= 0) return 0;
  return std::min(static_cast<float>(sw) / kCanvasWidth, static_cast<float>(sh) / kCanvasHeight);
}

bool UiSystem::ScreenRect(const World& world, const GameObject& object, Vec2 size, float& x, float& y, float& w,
                          float& h) {
  const int sw = world.screenWidth(), sh = world.screenHeight();
  if (sw <= 0 || sh <= 0) return false;
  const float scale = Scale(world);
  const Anchoring anchoring = AnchoringOf(object);
  const Vec2 anchor = anchoring.point;
  const Vec3 p = object.position();
  const Vec3 s = object.lossyScale();
  w = size.x * s.x * scale;
  h = size.y * s.y * scale;
  // The anchor's point on the screen, and the object's offset from that point of the canvas.
  float ax = static_cast<float>(sw) * 0.5f * (1 + anchor.x);
  const float ay = static_cast<float>(sh) * 0.5f * (1 - anchor.y);
  if (const PlayArea& area = world.playArea(); anchoring.inPlayArea && area.width > 0 && area.width < sw)
    ax = static_cast<float>(area.x) + static_cast<float>(area.width) * 0.5f * (1 + anchor.x);
  const float dx = p.x - anchor.x * kCanvasWidth * 0.5f, dy = p.y - anchor.y * kCanvasHeight * 0.5f;
  x = ax + dx * scale - w * 0.5f;
  y = ay - dy * scale - h * 0.5f;
  return true;
}

float UiSystem::DrawnAlpha(const GameObject& object, float inherited) {
  float alpha = inherited;
  if (auto* group = object.GetComponent<CanvasGroup>()) alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
  if (auto* button = object.GetComponent<UiButton>(); button && button->enabled && !button->interactable)
    alpha *= button->disabledAlpha;
  return alpha;
}

float UiSystem::GroupAlpha(const GameObject& object) {
  float alpha = 1;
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

bool UiSystem::Clickable(const UiButton& b) {
  const GameObject& o = b.gameObject();
  return b.enabled && b.interactable && !o.isTemplate() && !o.destroyPending() && o.activeInHierarchy() &&
         UiSystem::GroupInteractable(o);
}

namespace {
bool Hit(const World& world, const GameObject& o, Vec2 size, Vec2 p) {
  float x, y, w, h;
  if (!UiSystem::ScreenRect(world, o, size, x, y, w, h)) return false;
  return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
}

bool BlocksRaycasts(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) return false;
  return true;
}

// Visits every open modal panel depth-first in hierarchy order, with the opacity its
// parents hand it: a subtree with nothing of the UI, an inactive one or one faded out is
// passed by.
template <class Visit>
void ForEachOpenModal(const World& world, Visit&& visit) {
  auto walk = [&](auto& self, const GameObject& o, float alpha) -> void {
    if (!o.activeSelf() || o.uiPartsInTree() == 0) return;
    const float own = UiSystem::DrawnAlpha(o, alpha);
    if (own <= 0) return;
    if (auto* modal = o.GetComponent<UiModal>()) visit(o, *modal, alpha);
    for (const GameObject* c : o.children()) self(self, *c, own);
  };
  for (const auto& o : world.objects())
    if (o->uiPartsInTree() != 0 && !o->parent() && !o->isTemplate()) walk(walk, *o, 1);
}

// What the pointer lands on: the topmost (last drawn, so last in hierarchy order) button or
// raycast-target image under it. An image over a button hides the button, unless the image
// belongs to that button (its icon or label). While a modal panel takes the presses, only
// what lies in it. Returns the button hit, or null.
UiButton* TopButtonAt(const World& world, Vec2 p) {
  UiButton* top = nullptr;
  auto visit = [&](auto& self, const GameObject& o, UiButton* owner) -> void {
    if (!o.activeSelf() || o.uiPartsInTree() == 0) return;  // nothing below can be hit
    UiButton* own = o.GetComponent<UiButton>();
    if (own && own->enabled) owner = own;
    if (owner && owner == own && Hit(world, o, owner->size, p) && BlocksRaycasts(o)) {
      top = owner;
    } else if (auto* image = o.GetComponent<UiImage>();
               image && image->enabled && image->raycastTarget && Hit(world, o, image->size, p) && BlocksRaycasts(o)) {
      top = owner;
    }
    for (const GameObject* c : o.children()) self(self, *c, owner);
  };
  // Without a press taker, panels that let touches through take none: the plain walk
  // meets the same hits as one in drawing order.
  if (const GameObject* taker = UiSystem::PressTaker(world)) {
    visit(visit, *taker, nullptr);
  } else {
    for (const auto& o : world.objects())
      if (o->uiPartsInTree() != 0 && !o->parent() && !o->isTemplate()) visit(visit, *o, nullptr);
  }
  return top && UiSystem::Clickable(*top) ? top : nullptr;
}
}  // namespace

UiButton* UiSystem::ButtonAt(const World& world, Vec2 p) { return TopButtonAt(world, p); }

bool UiSystem::DrawnApart(const GameObject& object) { return object.GetComponent<UiModal>() != nullptr; }

// The last of the highest layer wins: it is drawn last.
const GameObject* UiSystem::PressTaker(const World& world) {
  const GameObject* taker = nullptr;
  int layer = 0;
  ForEachOpenModal(world, [&](const GameObject& o, const UiModal& modal, float) {
    if ((!taker || modal.layer >= layer) && BlocksRaycasts(o)) {
      taker = &o;
      layer = modal.layer;
    }
  });
  return taker;
}

void UiSystem::DrawOrder(const World& world, std::vector<DrawRoot>& out) {
  out.clear();
  for (const auto& o : world.objects())
    if (!o->parent() && !o->isTemplate() && !DrawnApart(*o)) out.push_back({o.get(), 1});
  const std::size_t first = out.size();
  ForEachOpenModal(world, [&](const GameObject& o, const UiModal&, float alpha) { out.push_back({&o, alpha}); });
  // By layer, keeping hierarchy order within one (an insertion sort: a handful of panels).
  const auto layer = [](const DrawRoot& r) { return r.object->GetComponent<UiModal>()->layer; };
  for (std::size_t i = first + 1; i < out.size(); ++i)
    for (std::size_t j = i; j > first && layer(out[j - 1]) > layer(out[j]); --j) std::swap(out[j - 1], out[j]);
}

bool UiSystem::Click(UiButton& b) {
  Component* target = b.target.get();
  if (!target) return false;
  if (const NamedOp* op = target->FindOperation(b.operation)) op->call(*target);
  return true;
}

std::vector<std::string> UiSystem::MiswiredButtons(const World& world) {
  std::vector<std::string> faults;
  for (const auto& o : world.objects()) {
    const auto* b = o->GetComponent<UiButton>();
    if (!b || b->operation.empty() || o->destroyPending()) continue;  // no name: a control on purpose inert
    const Component* target = b->target.get();
    if (!target)
      faults.push_back("button '" + o->name + "' has no target for '" + b->operation + "'");
    else if (!target->FindOperation(b->operation))
      faults.push_back("button '" + o->name + "' calls '" + b->operation + "', which its target '" +
                       target->gameObject().name + "' does not have");
  }
  return faults;
}

namespace {
// The button's object hears of each change (a pressed look need not look every frame).
void SetPressed(UiButton& button, bool pressed) {
  if (button.pressed == pressed) return;
  button.pressed = pressed;
  const auto& parts = button.gameObject().components();
  for (std::size_t i = 0; i < parts.size(); ++i) parts[i]->OnPressChanged(pressed);
}
}  // namespace

const UiButton* UiSystem::HandlePointer(World& world) {
  const Input& in = world.input();
  if (in.pointerDown) {
    if (UiButton* before = pressed_.get()) SetPressed(*before, false);
    pressed_ = TopButtonAt(world, in.pointerPosition);
  }
  if (UiButton* held = pressed_.get())
    SetPressed(*held,
               in.pointerHeld && Clickable(*held) && Hit(world, held->gameObject(), held->size, in.pointerPosition));
  if (!in.pointerUp) return nullptr;
  UiButton* b = pressed_.get();
  pressed_.reset();
  if (b) SetPressed(*b, false);
  if (!b || !Clickable(*b) || !Hit(world, b->gameObject(), b->size, in.pointerPosition)) return nullptr;
  if (!Click(*b)) return nullptr;
  return b;  // destruction waits for the frame's end, so the button is still there
}

}  // namespace sc
