#pragma once
// Every stored preference key, with the default its readers pass.
#include <array>
#include <string_view>

namespace sc::keys {

// Score and bookkeeping.
inline constexpr std::string_view BestScore = "BESTSCORE_NEW";  // float, 0.0
inline constexpr std::string_view Counter = "counter";          // int, 0
inline constexpr std::string_view HomePressed = "homepressed";  // int, never read
inline constexpr std::string_view NotLoad = "notLoad";          // int, never read
inline constexpr std::string_view Rate = "Rate";                // int, never read

// Power-up counts (always deleted together, in this order) and activation flags.
inline constexpr std::string_view DPowerCount = "DPowerCount";
inline constexpr std::string_view MagnetPowerCount = "MagnetPowerCount";
inline constexpr std::string_view DestroyerPowerCount = "DestroyerPowerCount";
inline constexpr std::string_view SpeedPowerCount = "2xSpeedPowerCount";
inline constexpr std::string_view ScorePowerCount = "2xScorePowerCount";
inline constexpr std::array<std::string_view, 5> PowerCounts = {DPowerCount, MagnetPowerCount, DestroyerPowerCount,
                                                                SpeedPowerCount, ScorePowerCount};
inline constexpr std::string_view Dpower = "Dpower";  // the bomb's switch
inline constexpr std::string_view DestroyerPower = "DestroyerPower";
inline constexpr std::string_view MagnetPower = "MagnetPower";

// Settings.
inline constexpr std::string_view Sound = "Sound";                  // int, 1
inline constexpr std::string_view SFX = "SFX";                      // int, 1
inline constexpr std::string_view ColorCount = "ColorCount";        // int, 0
inline constexpr std::string_view SnakeId = "snakeID";              // int, 0
inline constexpr std::string_view SteerHintDone = "steerHintDone";  // int, 0; 1 once a first game saw a drag

// Reward and contact.
inline constexpr std::string_view SnakeLength = "SnakeLength";    // int, 2
inline constexpr std::string_view CurrentValue = "currentValue";  // float

}  // namespace sc::keys
