#include "menus/ad_service_manager.h"

#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "menus/watch_video.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"

namespace sc {

AdServiceManager* AdServiceManager::Instance() {
  if (!_Instance && sceneManager_)
    _Instance = Ref<AdServiceManager>(sceneManager_->world().FindObjectOfType<AdServiceManager>());
  return _Instance.get();
}

// The ids are fixed when the manager is made: they are the account's, from the service.
void AdServiceManager::Awake() {
  const AdIds& ids = world().ads().ids();
  gameId = ids.gameId;
  gameIdForAndroid = ids.gameIdForAndroid;
  gameIdForIOS = ids.gameIdForIOS;
  placementId_Video = ids.placementId_Video;
  placementId_RewardedVideo = ids.placementId_RewardedVideo;
  placementId_Banner = ids.placementId_Banner;
  sceneManager_ = Ref<AdServiceManager>(this);
}

void AdServiceManager::Start() {
  if constexpr (CurrentPlatform() == RuntimePlatform::Android)
    gameId = gameIdForAndroid;
  else if constexpr (CurrentPlatform() == RuntimePlatform::IPhonePlayer)
    gameId = gameIdForIOS;
  AdService& ads = world().ads();
  ads.addListener(*this);
  ads.initialize(gameId, testMode);
}

void AdServiceManager::OnDestroy() {
  // This object is already on its way out: another live manager of its world keeps the
  // scene findable.
  if (sceneManager_.get() == this) sceneManager_ = Ref<AdServiceManager>(world().FindObjectOfType<AdServiceManager>());
}

bool AdServiceManager::isRewardVideoAvailable() { return world().ads().isReady(placementId_RewardedVideo); }

void AdServiceManager::ShowRewardedVideoAd(ADType adtype) {
  currentType = adtype;
  StartCoroutine(ShowAdWhenReady(true));
}

void AdServiceManager::ShowInterstitial() { StartCoroutine(ShowAdWhenReady(false)); }

void AdServiceManager::ShowBannerAd() { StartCoroutine(ShowBannerWhenReady()); }

void AdServiceManager::HideBannerAd() { world().ads().hideBanner(); }

Routine AdServiceManager::ShowAdWhenReady(bool rewarded) {
  // The component's own id (the routine ends with it): no copy to make.
  const std::string& placement = rewarded ? placementId_RewardedVideo : placementId_Video;
  while (!world().ads().isReady(placement)) co_await WaitForSeconds{0.1f};
  // Ready, yet not in the ready state: the request is dropped.
  if (world().ads().placementState(placement) == PlacementState::Ready)
    world().ads().show(placement);
  else
    currentType = ADType::none;
}

Routine AdServiceManager::ShowBannerWhenReady() {
  while (!world().ads().isReady(placementId_Banner)) co_await WaitForSeconds{0.5f};
  world().ads().setBannerPosition(BannerPosition::BottomCenter);
  world().ads().showBanner(placementId_Banner);
}

void AdServiceManager::OnAdsReady(const std::string&) {}
void AdServiceManager::OnAdsDidError(const std::string&) {}
void AdServiceManager::OnAdsDidStart(const std::string&) {}

// Any placement that finished, the interstitial included, counts as a watched video.
void AdServiceManager::OnAdsDidFinish(const std::string& placementId, ShowResult result) {
  log::Error("OnAdsDidFinish");
  switch (result) {
    case ShowResult::Failed:
      log::Warning("The ad did not finish due to an error");
      break;
    case ShowResult::Finished:
      // The game-over offer's video ran to the end: the player sees the reward confirmed.
      if (currentType == ADType::REWARDED && placementId == placementId_RewardedVideo &&
          GameController::gameState == GameController::GameState::GAMEOVER)
        if (WatchVideo* offer = WatchVideo::_instance.get())
          offer->ConfirmReward(Get(world().prefs(), keys::SnakeLength));
      currentType = ADType::none;
      if (GameController* gc = GameController::_instance.get()) gc->CheckForRevive();
      break;
    case ShowResult::Skipped:
      break;
  }
}

}  // namespace sc
