#pragma once
// The ad manager: the game's only access to the ad service. It initialises the service,
// answers whether a rewarded video is ready, shows interstitials, rewarded videos and the
// banner as soon as their placements are ready, and turns a video watched to the end into
// a revive of the snake.
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/services/ad_service.h"

namespace sc {

// The kind of an ad request.
enum class ADType : std::int32_t { REWARDED = 0, none = 1 };

// Where the app runs, as far as the ad ids care.
enum class RuntimePlatform { Android, IPhonePlayer, Desktop };
constexpr RuntimePlatform CurrentPlatform() {
#if defined(__ANDROID__)
  return RuntimePlatform::Android;
#elif defined(__APPLE__) && defined(SNAKE_IOS)
  return RuntimePlatform::IPhonePlayer;
#else
  return RuntimePlatform::Desktop;
#endif
}

class AdServiceManager final : public ComponentOf<AdServiceManager>, public AdServiceListener {
 public:
  // Class-wide: the manager behind Instance(), kept across scene loads (it reads as empty
  // once its scene has gone).
  static inline thread_local Ref<AdServiceManager> _Instance;

  // The ids are the game's account on the ad service, read from it when the manager is made.
  std::string gameId;
  std::string gameIdForAndroid;
  std::string gameIdForIOS;
  bool testMode = false;
  std::string placementId_Video;
  std::string placementId_RewardedVideo;
  std::string placementId_Banner;
  ADType currentType = ADType::none;

  // The cached manager, or the one of the loaded scene when the cached one has gone.
  static AdServiceManager* Instance();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  bool isRewardVideoAvailable();
  void ShowRewardedVideoAd(ADType adtype);
  void ShowInterstitial();
  void ShowBannerAd();
  void HideBannerAd();
  // Wait until the placement is ready, then show it (0.1 s checks) / the banner (0.5 s).
  Routine ShowAdWhenReady(bool rewarded);
  Routine ShowBannerWhenReady();

  void OnAdsReady(const std::string& placementId) override;
  void OnAdsDidError(const std::string& message) override;
  void OnAdsDidStart(const std::string& placementId) override;
  void OnAdsDidFinish(const std::string& placementId, ShowResult result) override;

 private:
  friend void ResetClassWideState();
  // A manager of the loaded scene, whose world Instance() searches; it reads as empty once
  // the last manager has gone.
  static inline thread_local Ref<AdServiceManager> sceneManager_;
};

}  // namespace sc
