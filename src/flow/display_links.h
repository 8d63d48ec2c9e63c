#pragma once
// A power display's radial image and the button on its first child, found once and kept:
// the HUD writes both every frame, and each look-up scans an object's components. Found
// again when the display or its first child is another object, or a found part has gone.
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

namespace sc {

class DisplayLinks {
 public:
  UiImage* image(const Ref<GameObject>& display) {
    GameObject* d = display.get();
    if (!d) return nullptr;
    if (d != imageOwner_ || !image_) {
      imageOwner_ = d;
      image_ = Ref<UiImage>(d->GetComponent<UiImage>());
    }
    return image_.get();
  }
  UiButton* button(const Ref<GameObject>& display) {
    GameObject* d = display.get();
    if (!d) return nullptr;
    GameObject* first = d->child(0);
    if (!first) return nullptr;
    if (first != buttonOwner_ || !button_) {
      buttonOwner_ = first;
      button_ = Ref<UiButton>(first->GetComponent<UiButton>());
    }
    return button_.get();
  }

 private:
  const GameObject* imageOwner_ = nullptr;
  const GameObject* buttonOwner_ = nullptr;
  Ref<UiImage> image_;
  Ref<UiButton> button_;
};

}  // namespace sc
