#pragma once
// The coming features that will load files the tool already makes. A recipe names one of
// these while no built scene loads its file; a recipe without one is loaded today. The
// asset tests hold both halves to account, so a file can be neither dropped unnoticed
// nor left marked as waiting once it is used.
#include <string_view>

namespace sc::art::waits {

inline constexpr std::string_view kHomeIcon =
    "home icon: the pause and game-over screens, whose home controls are labelled buttons today";

}  // namespace sc::art::waits
