#pragma once
// The services outside the game that a phone offers and the game reaches: the social SDK,
// the leaderboard, the share sheet, opening links and the second ad network's banner.
// Every one starts as its headless null version; the app puts in the real ones before
// the world is made (replacing one later would strand answers already on their way).
#include <memory>

#include "platform/services/banner_network.h"
#include "platform/services/leaderboard.h"
#include "platform/services/link_opener.h"
#include "platform/services/share_sheet.h"
#include "platform/services/social_sdk.h"
#include "platform/services/world_board.h"

namespace sc {

class World;

class ExternalServices {
 public:
  ExternalServices();  // every service its null version (links: the logging opener)
  ~ExternalServices();
  // Moved into the world with its other services; a moved-from set holds none, so nothing
  // may be asked of it.
  ExternalServices(ExternalServices&&) noexcept;
  ExternalServices& operator=(ExternalServices&&) noexcept;

  // The service in place, valid until it is replaced.
  SocialSdk& social() const { return *social_; }
  Leaderboard& leaderboard() const { return *leaderboard_; }
  ShareSheet& shareSheet() const { return *shareSheet_; }
  LinkOpener& links() const { return *links_; }
  BannerNetwork& banners() const { return *banners_; }
  // The world leaderboard, or null when the game plays alone (the default).
  WorldBoard* worldBoard() const { return worldBoard_.get(); }

  // Replaces the service (an empty pointer keeps the one in place); a banner network put in
  // after attach is attached at once.
  void Set(std::unique_ptr<SocialSdk> service);
  void Set(std::unique_ptr<Leaderboard> service);
  void Set(std::unique_ptr<ShareSheet> service);
  void Set(std::unique_ptr<LinkOpener> service);
  void Set(std::unique_ptr<BannerNetwork> service);
  void Set(std::unique_ptr<WorldBoard> service) { worldBoard_ = std::move(service); }

  // Called by the world once it exists: services that draw into scenes (the banners) keep it.
  void attach(World& world);

 private:
  World* world_ = nullptr;
  std::unique_ptr<SocialSdk> social_;
  std::unique_ptr<Leaderboard> leaderboard_;
  std::unique_ptr<ShareSheet> shareSheet_;
  std::unique_ptr<LinkOpener> links_;
  std::unique_ptr<BannerNetwork> banners_;
  std::unique_ptr<WorldBoard> worldBoard_;
};

}  // namespace sc
