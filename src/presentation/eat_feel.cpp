#include "presentation/eat_feel.h"

#include "field/food_manager.h"
#include "flow/power_kinds.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/pellet_pop.h"
#include "snake/hit_box_behavior.h"
#include "snake/snake_movement.h"

namespace sc {

void EatFeel::OnTriggerEnter2D(const Collision2D& collision) {
  if (!collision.gameObject) return;
  // The head as the rules see it: the segment first in their snake's list.
  const auto* rules = gameObject().GetComponent<HitBoxBehavior>();
  if (!rules || !rules->SM || rules->SM->head() != &gameObject()) return;
  const GameObject& other = *collision.gameObject;
  if (other.tag == "Food") {
    const auto* pellet = other.GetComponent<FoodBehavior>();
    if (pellet && pop) pop->Show(other.position(), pellet->foodAmount);
  } else if (PowerByTag(other.tag) && pickupBurst) {
    PlayAside(world(), *pickupBurst, other.position());
  }
}

void EatFeel::PlayAside(World& world, ParticleBurst& burst, Vec3 at) {
  // The burst's spread is drawn from the world's stream, which the spawners share; it is put
  // back as it was, so a pickup's look never changes where the next block or pellet goes.
  const Random kept = world.random();
  burst.Stop();
  burst.gameObject().SetPosition(at);
  burst.Play();
  world.random() = kept;
}

}  // namespace sc
