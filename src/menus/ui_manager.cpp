#include "menus/ui_manager.h"

#include "flow/conversions.h"
#include "flow/pref_keys.h"
#include "menus/ad_service_manager.h"
#include "menus/watch_video.h"
#include "platform/prefs_store.h"
#include "platform/world.h"

namespace sc {

namespace {
constexpr NamedOp kOps[] = {
    Op<&UIManager::purchaseDPower>("purchaseDPower"),
    Op<&UIManager::purchaseDestroyerPower>("purchaseDestroyerPower"),
    Op<&UIManager::purchaseMagnetPower>("purchaseMagnetPower"),
    Op<&UIManager::ShowAd>("ShowAd"),
};
}  // namespace

std::span<const NamedOp> UIManager::Operations() const { return kOps; }

void UIManager::purchaseDPower() {
  PrefsStore& prefs = world().prefs();
  const int count = prefs.GetInt(keys::DPowerCount, 0);
  if (count <= 0) return;
  prefs.SetInt(keys::DPowerCount, count - 1);
  prefs.SetInt(keys::Dpower, 1);
  isDpwer = true;
}

void UIManager::purchaseDestroyerPower() {
  PrefsStore& prefs = world().prefs();
  if (prefs.GetInt(keys::DestroyerPowerCount, 0) <= 0) return;
  prefs.SetInt(keys::DestroyerPower, 1);
  isSpower = true;
}

void UIManager::purchaseMagnetPower() {
  PrefsStore& prefs = world().prefs();
  if (prefs.GetInt(keys::MagnetPowerCount, 0) <= 0) return;
  isMpower = true;
  prefs.SetInt(keys::MagnetPower, 1);
}

void UIManager::ShowAd() {
  WatchVideo* offer = WatchVideo::_instance.get();
  PrefsStore& prefs = world().prefs();
  prefs.DeleteKey(keys::SnakeLength);
  if (offer) {
    prefs.SetInt(keys::SnakeLength, TruncateToInt32(offer->timeToDisapear));
    offer->ResetDisplay();
  }
  if (AdServiceManager* ads = AdServiceManager::Instance()) {
    ads->currentType = ADType::REWARDED;
    ads->StartCoroutine(ads->ShowAdWhenReady(true));
  }
}

}  // namespace sc
