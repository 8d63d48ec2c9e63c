#pragma once
// The skin carousel on the menu: a sliding panel of skin pictures with a forward and a back
// button, a preview of the chosen snake, and the stored position ("ColorCount"; the skin
// itself is stored by the background as "snakeID", always to the same value).
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/io/assets.h"
#include "platform/ui/ui.h"
#include "snake/bg_scroller.h"

namespace sc {

class SnackSelection final : public ComponentOf<SnackSelection> {
 public:
  bool isMoving = false;            // sliding forward (to the left)
  bool isMovingBack = false;        // sliding back (to the right)
  Ref<GameObject> countyFlagPanel;  // the strip of skin pictures, moved by its local x
  Ref<UiButton> NextBtn, BackBtn;
  int count = 0;           // the position, 0 to 2
  float imgSetSize = 200;  // slide per position, panel units
  int value = 0;           // the panel's local x at start: 0, -200 or -400
  Ref<BGScroller> bGScroller;
  Ref<UiImage> snakeOnMainMenu;
  std::vector<const Sprite*> sankePreview;  // by skin number

  // Shows the stored position; the start places the panel at 200 units a position whatever
  // imgSetSize is (the slides use imgSetSize).
  void Start() override;
  // Button states and the panel's slide, 500 units a second of the fixed step.
  void Update() override;
  void Next();
  void Back();

  std::span<const NamedOp> Operations() const override;

 private:
  void ShowPreview(int id);
  float PanelX() const;
  void SetPanelX(float x);
};

}  // namespace sc
