#pragma once
// The pellet template and the five pickup templates of the food spawner.
#include "field/food_manager.h"
#include "platform/core/world.h"
#include "scenes/settings.h"

namespace sc {

// Creates the templates and hands them to the spawner.
void BuildFoodTemplates(World& world, const Settings& s, FoodManager& food);

}  // namespace sc
