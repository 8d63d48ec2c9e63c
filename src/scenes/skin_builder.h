#pragma once
// The three skins on the game scene: the carousel on the menu and the scrolling background
// behind the field.
#include <string_view>

#include "platform/core/game_object.h"
#include "scenes/settings.h"
#include "scenes/ui_builder.h"

namespace sc {

// How many skins the game ships: sprites head_N, body_N, preview_N, skin_card_N and bg_N.
inline constexpr int kSkinCount = 3;

// The menu's carousel lies in the band y from kSkinBandBottom to kSkinBandTop (canvas units)
// and nowhere else; the rest of the menu keeps out of it.
inline constexpr float kSkinBandBottom = -150, kSkinBandTop = 60;

// The carousel's buttons, by the names the builder gives them and tests find them by.
inline constexpr std::string_view kSkinNextName = "Skin Next";
inline constexpr std::string_view kSkinBackName = "Skin Back";

// Builds the carousel under `menu` and the background quad on the main camera, behind
// everything drawn in the world.
void BuildSkins(World& world, UiBuilder& ui, const Settings& s, GameObject& menu);

}  // namespace sc
