#pragma once
// The game-over screen's rewarded-video offer: once its button shows, a countdown runs from
// the start value down towards 5 at half the speed of game time, emptying the button's
// radial fill and showing the whole number left; below 5 the button goes. The value when
// the player takes the offer is the rematch's extra length.
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

namespace sc {

class WatchVideo final : public ComponentOf<WatchVideo> {
 public:
  Ref<GameObject> watchVideoBtn;  // the offer button; its UI image's fill shows the time left
  float timeToDisapear = 0;       // the countdown value
  float baseValue = 0;            // the countdown's start value (above 0)
  Ref<UiText> remainingTime;      // shows the countdown value
  static inline thread_local Ref<WatchVideo> _instance;
  bool isRenew = false;    // the countdown runs
  std::int32_t count = 0;  // 1 once a countdown is armed for the button's current showing
  // What the offer gives: "+N length", N the segments the rematch gets beyond a new
  // game's startLength; and the note that confirms the reward once the video has run.
  Ref<UiText> rewardLabel;
  Ref<GameObject> rewardNote;
  Ref<UiText> rewardNoteText;
  int startLength = 4;

  void Start() override;
  void Update() override;
  void OnActiveChanged(bool activeInHierarchy) override;
  // Waits 0.8 s, then lets the countdown run.
  Routine videoAdBtn();
  // The button's full fill and the start text "10".
  void ResetDisplay();
  // The video ran to the end: the note names the extra length the next CONTINUE brings.
  void ConfirmReward(int storedLength);
  // "+N length" for a stored rematch length.
  static std::string RewardText(int length, int startLength);

 private:
  // Each time the object is enabled: full fill, "10", the countdown back at its start.
  void OnEnable();
  void ShowReward();
  bool enabledOnce_ = false;  // the first enable ran (it comes before the start)
};

}  // namespace sc
