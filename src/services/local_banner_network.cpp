/*
 * Stands in for a banner network by drawing a strip with a short text into the current scene. The
 * network hands out one banner per unit id and lends it the world; a banner must be loaded before
 * it can be shown. What is on screen hangs on a handle to the strip's root object, so a strip lost
 * with its scene is built anew by the next show.
 */
#include "services/local_banner_network.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace sc {

namespace {
// Points to canvas units: the 540-unit canvas spans a phone about 360 points wide.
constexpr float kCanvasPerPoint = kCanvasWidth / 360.0f;
const Color kStrip = Color::FromBytes(40, 92, 70, 255);
const Color kText = Color::FromBytes(235, 250, 240, 255);
}  // namespace

LocalBanner::LocalBanner(const LocalBannerNetwork& network, std::string unitId, BannerSize size, AdPosition position)
    : network_(network), unitId_(std::move(unitId)), size_(size), position_(position) {}

void LocalBanner::LoadAd(const AdRequest&) {
  if (unitId_.empty()) {
    log::Warning("banner2: cannot load a banner without a unit id");
    return;
  }
  if (!loaded_) log::Info("banner2: loaded the banner of " + unitId_);
  loaded_ = true;
}

void LocalBanner::Show() {
  World* world = network_.world();
  if (!loaded_ || !world) {
    log::Warning("banner2: the banner of '" + unitId_ + "' is not loaded; nothing to show");
    return;
  }
  if (!strip_) {
    const Vec2 size{static_cast<float>(size_.width) * kCanvasPerPoint,
                    static_cast<float>(size_.height) * kCanvasPerPoint};
    // The canvas origin is its centre, so this puts the strip's outer edge on the canvas edge: a
    // banner 50 points high is 75 units high, and its centre lies 37.5 units inside.
    const float y = (kCanvasHeight - size.y) * 0.5f;
    GameObject& root = world->CreateObject("Second Banner");
    root.localPosition = {0, position_ == AdPosition::Top ? y : -y, 0};
    UiAnchor::Pin(root, position_ == AdPosition::Top ? UiAnchor::kTop : UiAnchor::kBottom);  // at the window's edge
    GameObject& back = world->CreateObject("Second Banner Strip", &root);
    auto& image = back.AddComponent<UiImage>();
    image.size = size;
    image.color = kStrip;
    image.raycastTarget = false;
    GameObject& label = world->CreateObject("Second Banner Text", &root);
    auto& text = label.AddComponent<UiText>();
    text.text = "AD  Sponsored";  // a player never sees the unit id
    text.fontSize = size.y * 0.4f;
    text.color = kText;
    text.size = size;
    strip_ = Ref<GameObject>(&root);
    log::Info("banner2: showing the banner of " + unitId_);
  }
  strip_->SetActive(true);
}

bool LocalBanner::shown() const { return strip_ && strip_->activeInHierarchy(); }

BannerView& LocalBannerNetwork::Banner(const std::string& unitId, BannerSize size, AdPosition position) {
  // A known unit id keeps the size and position of its first request; those passed later are
  // ignored.
  for (const auto& banner : banners_)
    if (banner->unitId() == unitId) return *banner;
  // Held by pointer, so references handed out earlier stay valid when the vector grows.
  banners_.push_back(std::make_unique<LocalBanner>(*this, unitId, size, position));
  return *banners_.back();
}

}  // namespace sc
