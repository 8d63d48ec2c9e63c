#pragma once
// Small null-safe steps on the controller's screen objects, shared by its files: a
// reference that has gone is skipped.
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

namespace sc::screen {

inline void SetActive(const Ref<GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

// A power display: its radial image and the button on its first child.
inline void SetFill(const Ref<GameObject>& display, float fill) {
  if (!display) return;
  if (auto* image = display->GetComponent<UiImage>()) image->fillAmount = fill;
}
inline void SetButtonInteractable(const Ref<GameObject>& display, bool interactable) {
  if (!display) return;
  if (GameObject* first = display->child(0))
    if (auto* button = first->GetComponent<UiButton>()) button->interactable = interactable;
}

}  // namespace sc::screen
