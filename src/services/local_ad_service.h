#pragma once
// The desktop build's stand-in for the ad network (no ad network is reachable here). It
// plays a full-window ad card in the current scene and a banner strip at the bottom, and
// reports every outcome on the frame thread, from the card's own frame step.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/services/ad_service.h"

namespace sc {

class Component;
class GameObject;
class AdCard;

// How the stand-in decides outcomes. Chance: fill and fail chances and, in a window, the
// player's own close or skip. The others force every ad (the --ads option).
enum class AdMode { Chance, Fill, NoFill, Fail, Skip };
// "fill", "nofill", "fail" or "skip"; nothing for any other text.
std::optional<AdMode> ParseAdMode(std::string_view text);

class LocalAdService : public AdService {
 public:
  struct Config {
    AdIds ids;
    float readyDelay = 0;   // game seconds from initialising (or from the end of an ad) to a loaded placement
    float bannerDelay = 0;  // the same for the banner placement
    float cardLength = 0;   // the ad card's countdown, seconds
    float fillChance = 0;   // a load that fills; a load that does not is tried again after readyDelay
    float failChance = 0;   // a shown ad that fails at once
    float skipAfter = 0;    // forced skip: seconds the card stays up before it is skipped
    AdMode mode = AdMode::Chance;
    bool interactive = false;  // a player can touch the card (windowed runs)
    // What the full-window card shows: a house ad for the maker's other game, as no ad
    // network fills here. The art is a sprite name (a missing one leaves a plain tile); the
    // tagline is the interstitial's caption.
    struct HouseAd {
      std::string title = "Snake 2";
      std::string tagline = "From the makers of Snake Climb";
      std::string art = "house_ad";
    } houseAd;
  };

  // Not configured: no game id, so initialising fails and no placement is ever ready. The
  // placement names only keep the three kinds apart; they are no ad-network ids.
  LocalAdService();
  explicit LocalAdService(Config config);
  ~LocalAdService() override;
  LocalAdService(const LocalAdService&) = delete;
  LocalAdService& operator=(const LocalAdService&) = delete;

  void attach(World& world) override { world_ = &world; }
  const AdIds& ids() const override { return config_.ids; }
  // A listener that is no scene component is refused with an error.
  void addListener(AdServiceListener& listener) override;
  // Needs a game id of digits only; a second call with another id keeps the first (with a
  // warning). Each placement is then loaded readyDelay later (the banner bannerDelay).
  void initialize(const std::string& gameId, bool testMode) override;
  bool isReady(const std::string& placementId) override;  // counted in readyChecks
  // NotAvailable before initialising, Disabled for an id it does not know. A due load fills
  // by the mode (or fillChance); one that does not is tried again a delay later, except
  // under a forced no-fill.
  PlacementState placementState(const std::string& placementId) override;
  // The card over the whole window in the current scene, its end planned by the mode (or
  // by failChance and the player); the world is suspended for it (World::Suspend) from the
  // next frame until it ends, so the game stands still under it. A placement not Ready
  // gets an error and a Failed outcome in the next frame the game runs instead. Counted in
  // shows. Without a world, only a logged error.
  void show(const std::string& placementId) override;
  void setBannerPosition(BannerPosition position) override { bannerPosition_ = position; }
  // One strip at bannerPosition, made again when a scene load took it; showing another
  // placement replaces it.
  void showBanner(const std::string& placementId) override;
  void hideBanner() override;  // counted in bannerHides, with or without a strip up

  // What the stand-in has seen and shows, for tests and diagnostics.
  const Config& config() const { return config_; }
  void setMode(AdMode mode) { config_.mode = mode; }  // decides every load and show from now on
  bool initialized() const { return initialized_; }
  bool testMode() const { return testMode_; }
  const std::string& gameId() const { return gameId_; }  // as initialize accepted it
  int readyChecks(std::string_view placementId) const;   // isReady calls; 0 for an unknown id
  int shows(std::string_view placementId) const;         // show calls; 0 for an unknown id
  // The card on screen, if any (its object is named adcard::kCard).
  GameObject* card() const;
  bool bannerShown() const;                                          // the strip is up in the current scene
  BannerPosition bannerPosition() const { return bannerPosition_; }  // where the next showBanner puts it
  int bannerHides() const { return bannerHides_; }

 private:
  friend class AdCard;
  struct Placement {
    std::string id;
    bool banner = false;
    PlacementState state = PlacementState::NotAvailable;
    double loadAt = 0;  // game time of the next load attempt while Waiting or NoFill
    int readyChecks = 0, shows = 0;
  };

  Placement* Find(std::string_view placementId);
  const Placement* Find(std::string_view placementId) const;
  void Refresh(Placement& p);
  double Now() const;
  void Reload(Placement& p, double from);
  void Error(const std::string& message);
  // A card has ended (or went with its scene: no outcome then).
  void CardEnded(const std::string& placementId, bool holdsPlacement, std::optional<ShowResult> result);
  template <class F>
  void ForEachListener(F&& call);
  bool fullScreenBusy() const;

  Config config_;
  World* world_ = nullptr;
  std::vector<Placement> placements_;
  struct Listener {
    Ref<Component> alive;
    AdServiceListener* listener;
  };
  std::vector<Listener> listeners_;
  bool initialized_ = false, testMode_ = false;
  std::string gameId_;
  Ref<GameObject> card_;
  Ref<GameObject> banner_;
  std::string bannerPlacement_;
  BannerPosition bannerPosition_ = BannerPosition::BottomCenter;
  int bannerHides_ = 0;
};

}  // namespace sc
