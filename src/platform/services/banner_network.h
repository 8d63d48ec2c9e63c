#pragma once
// The second ad network: a banner for a unit id, loaded with an ad request and shown.
#include <string>

namespace sc {

class World;

// Banner sizes in density-independent points, as the network names them.
struct BannerSize {
  int width = 320, height = 50;
  static constexpr BannerSize Standard() { return {320, 50}; }  // the network's standard banner
};
// The window edge a banner stands along.
enum class AdPosition { Top, Bottom };

// What the game asks for with a banner load: it sends no options.
struct AdRequest {};

class BannerView {
 public:
  virtual ~BannerView() = default;
  // Loads the banner's ad; loading again keeps the one it has.
  virtual void LoadAd(const AdRequest& request) = 0;
  // Shows the loaded banner in the current scene; before a load (or without a world) it
  // shows nothing.
  virtual void Show() = 0;
  // The banner is on screen now (a scene load may have taken it).
  virtual bool shown() const = 0;
};

class BannerNetwork {
 public:
  virtual ~BannerNetwork() = default;
  // The world whose scenes the banners are drawn into; told when the world is made (or
  // when the network is put in later).
  virtual void attach(World&) {}
  // The banner of the unit id: made by the first request, the same one for every later
  // request (whatever size and position those ask for), so pressing again shows it again.
  // The banner lives as long as the network.
  virtual BannerView& Banner(const std::string& unitId, BannerSize size, AdPosition position) = 0;
};

// Headless runs: banners that never load and are never seen.
class NullBannerNetwork final : public BannerNetwork {
 public:
  BannerView& Banner(const std::string&, BannerSize, AdPosition) override { return banner_; }

 private:
  struct NullBanner final : BannerView {
    void LoadAd(const AdRequest&) override {}
    void Show() override {}
    bool shown() const override { return false; }
  };
  NullBanner banner_;
};

}  // namespace sc
