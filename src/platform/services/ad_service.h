#pragma once
// The ad service: interstitial, rewarded-video and banner placements, with a listener that
// hears how each full-screen ad ended.
//
// AdService is what the game relies on. The engine only names it; a backend is installed
// by the app (the desktop build's stand-in lives in services/). NullAdService is the
// world's default: no placement is ever ready and nothing is shown.
#include <string>

namespace sc {

class World;

enum class PlacementState { Ready, NotAvailable, Disabled, Waiting, NoFill };
enum class ShowResult { Failed, Skipped, Finished };
enum class BannerPosition { TopLeft, TopCenter, TopRight, Center, BottomLeft, BottomCenter, BottomRight };

const char* PlacementStateName(PlacementState state);
const char* ShowResultName(ShowResult result);

// Told about the ads of the service; every call arrives on the frame thread.
class AdServiceListener {
 public:
  virtual ~AdServiceListener() = default;
  virtual void OnAdsReady(const std::string& placementId) = 0;
  virtual void OnAdsDidError(const std::string& message) = 0;
  virtual void OnAdsDidStart(const std::string& placementId) = 0;
  virtual void OnAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

// The game's account on the ad service: ids come from the settings, never from the code.
struct AdIds {
  std::string gameId;  // used on platforms that are neither Android nor iOS
  std::string gameIdForAndroid, gameIdForIOS;
  std::string placementId_Video, placementId_RewardedVideo, placementId_Banner;
};

class AdService {
 public:
  virtual ~AdService() = default;

  // The world whose scenes the service draws into and whose clock and random draws it uses.
  virtual void attach(World& world) = 0;
  virtual const AdIds& ids() const = 0;

  // Listeners are scene components: one whose object has gone is no longer called.
  virtual void addListener(AdServiceListener& listener) = 0;
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  // True when an ad of the placement can be shown now.
  virtual bool isReady(const std::string& placementId) = 0;
  virtual PlacementState placementState(const std::string& placementId) = 0;
  // Shows a full-screen ad; its outcome arrives later through OnAdsDidFinish.
  virtual void show(const std::string& placementId) = 0;

  virtual void setBannerPosition(BannerPosition position) = 0;
  virtual void showBanner(const std::string& placementId) = 0;
  // Hidden, not destroyed: a later showBanner brings the same banner back.
  virtual void hideBanner() = 0;
};

// No ad network at all: nothing is ever ready, so the game never asks to show anything. A
// show or banner request anyway is logged and dropped.
class NullAdService final : public AdService {
 public:
  void attach(World&) override {}
  const AdIds& ids() const override { return ids_; }
  void addListener(AdServiceListener&) override {}
  void initialize(const std::string&, bool) override {}
  bool isReady(const std::string&) override { return false; }
  PlacementState placementState(const std::string&) override { return PlacementState::NotAvailable; }
  void show(const std::string& placementId) override;
  void setBannerPosition(BannerPosition) override {}
  void showBanner(const std::string& placementId) override;
  void hideBanner() override {}

 private:
  AdIds ids_;
};

}  // namespace sc
