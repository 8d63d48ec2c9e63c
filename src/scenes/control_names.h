#pragma once
// Names of the game scene's controls: the scene builder names its objects with these and
// the bot and tests find them by the same names, so a renamed control cannot leave its
// finders behind.
#include <string_view>

namespace sc::control {

inline constexpr std::string_view kStart = "Start";
inline constexpr std::string_view kResume = "Resume";
inline constexpr std::string_view kReviveButton = "Revive Button";
inline constexpr std::string_view kNoThanks = "No Thanks";
inline constexpr std::string_view kWatchVideo = "Watch Video";
inline constexpr std::string_view kContinue = "Continue";
inline constexpr std::string_view kRestart = "Restart";
inline constexpr std::string_view kShareScore = "Share Score";
inline constexpr std::string_view kNewBest = "New Best";
inline constexpr std::string_view kVideoReward = "Video Reward";
inline constexpr std::string_view kRewardNote = "Reward Note";
inline constexpr std::string_view kSteerHint = "Steer Hint";

}  // namespace sc::control
