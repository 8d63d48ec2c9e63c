#pragma once
// Labels the snake's power countdown with the look of the power it counts: the kind whose
// display came on last, while it still runs. The plate behind the countdown shows only
// while the countdown shows a number.
#include <array>
#include <cstddef>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/io/assets.h"

namespace sc {

class UiImage;
class UiText;

class PowerCountdownIcon final : public ComponentOf<PowerCountdownIcon> {
 public:
  static constexpr std::size_t kKinds = 5;
  struct Kind {
    Ref<GameObject> display;  // the kind's radial display, shown while it runs
    const Sprite* look = nullptr;
  };
  std::array<Kind, kKinds> kinds;
  Ref<UiText> countdown;
  Ref<UiImage> icon;
  Ref<UiImage> backing;  // the plate behind both, shown with them

  void Update() override;

 private:
  std::array<bool, kKinds> wasShown_{};
  std::size_t current_ = kKinds;  // the kind whose display came on last; kKinds for none
};

}  // namespace sc
