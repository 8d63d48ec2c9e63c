#pragma once
// A button's pressed look: while the pointer holds it down, the button (with its label and
// icon) shrinks a little and darkens, and springs back at release. Nothing runs at rest:
// a change of the button's press wakes it.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sc {

class GameObject;
class UiButton;
class UiImage;

class PressLook final : public ComponentOf<PressLook> {
 public:
  float scale = 0.92f;  // the pressed size, of the size at rest
  float shade = 0.78f;  // the pressed colour, of the colour at rest

  // Shows the button's state; asleep while the button is not pressed.
  void Update() override;
  void OnPressChanged(bool pressed) override;
  // A panel hidden by its own button's press shows it at rest when it comes back.
  void OnActiveChanged(bool activeInHierarchy) override;
  bool shownPressed() const { return shown_; }

 private:
  void Show(bool pressed);
  // The button and image beside this look, found once: a look-up scans the components.
  // Found again in a copy (its owner differs).
  void Resolve();
  const GameObject* owner_ = nullptr;
  const UiButton* button_ = nullptr;
  UiImage* image_ = nullptr;
  bool shown_ = false;
  Vec3 restScale_{1, 1, 1};
  Color restColor_;
};

}  // namespace sc
