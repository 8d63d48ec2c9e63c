#pragma once
// The scenery behind the field: drifting motes and the climbing tiles. Both are white
// (the game tints them) and repeat seamlessly from top to bottom, so copies stacked one
// height apart join without a seam.
#include "canvas.h"

namespace sc::art {

Canvas make_scenery_drift();
Canvas make_scenery_tile();

}  // namespace sc::art
