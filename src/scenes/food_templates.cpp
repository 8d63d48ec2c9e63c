#include "scenes/food_templates.h"

#include <string>
#include <string_view>

#include "flow/power_kinds.h"
#include "game/layers.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"

namespace sc {

namespace {

// Copies kept ready so play never allocates one: more than ever stand in the field at once
// (a row of pellets comes every second; one pickup of a kind at a time).
constexpr std::size_t kSparePellets = 48, kSparePickups = 2;
constexpr int kFoodOrder = 4;  // above blocks and their hit flash, below the blocks' digits

// A gravity-free dynamic body with a round trigger: it meets blocks, bars, other food and
// the snake, and pushes nothing.
GameObject& Collectable(World& world, std::string_view name, std::string_view tag, std::string_view sprite,
                        float diameter) {
  GameObject& o = world.CreateTemplate(std::string(name));
  o.tag = std::string(tag);
  o.layer = layers::Food;
  auto& look = o.AddComponent<SpriteRenderer>();
  look.sprite = &world.assets().GetSprite(sprite);
  look.size = {diameter, diameter};
  look.sortingOrder = kFoodOrder;
  auto& body = o.AddComponent<RigidBody2D>();
  body.gravityScale = 0;
  body.fixedRotation = true;
  auto& trigger = o.AddComponent<Collider2D>();
  trigger.shape = Collider2D::Shape::Circle;
  trigger.radius = diameter / 2 * 0.9f;
  trigger.isTrigger = true;
  trigger.density = 0.1f;
  return o;
}

}  // namespace

void BuildFoodTemplates(World& world, const Settings& s, FoodManager& food) {
  GameObject& pellet = Collectable(world, "Food", "Food", "food", s.food.pelletSize);
  pellet.AddComponent<FoodBehavior>();
  GameObject& label = world.CreateObject("Label", &pellet);
  auto& text = label.AddComponent<TextMesh>();
  text.characterSize = s.food.labelHeight;
  text.color = Color::FromBytes(30, 30, 46);
  text.sortingOrder = kFoodOrder + 1;
  food.FoodPrefab = &pellet;
  world.RecycleCopiesOf(pellet, kSparePellets);

  const float pickupSize = s.food.pickupSize;
  for (const PowerKind& kind : kPowerKinds) {
    GameObject& pickup = Collectable(world, kind.templateName, kind.tag, kind.sprite, pickupSize);
    food.*kind.prefab = &pickup;
    world.RecycleCopiesOf(pickup, kSparePickups);
  }
}

}  // namespace sc
