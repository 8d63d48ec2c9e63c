#pragma once
// The social network's SDK as the game reaches it: start-up, app activations and the
// automatic logging of app events. Everything runs on the frame thread.
#include <functional>

namespace sc {

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  // Init has completed at least once.
  virtual bool IsInitialized() const = 0;
  // Starts the SDK; `onInitComplete` (may be empty) runs once it has started, whatever the
  // outcome, possibly inside this call. Called again, it starts nothing new but still runs
  // `onInitComplete`.
  virtual void Init(std::function<void()> onInitComplete) = 0;
  // Reports that the app has become active; meant for after Init.
  virtual void ActivateApp() = 0;
  // Whether the SDK logs app events by itself from now on.
  virtual void SetAutoLogAppEventsEnabled(bool enabled) = 0;
};

// Headless runs: keeps the SDK's state, says nothing and reaches nothing.
class NullSocialSdk final : public SocialSdk {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitComplete) override {
    initialized_ = true;
    if (onInitComplete) onInitComplete();
  }
  void ActivateApp() override {}
  void SetAutoLogAppEventsEnabled(bool) override {}

 private:
  bool initialized_ = false;
};

}  // namespace sc
