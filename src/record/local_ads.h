#pragma once
// The desktop's ad stand-in made from the settings' ad values: the game, its replays and the
// tests' bot games all make it the same way, since its draws decide the ads' outcomes.
#include <memory>

#include "platform/services/ad_service.h"
#include "scenes/settings.h"
#include "services/local_ad_service.h"

namespace sc {

// `interactive`: a player can touch the card (windowed runs).
std::unique_ptr<AdService> MakeLocalAds(const Settings::Ads& ads, AdMode mode, bool interactive);

}  // namespace sc
