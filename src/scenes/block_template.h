#pragma once
// The block template: a numbered block with its label, effects, side walls and two bars,
// sized for the five-column field.
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "scenes/settings.h"

namespace sc {

// Creates the template (it never runs; the block spawner copies it) and returns it.
GameObject& BuildBlockTemplate(World& world, const Settings& s);
// The column unit the template is drawn for: that of a portrait 9:16 screen.
float BlockTemplateColumnUnit(const Settings& s);

}  // namespace sc
