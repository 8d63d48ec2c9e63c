#include "presentation/power_countdown_icon.h"

#include "platform/ui.h"

namespace sc {

void PowerCountdownIcon::Update() {
  for (std::size_t i = 0; i < kKinds; ++i) {
    const bool shown = kinds[i].display && kinds[i].display->activeSelf();
    if (shown && !wasShown_[i]) current_ = kinds[i].look;
    wasShown_[i] = shown;
  }
  const bool counting = countdown && !countdown->text.empty();
  if (backing) backing->enabled = counting;
  if (!icon) return;
  icon->enabled = counting && current_;
  if (icon->enabled) icon->sprite = current_;
}

}  // namespace sc
