#pragma once
// The desktop's social SDK: there is no social network here, so it writes down and logs
// what the game tells it and never touches the network. Its start-up completes at once.
#include "platform/services/social_sdk.h"

namespace sc {

class LocalSocialSdk final : public SocialSdk {
 public:
  bool IsInitialized() const override { return initialized_; }
  // Started at once: `onInitComplete` runs inside the call, every time.
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override;                             // counted and logged, before start-up too
  void SetAutoLogAppEventsEnabled(bool enabled) override;  // kept and logged

  // What it has been told, for tests and diagnostics.
  int initCalls() const { return initCalls_; }
  int activations() const { return activations_; }
  bool autoLogAppEvents() const { return autoLog_; }

 private:
  bool initialized_ = false;
  int initCalls_ = 0;
  int activations_ = 0;
  bool autoLog_ = false;
};

}  // namespace sc
