/*
 * Show starts a pop and turns updates on; Update ages it, and at its end hides the text and turns
 * updates off again. A Show during a running pop restarts it at the new place.
 */
#include "presentation/pellet_pop.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/sprite_renderer.h"

namespace sc {

TextMesh* PelletPop::Text() { return gameObject().GetComponent<TextMesh>(); }

void PelletPop::Show(Vec3 at, int value) {
  TextMesh* text = Text();
  // Place divides by time, so a zero or negative one starts nothing.
  if (!text || time <= 0) return;
  from_ = at;
  age_ = 0;
  text->text = Label(value);
  text->enabled = true;
  Place();
  EnableUpdate(true);
}

void PelletPop::Update() {
  if (age_ < 0) {
    EnableUpdate(false);
    return;
  }
  age_ += world().time().deltaTime;
  if (age_ >= time) {
    age_ = -1;
    if (TextMesh* text = Text()) text->enabled = false;
    EnableUpdate(false);
    return;
  }
  Place();
}

void PelletPop::Place() {
  const float u = std::clamp(age_ / time, 0.0f, 1.0f);
  // Eases out: quick off the pellet, slowing as it fades.
  const float lift = rise * (1 - (1 - u) * (1 - u));
  // Halfway through, the text has made three quarters of its rise at half opacity.
  gameObject().SetPosition({from_.x, from_.y + lift, from_.z});
  if (TextMesh* text = Text()) text->color.a = 1 - u;
}

}  // namespace sc
