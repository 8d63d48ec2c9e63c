#include "presentation/power_countdown_icon.h"

#include "platform/ui/ui.h"

namespace sc {

void PowerCountdownIcon::Update() {
  for (std::size_t i = 0; i < kKinds; ++i) {
    const bool shown = kinds[i].display && kinds[i].display->activeSelf();
    if (shown && !wasShown_[i]) current_ = i;
    wasShown_[i] = shown;
  }
  const bool counting = countdown && !countdown->text.empty();
  if (backing) backing->enabled = counting;
  if (!icon) return;
  // A look only while its kind still runs: a stale one would name the wrong power.
  icon->enabled = counting && current_ < kKinds && wasShown_[current_] && kinds[current_].look;
  if (icon->enabled) icon->sprite = kinds[current_].look;
}

}  // namespace sc
