#pragma once
// The ad manager: interstitials, the banner and the rewarded video, through the platform's
// ad service.
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/routine.h"

namespace sc {

enum class ADType : int { REWARDED = 0, none = 1 };

class AdServiceManager : public ComponentOf<AdServiceManager> {
 public:
  static AdServiceManager* Instance() { return instance_.get(); }

  void Awake() override { instance_ = Ref<AdServiceManager>(this); }

  bool isRewardVideoAvailable() const { return false; }
  // The banner is wanted on screen (shown once it is ready) or not.
  void ShowBannerAd() { bannerWanted = true; }
  void HideBannerAd() { bannerWanted = false; }
  // An interstitial is wanted as soon as the placement is ready.
  void ShowInterstitial() { ++interstitialsAsked; }

  ADType currentType = ADType::none;
  void ShowRewardedVideoAd(ADType adtype) { currentType = adtype; }
  Routine ShowAdWhenReady(bool) { co_return; }

  bool bannerWanted = false;
  int interstitialsAsked = 0;

 private:
  static inline Ref<AdServiceManager> instance_;
};

}  // namespace sc
