/*
 * Fills five service slots with null versions and lets each be replaced, so their accessors can
 * dereference without a check. The banner network also needs the world: attach and its Set
 * overload cooperate through world_, so the network in place gets the world whichever of the two
 * runs first.
 */
#include "platform/services/external_services.h"

namespace sc {

// worldBoard_ is not listed and so starts null.
ExternalServices::ExternalServices()
    : social_(std::make_unique<NullSocialSdk>()),
      leaderboard_(std::make_unique<NullLeaderboard>()),
      shareSheet_(std::make_unique<NullShareSheet>()),
      links_(std::make_unique<LoggingLinkOpener>()),
      banners_(std::make_unique<NullBannerNetwork>()) {}

ExternalServices::~ExternalServices() = default;
ExternalServices::ExternalServices(ExternalServices&&) noexcept = default;
ExternalServices& ExternalServices::operator=(ExternalServices&&) noexcept = default;

void ExternalServices::Set(std::unique_ptr<SocialSdk> service) {
  if (service) social_ = std::move(service);
}
void ExternalServices::Set(std::unique_ptr<Leaderboard> service) {
  if (service) leaderboard_ = std::move(service);
}
void ExternalServices::Set(std::unique_ptr<ShareSheet> service) {
  if (service) shareSheet_ = std::move(service);
}
void ExternalServices::Set(std::unique_ptr<LinkOpener> service) {
  if (service) links_ = std::move(service);
}
void ExternalServices::Set(std::unique_ptr<BannerNetwork> service) {
  // Returning here keeps an empty pointer from attaching the present network a second time.
  if (!service) return;
  banners_ = std::move(service);
  if (world_) banners_->attach(*world_);
}

void ExternalServices::attach(World& world) {
  world_ = &world;
  banners_->attach(world);
}

}  // namespace sc
