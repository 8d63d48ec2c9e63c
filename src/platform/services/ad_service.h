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

// Where a placement stands: an ad can be shown now, the service is not initialised, the
// id names no placement, an ad is loading (or another full-screen ad is up), or the last
// load found none.
enum class PlacementState { Ready, NotAvailable, Disabled, Waiting, NoFill };
// How a full-screen ad ended: it failed (or could not start), was skipped, or ran to its end.
enum class ShowResult { Failed, Skipped, Finished };
// Where the banner stands on the window.
enum class BannerPosition { TopLeft, TopCenter, TopRight, Center, BottomLeft, BottomCenter, BottomRight };

// The value's own name ("NoFill"), for logs; "?" for a value outside the enumeration.
const char* PlacementStateName(PlacementState state);
const char* ShowResultName(ShowResult result);

// Told about the ads of the service; every call arrives on the frame thread.
class AdServiceListener {
 public:
  virtual ~AdServiceListener() = default;
  // A placement has become Ready (told once per load).
  virtual void OnAdsReady(const std::string& placementId) = 0;
  // Something failed (initialising, a show or banner that could not be); the message is for people.
  virtual void OnAdsDidError(const std::string& message) = 0;
  // A full-screen ad went up; OnAdsDidFinish follows unless its scene goes first.
  virtual void OnAdsDidStart(const std::string& placementId) = 0;
  // A full-screen ad ended (a show that could not start ends as Failed), never inside the
  // show call that asked for it, and not at all when its scene went first.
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
  // Called by the world once, when it is made.
  virtual void attach(World& world) = 0;
  // The ids the service was set up with (from the settings); they never change.
  virtual const AdIds& ids() const = 0;

  // Listeners are scene components: one whose object has gone is no longer called. Adding
  // one twice still calls it once; there is no removal.
  virtual void addListener(AdServiceListener& listener) = 0;
  // Starts loading every placement. Called again (each load of the game scene), it keeps
  // what it has; an unusable game id fails through OnAdsDidError.
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  // True when an ad of the placement can be shown now. May complete a load that is due (and
  // draw a random number for it); never shows anything.
  virtual bool isReady(const std::string& placementId) = 0;
  // The placement's state now; like isReady, it may complete a load that is due.
  virtual PlacementState placementState(const std::string& placementId) = 0;
  // Shows a full-screen ad; its outcome, a failure included, arrives later through
  // OnAdsDidFinish. Ask only while isReady: a service that has nothing to show may drop it.
  virtual void show(const std::string& placementId) = 0;

  // Where the next showBanner puts the banner; a banner up now stays where it is.
  virtual void setBannerPosition(BannerPosition position) = 0;
  // Shows the banner placement's banner if it is Ready now; otherwise reports an error and
  // shows nothing.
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
  void show(const std::string& placementId) override;  // logs a warning; no outcome follows
  void setBannerPosition(BannerPosition) override {}
  void showBanner(const std::string& placementId) override;  // logs a warning
  void hideBanner() override {}

 private:
  AdIds ids_;
};

}  // namespace sc
