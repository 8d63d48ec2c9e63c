#pragma once
// The game-over screen's "new best" moment: when the game's score beats the best stored
// before it, a badge shows and pulses. Nothing runs while it is hidden.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace sc {

class NewBest final : public ComponentOf<NewBest> {
 public:
  Ref<GameObject> badge;
  float pulse = 0.08f;  // the extra scale at the pulse's top
  float period = 0.9f;  // seconds of one pulse

  // The game-over screen opens before the game's best is stored: the stored one is the
  // best to beat.
  void OnActiveChanged(bool activeInHierarchy) override;
  void Update() override;

 private:
  bool beaten_ = false;
  float phase_ = 0;
};

}  // namespace sc
