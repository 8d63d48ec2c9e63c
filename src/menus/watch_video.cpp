/*
 * Runs a timed offer whose remaining value doubles as its reward. Update starts videoAdBtn when it
 * finds the button active, the coroutine sets isRenew after its wait, and Update then counts
 * timeToDisapear down and redraws the display. OnEnable puts value and display back to the start.
 */
#include "menus/watch_video.h"

#include <algorithm>
#include <string>

#include "flow/conversions.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace sc {

void WatchVideo::ResetDisplay() {
  if (watchVideoBtn)
    if (auto* image = watchVideoBtn->GetComponent<UiImage>()) image->fillAmount = 1;
  if (remainingTime) remainingTime->text = "10";
}

// Never negative: length 10 with startLength 4 gives "+6 length", length 3 gives "+0 length".
std::string WatchVideo::RewardText(int length, int startLength) {
  return "+" + std::to_string(std::max(0, length - startLength)) + " length";
}

void WatchVideo::ShowReward() {
  if (rewardLabel) rewardLabel->text = RewardText(TruncateToInt32(timeToDisapear), startLength);
}

void WatchVideo::ConfirmReward(int storedLength) {
  if (rewardNoteText) rewardNoteText->text = RewardText(storedLength, startLength) + " on CONTINUE";
  if (rewardNote) rewardNote->SetActive(true);
  if (rewardLabel) rewardLabel->enabled = false;  // the note stands in its place
}

void WatchVideo::OnEnable() {
  enabledOnce_ = true;
  ResetDisplay();
  timeToDisapear = baseValue;
  ShowReward();
  if (rewardLabel) rewardLabel->enabled = true;
  if (rewardNote) rewardNote->SetActive(false);
}

void WatchVideo::OnActiveChanged(bool activeInHierarchy) {
  if (activeInHierarchy) OnEnable();
}

void WatchVideo::Start() {
  // An object made active gets no change notice: its first enable runs here, before the
  // start, once its designer values are set.
  if (!enabledOnce_) OnEnable();
  _instance = Ref<WatchVideo>(this);
  baseValue = timeToDisapear;
}

Routine WatchVideo::videoAdBtn() {
  co_await WaitForSeconds{0.8f};
  log::Info("Start");
  isRenew = true;
}

void WatchVideo::Update() {
  // count stays 1 until the countdown ends, so later frames don't start a second coroutine.
  if (watchVideoBtn && watchVideoBtn->activeInHierarchy() && count == 0) {
    StartCoroutine(videoAdBtn());
    ++count;
  }
  if (!isRenew) return;
  timeToDisapear -= world().time().deltaTime * 0.5f;
  // The fill covers the upper half of the range: with baseValue 10 it is 1 at 10, 0.5 at 7.5 and 0
  // at 5.
  const float half = baseValue * 0.5f;
  if (watchVideoBtn)
    if (auto* image = watchVideoBtn->GetComponent<UiImage>())
      image->fillAmount = half > 0 ? std::clamp((timeToDisapear - half) / half, 0.0f, 1.0f) : 0.0f;
  if (remainingTime) remainingTime->text = std::to_string(TruncateToInt32(timeToDisapear));
  ShowReward();
  if (timeToDisapear < 5) {
    isRenew = false;
    if (watchVideoBtn) watchVideoBtn->SetActive(false);
    // With count at 0 and the value restored, the button's next showing starts a fresh countdown.
    count = 0;
    timeToDisapear = baseValue;
  }
}

}  // namespace sc
