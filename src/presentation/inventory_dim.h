#pragma once
// The inventory row's slots: a kind's icon and held count read dimmed while the count is 0,
// so what can be used stands out. Reads the stored counts again only when the store has
// changed, allocates nothing.
#include <array>
#include <cstddef>

#include "flow/pref_keys.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/io/prefs_store.h"

namespace sc {

class UiImage;
class UiText;

class InventoryDim final : public ComponentOf<InventoryDim> {
 public:
  struct Slot {
    IntKey countKey;  // nameless for a slot that shows nothing
    Ref<UiImage> icon;
    Ref<UiText> count;  // null for the kinds that show no count
  };
  static constexpr std::size_t kSlots = 5;
  std::array<Slot, kSlots> slots;
  float dimmed = 0.3f;  // opacity of an empty slot

  void Update() override;

 private:
  PrefsWatch prefsWatch_;
  std::array<bool, kSlots> empty_{};  // the slot's count read 0
};

}  // namespace sc
