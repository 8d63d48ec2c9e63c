#pragma once
// Every stored preference key. A key the game reads carries the value a missing entry reads
// as, so every reader takes the same one: read it with Get(prefs, keys::Sound). Keys still
// turn into their stored name where the store wants one (SetInt, DeleteKey, HasKey). The
// names are what stored files hold: never change them.
#include <array>
#include <string_view>

namespace sc {

class PrefsStore;

// A stored int and what it reads as while missing (or stored as a float).
struct IntKey {
  std::string_view name;
  int defaultValue = 0;
  constexpr operator std::string_view() const { return name; }
};

// A stored float and what it reads as while missing (or stored as an int).
struct FloatKey {
  std::string_view name;
  float defaultValue = 0.0f;
  constexpr operator std::string_view() const { return name; }
};

// The stored value of `key`, or its default.
int Get(const PrefsStore& prefs, IntKey key);
float Get(const PrefsStore& prefs, FloatKey key);

namespace keys {

// Score and bookkeeping.
inline constexpr FloatKey BestScore{"BESTSCORE_NEW", 0.0f};
inline constexpr IntKey Counter{"counter", 0};
// Written, never read: plain names.
inline constexpr std::string_view HomePressed = "homepressed";
inline constexpr std::string_view NotLoad = "notLoad";
inline constexpr std::string_view Rate = "Rate";

// Power-up counts (always deleted together, in this order) and activation flags.
inline constexpr IntKey DPowerCount{"DPowerCount", 0};
inline constexpr IntKey MagnetPowerCount{"MagnetPowerCount", 0};
inline constexpr IntKey DestroyerPowerCount{"DestroyerPowerCount", 0};
inline constexpr IntKey SpeedPowerCount{"2xSpeedPowerCount", 0};
inline constexpr IntKey ScorePowerCount{"2xScorePowerCount", 0};
inline constexpr std::array<IntKey, 5> PowerCounts = {DPowerCount, MagnetPowerCount, DestroyerPowerCount,
                                                      SpeedPowerCount, ScorePowerCount};
inline constexpr IntKey Dpower{"Dpower", 0};  // the bomb's switch
inline constexpr IntKey DestroyerPower{"DestroyerPower", 0};
inline constexpr IntKey MagnetPower{"MagnetPower", 0};

// Settings: sound and effects are on until switched off.
inline constexpr IntKey Sound{"Sound", 1};
inline constexpr IntKey SFX{"SFX", 1};
inline constexpr IntKey ColorCount{"ColorCount", 0};
inline constexpr IntKey SnakeId{"snakeID", 0};
inline constexpr IntKey SteerHintDone{"steerHintDone", 0};  // 1 once a first game saw a drag
inline constexpr IntKey ReduceMotion{"ReduceMotion", 0};    // 1: the view holds still on hits

// Reward and contact.
inline constexpr IntKey SnakeLength{"SnakeLength", 2};
// A float whose readers take different defaults (the heavy hit's carry reads 0, its count of
// tail parts 1): a plain name, each reader passing its own.
inline constexpr std::string_view CurrentValue = "currentValue";

}  // namespace keys
}  // namespace sc
