#pragma once
// Names of the parts of the local ad stand-in's card, shared by the card's builder, the
// bot and tests, and the countdown's text once the card has run down.
#include <string_view>

namespace sc::adcard {

inline constexpr std::string_view kCard = "Ad Card";            // the card's root, a top-level object
inline constexpr std::string_view kCountdown = "Ad Countdown";  // the seconds left, whole, rounded up
inline constexpr std::string_view kClose = "Ad Close";          // the close button; live only on a card the player ends
inline constexpr std::string_view kSkip = "Ad Skip";            // the skip button (interstitials only), live as above
inline constexpr std::string_view kCountdownOver = "0";         // the countdown's text at its end

}  // namespace sc::adcard
