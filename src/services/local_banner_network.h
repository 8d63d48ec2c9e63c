#pragma once
// The desktop's second ad network: there is no network here, so a banner "loads" at once
// and shows as a strip across the bottom (or top) of the window, naming its unit id, like
// the first network's stand-in. One banner per unit id, made on the first request.
#include <memory>
#include <string>
#include <vector>

#include "platform/services/banner_network.h"
#include "platform/core/handle.h"

namespace sc {

class GameObject;
class LocalBannerNetwork;

class LocalBanner final : public BannerView {
 public:
  LocalBanner(const LocalBannerNetwork& network, std::string unitId, BannerSize size, AdPosition position);
  void LoadAd(const AdRequest& request) override;
  // Draws the strip in the loaded scene the first time (and again after a scene load has
  // taken it); later calls show the same strip.
  void Show() override;
  bool shown() const override;

  const std::string& unitId() const { return unitId_; }
  bool loaded() const { return loaded_; }
  GameObject* strip() const { return strip_.get(); }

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
  World* world() const { return world_; }
  BannerView& Banner(const std::string& unitId, BannerSize size, AdPosition position) override;
  // How many banners were made: one per unit id, however often they are asked for.
  int bannersCreated() const { return static_cast<int>(banners_.size()); }

 private:
  World* world_ = nullptr;
  std::vector<std::unique_ptr<LocalBanner>> banners_;
};

}  // namespace sc
