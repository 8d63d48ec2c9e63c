#pragma once
// The desktop's second ad network: there is no network here, so a banner "loads" at once
// and shows as a strip across the bottom (or top) of the window, naming its unit id, like
// the first network's stand-in. One banner per unit id, made on the first request.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/services/banner_network.h"

namespace sc {

class GameObject;
class LocalBannerNetwork;

class LocalBanner final : public BannerView {
 public:
  // A banner of `network` (which outlives it), not loaded and not shown yet.
  LocalBanner(const LocalBannerNetwork& network, std::string unitId, BannerSize size, AdPosition position);
  // Loaded at once; a banner without a unit id never loads (with a warning).
  void LoadAd(const AdRequest& request) override;
  // Draws the strip in the loaded scene the first time (and again after a scene load has
  // taken it); later calls show the same strip.
  void Show() override;
  bool shown() const override;  // its strip is active in the loaded scene

  const std::string& unitId() const { return unitId_; }
  bool loaded() const { return loaded_; }
  GameObject* strip() const { return strip_.get(); }  // the strip drawn, or null (none yet, or gone with its scene)

 private:
  const LocalBannerNetwork& network_;
  std::string unitId_;
  BannerSize size_;
  AdPosition position_;
  bool loaded_ = false;
  Ref<GameObject> strip_;
};

class LocalBannerNetwork final : public BannerNetwork {
 public:
  void attach(World& world) override { world_ = &world; }
  World* world() const { return world_; }  // null until attached: no banner shows then
  BannerView& Banner(const std::string& unitId, BannerSize size, AdPosition position) override;
  // How many banners were made: one per unit id, however often they are asked for.
  int bannersCreated() const { return static_cast<int>(banners_.size()); }

 private:
  World* world_ = nullptr;
  std::vector<std::unique_ptr<LocalBanner>> banners_;
};

}  // namespace sc
