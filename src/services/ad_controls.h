#pragma once
// Names of the parts of the local ad stand-in's card, shared by the card's builder, the
// bot and tests, and the countdown's text once the card has run down.
#include <string_view>

namespace sc::adcard {

inline constexpr std::string_view kCard = "Ad Card";
inline constexpr std::string_view kCountdown = "Ad Countdown";
inline constexpr std::string_view kClose = "Ad Close";
inline constexpr std::string_view kSkip = "Ad Skip";
inline constexpr std::string_view kCountdownOver = "0";  // the countdown's text at its end

}  // namespace sc::adcard
