#pragma once
// A control that shows or hides one panel (the quit panel's "No").
#include <span>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace sc {

class PanelSwitch final : public ComponentOf<PanelSwitch> {
 public:
  Ref<GameObject> panel;
  void Show() {
    if (panel) panel->SetActive(true);
  }
  void Hide() {
    if (panel) panel->SetActive(false);
  }
  std::span<const NamedOp> Operations() const override {
    static constexpr NamedOp ops[] = {Op<&PanelSwitch::Show>("Show"), Op<&PanelSwitch::Hide>("Hide")};
    return ops;
  }
};

}  // namespace sc
