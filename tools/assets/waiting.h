#pragma once
// The coming features that will load files the tool already makes. A recipe names one of
// these while no built scene loads its file; a recipe without one is loaded today. The
// asset tests hold both halves to account, so a file can be neither dropped unnoticed
// nor left marked as waiting once it is used.
#include <string_view>

namespace sc::art::waits {

inline constexpr std::string_view kMenu = "menu: play, home, close, rating and sharing icons";
inline constexpr std::string_view kSoundSwitches = "sound switches: looks of the music and effects buttons";
inline constexpr std::string_view kMusic = "music";
inline constexpr std::string_view kSoundEffects =
    "sound effects: pickup, block spent, bomb, double-speed loop, game over";

}  // namespace sc::art::waits
