/*
 * Answers the social calls with counters, flags and log lines only; app activation does not wait
 * for start-up.
 */
#include "services/local_social_sdk.h"

#include <string>

#include "platform/core/log.h"

namespace sc {

void LocalSocialSdk::Init(std::function<void()> onInitComplete) {
  ++initCalls_;
  log::Info(initialized_ ? "social: asked to start again; already started" : "social: started (local, offline)");
  // Set before the callback runs, so code in it already sees the SDK as started.
  initialized_ = true;
  if (onInitComplete) onInitComplete();
}

void LocalSocialSdk::ActivateApp() {
  ++activations_;
  log::Info("social: app activation " + std::to_string(activations_) + (initialized_ ? "" : " (before start-up)"));
}

void LocalSocialSdk::SetAutoLogAppEventsEnabled(bool enabled) {
  autoLog_ = enabled;
  log::Info(std::string("social: automatic app event logging ") + (enabled ? "on" : "off"));
}

}  // namespace sc
