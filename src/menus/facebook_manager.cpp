/*
 * Lets the first live component claim the shared reference in Awake and start or activate the SDK
 * there. A later copy marks itself and has its object destroyed, and Start reads that mark.
 */
#include "menus/facebook_manager.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace sc {

void FacebookManager::Awake() {
  if (_instance && _instance.get() != this) {
    duplicate_ = true;
    log::Info("social: one FacebookManager is already there; removing the copy");
    world().Destroy(gameObject());
    return;
  }
  _instance = Ref<FacebookManager>(this);
  SocialSdk& sdk = world().external().social();
  if (sdk.IsInitialized()) {
    log::Info("FB.IsInitialized");
    sdk.ActivateApp();
  } else {
    log::Info("FB.init");
    // The outcome is not looked at: the app is reported active either way.
    sdk.Init([activate = &sdk] { activate->ActivateApp(); });
  }
}

void FacebookManager::Start() {
  // The mark keeps a copy away from the SDK even if its Start still runs.
  if (!duplicate_) world().external().social().SetAutoLogAppEventsEnabled(true);
}

}  // namespace sc
