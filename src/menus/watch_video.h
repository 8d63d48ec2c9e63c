#pragma once
// The rewarded-video offer's countdown (placeholder until the offer lands).
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/handle.h"
#include "platform/ui.h"

namespace sc {

class WatchVideo : public ComponentOf<WatchVideo> {
 public:
  Ref<GameObject> watchVideoBtn;
  float timeToDisapear = 10;
  float baseValue = 10;
  Ref<UiText> remainingTime;
  static inline Ref<WatchVideo> _instance;
  bool isRenew = false;
  int count = 0;
};

}  // namespace sc
