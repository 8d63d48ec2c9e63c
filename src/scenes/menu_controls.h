#pragma once
// The menu manager's part of the game scene: the sound sources and switches, the menu's
// rating, sharing, other-game, video-offer and top-10 controls, the top-10 panel, the
// copied note, the social SDK's object and the power sound player.
#include "menus/ui_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "scenes/settings.h"
#include "scenes/ui_builder.h"

namespace sc {

// Sources, the power sound player, the sharing and social objects, and the menu manager's
// designer values.
void BuildMenuServices(World& world, const Settings& settings, UIManager& menu);
// The switches in the menu's top corners, the icon row and the top-10 panel.
void BuildMenuControls(UiBuilder& ui, const Settings& settings, GameObject& menuRoot, UIManager& menu);
// The sound, music and motion switches on the pause screen.
void BuildPauseSwitches(UiBuilder& ui, const Settings& settings, GameObject& pauseRoot, UIManager& menu);

}  // namespace sc
