#include "presentation/press_look.h"

#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

namespace sc {

void PressLook::Resolve() {
  if (owner_ == &gameObject()) return;
  owner_ = &gameObject();
  button_ = gameObject().GetComponent<UiButton>();
  image_ = gameObject().GetComponent<UiImage>();
}

void PressLook::Update() {
  Resolve();
  const bool pressed = button_ && button_->pressed;
  Show(pressed);
  if (!pressed) EnableUpdate(false);  // until the next press
}

void PressLook::OnPressChanged(bool) { EnableUpdate(true); }

void PressLook::OnActiveChanged(bool activeInHierarchy) {
  if (!activeInHierarchy) Show(false);
}

void PressLook::Show(bool pressed) {
  if (pressed == shown_) return;
  shown_ = pressed;
  Resolve();
  UiImage* image = image_;
  if (pressed) {
    // The look at rest is taken at the press, so a look changed meanwhile (a switch) is kept.
    restScale_ = gameObject().localScale;
    gameObject().localScale = {restScale_.x * scale, restScale_.y * scale, restScale_.z};
    if (image) {
      restColor_ = image->color;
      image->color = {restColor_.r * shade, restColor_.g * shade, restColor_.b * shade, restColor_.a};
    }
  } else {
    gameObject().localScale = restScale_;
    if (image) image->color = restColor_;
  }
}

}  // namespace sc
