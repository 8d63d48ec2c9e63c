#include "snake/snack_selection.h"

#include <string>

#include "flow/pref_keys.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"

namespace sc {

namespace {
constexpr NamedOp kOps[] = {
    Op<&SnackSelection::Next>("Next"),
    Op<&SnackSelection::Back>("Back"),
};
constexpr float kSlideSpeed = 500;  // panel units a second of the fixed step

void SetInteractable(const Ref<UiButton>& button, bool interactable) {
  if (button) button->interactable = interactable;
}

// Whole numbers in log lines as the game writes them; a float that is whole has no point.
std::string Decimal(float v) {
  const long long whole = static_cast<long long>(v);
  if (static_cast<float>(whole) == v) return std::to_string(whole);
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  return s;
}
}  // namespace

std::span<const NamedOp> SnackSelection::Operations() const { return kOps; }

float SnackSelection::PanelX() const { return countyFlagPanel ? countyFlagPanel->localPosition.x : 0; }

void SnackSelection::SetPanelX(float x) {
  if (countyFlagPanel) countyFlagPanel->localPosition = {x, 0, 0};
}

void SnackSelection::ShowPreview(int id) {
  if (!snakeOnMainMenu || id < 0 || static_cast<std::size_t>(id) >= sankePreview.size()) return;
  snakeOnMainMenu->sprite = sankePreview[static_cast<std::size_t>(id)];
}

void SnackSelection::Start() {
  SetInteractable(NextBtn, true);
  SetInteractable(BackBtn, true);
  const int stored = Get(world().prefs(), keys::ColorCount);
  log::Info("Color Counting,,," + std::to_string(stored));
  ShowPreview(stored);  // a stored value outside the previews keeps the preview as built
  if (stored == 1) {
    count = 1;
    value = -200;
  } else if (stored == 2) {
    count = 2;
    value = -400;
  } else {
    count = 0;
    value = 0;
  }
  SetPanelX(static_cast<float>(value));
}

void SnackSelection::Update() {
  if (count == 0) {
    SetInteractable(BackBtn, false);
    SetInteractable(NextBtn, true);
  } else {
    SetInteractable(BackBtn, true);
    SetInteractable(NextBtn, count != 2);
  }
  const float target = -imgSetSize * static_cast<float>(count);
  const float step = kSlideSpeed * world().time().fixedDeltaTime;
  // Each slide stops at the first frame that finds the panel at or past its target, without
  // snapping onto it.
  if (isMoving) {
    const float x = PanelX();
    if (x > target)
      SetPanelX(x - step);
    else
      isMoving = false;
  }
  if (isMovingBack) {
    const float x = PanelX();
    if (x < target)
      SetPanelX(x + step);
    else
      isMovingBack = false;
  }
}

void SnackSelection::Next() {
  if (count > 1) return;
  count += 1;
  ShowPreview(count);
  if (bGScroller) bGScroller->SetNewTexture(count);
  isMoving = true;
  world().prefs().SetInt(keys::ColorCount, count);
}

void SnackSelection::Back() {
  if (!(PanelX() < 0)) return;
  isMovingBack = true;
  count -= 1;
  ShowPreview(count);
  if (bGScroller) bGScroller->SetNewTexture(count);
  world().prefs().SetInt(keys::ColorCount, count);
  log::Info("Rect Tranfrom..." + Decimal(PanelX()) + ".....coount..." + std::to_string(count));
}

}  // namespace sc
