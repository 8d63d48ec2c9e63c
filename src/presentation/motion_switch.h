#pragma once
// The pause panel's motion switch: a press flips the stored "ReduceMotion" preference and
// the switch's label shows the state (MOTION ON while the view may nudge on hits). It sits
// on the panel; `label` is the words on the switch.
#include <span>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace sc {

class UiText;

class MotionSwitch final : public ComponentOf<MotionSwitch> {
 public:
  Ref<UiText> label;

  void Start() override;
  void Toggle();
  std::span<const NamedOp> Operations() const override;
  // The label for a stored ReduceMotion value.
  static std::string_view Label(bool reduced) { return reduced ? "MOTION OFF" : "MOTION ON"; }
  // Sets the label from the stored preference.
  void Show();
};

}  // namespace sc
