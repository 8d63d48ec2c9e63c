#include "platform/ui/focus.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace sc {

namespace {

constexpr long long kCoverCheckFrames = 8;

struct Placed {
  UiButton* button;
  float cx, cy, h;  // centre and height in screen pixels
};

bool Visible(const GameObject& o) { return UiSystem::GroupAlpha(o) > 0; }

// Whether a button can take focus; `centre` gets its centre in screen pixels.
bool Focusable(const World& world, UiButton& b, Placed& out) {
  const GameObject& o = b.gameObject();
  if (!o.activeInHierarchy() || !UiSystem::Clickable(b) || !Visible(o)) return false;
  float x, y, w, h;
  if (!UiSystem::ScreenRect(world, o, b.size, x, y, w, h)) return false;
  const float cx = x + w * 0.5f, cy = y + h * 0.5f;
  // On the screen and not hidden: a click at its centre would reach it.
  if (cx < 0 || cx > static_cast<float>(world.screenWidth()) || cy < 0 || cy > static_cast<float>(world.screenHeight()))
    return false;
  if (UiSystem::ButtonAt(world, {cx, cy}) != &b) return false;
  out = {&b, cx, cy, h};
  return true;
}

}  // namespace

std::vector<UiButton*> Focus::Order(const World& world) {
  std::vector<Placed> placed;
  auto visit = [&](auto& self, const GameObject& o) -> void {
    if (!o.activeSelf() || o.uiPartsInTree() == 0) return;  // no button below
    if (auto* b = o.GetComponent<UiButton>(); b && b->enabled) {
      if (Placed p{}; Focusable(world, *b, p)) placed.push_back(p);
    }
    for (const GameObject* c : o.children()) self(self, *c);
  };
  for (const auto& o : world.objects())
    if (o->uiPartsInTree() != 0 && !o->parent() && !o->isTemplate()) visit(visit, *o);

  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.cy < b.cy; });
  // Rows: a control joins the row of the one before it when their centres are close.
  std::vector<int> row(placed.size(), 0);
  for (std::size_t i = 1; i < placed.size(); ++i) {
    const Placed& first = placed[i - 1];
    const bool same = std::fabs(placed[i].cy - first.cy) < 0.5f * std::min(placed[i].h, first.h);
    row[i] = row[i - 1] + (same ? 0 : 1);
  }
  std::vector<std::size_t> index(placed.size());
  for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
  std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
    return row[a] != row[b] ? row[a] < row[b] : placed[a].cx < placed[b].cx;
  });
  std::vector<UiButton*> out;
  out.reserve(index.size());
  for (std::size_t i : index) out.push_back(placed[i].button);
  return out;
}

const UiButton* Focus::Handle(World& world) {
  const Input& in = world.input();
  if (in.pointerDown && !in.virtualPointer) shown_ = false;  // a mouse or a finger is used
  const bool next = in.KeyDown("down") || in.KeyDown("tab");
  const bool previous = in.KeyDown("up");
  const bool left = in.KeyDown("left"), right = in.KeyDown("right");
  const bool press = in.KeyDown("return") || in.KeyDown("space");
  const bool anyKey = next || previous || left || right || press;
  // Nothing to show or do: the scene is not walked (most frames of a game).
  if (!shown_ && !anyKey) return nullptr;
  // With the ring shown and no key, only whether the focused control can still take focus
  // is asked (one look at its centre); the whole order is worked out when that changes.
  if (!anyKey) {
    UiButton* b = focused_.get();
    // Looking at what covers it walks the scene: a few times a second is enough for the
    // ring's picture; key frames always look.
    const bool look = world.time().frameCount % kCoverCheckFrames == 0;
    Placed p{};
    if (b && !look && b->gameObject().activeInHierarchy() && UiSystem::Clickable(*b) && Visible(b->gameObject()))
      return nullptr;
    if (b && look && Focusable(world, *b, p)) return nullptr;
  }
  const std::vector<UiButton*> order = Order(world);

  UiButton* current = focused_.get();
  auto at = std::find(order.begin(), order.end(), current);
  if (at == order.end()) {
    // The screen's main action: the biggest of the controls that came, else of all; the
    // first in order among equals.
    const auto isNew = [&](const UiButton* b) { return std::find(last_.begin(), last_.end(), b) == last_.end(); };
    const bool anyNew = std::any_of(order.begin(), order.end(), isNew);
    current = nullptr;
    float biggest = 0;
    for (UiButton* b : order) {
      if (anyNew && !isNew(b)) continue;
      float x, y, w, h;
      UiSystem::ScreenRect(world, b->gameObject(), b->size, x, y, w, h);
      if (!current || w * h > biggest + 1) {
        current = b;
        biggest = w * h;
      }
    }
    at = std::find(order.begin(), order.end(), current);
  }
  last_.assign(order.begin(), order.end());
  focused_ = current;
  if (!current) {
    shown_ = false;
    return nullptr;
  }

  const auto n = static_cast<std::ptrdiff_t>(order.size());
  std::ptrdiff_t i = at - order.begin();
  if (next || previous || press) shown_ = true;
  if (next) i = (i + 1) % n;
  if (previous) i = (i + n - 1) % n;
  if (left || right) {
    // The neighbour in the same row: the same centre height within half its height.
    float x, y, w, h;
    UiSystem::ScreenRect(world, order[i]->gameObject(), order[i]->size, x, y, w, h);
    const float cy = y + h * 0.5f;
    const auto sameRow = [&](std::ptrdiff_t j) {
      float jx, jy, jw, jh;
      UiSystem::ScreenRect(world, order[j]->gameObject(), order[j]->size, jx, jy, jw, jh);
      return std::fabs(jy + jh * 0.5f - cy) < 0.5f * std::min(h, jh);
    };
    const std::ptrdiff_t before = i;
    if (right && i + 1 < n && sameRow(i + 1)) ++i;
    if (left && i > 0 && sameRow(i - 1)) --i;
    // Left and right also steer: only a move along a row shows the ring.
    if (i != before) shown_ = true;
  }
  focused_ = order[i];
  if (press && UiSystem::Click(*order[i])) return order[i];
  return nullptr;
}

}  // namespace sc
