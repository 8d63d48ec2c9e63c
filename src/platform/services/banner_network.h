#pragma once
// The second ad network: a banner for a unit id, loaded with an ad request and shown.
#include <string>

namespace sc {

class World;

// Banner sizes in density-independent points, as the network names them.
struct BannerSize {
  int width = 320, height = 50;
  static constexpr BannerSize Standard() { return {320, 50}; }
};
enum class AdPosition { Top, Bottom };

// What the game asks for with a banner load: it sends no options.
struct AdRequest {};

class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual bool shown() const = 0;
};

class BannerNetwork {
 public:
  virtual ~BannerNetwork() = default;
  // The world whose scenes the banners are drawn into.
  virtual void attach(World&) {}
  // The banner of the unit id: made by the first request, the same one for every later
  // request (whatever size and position those ask for), so pressing again shows it again.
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
