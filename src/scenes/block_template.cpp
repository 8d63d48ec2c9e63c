#include "scenes/block_template.h"

#include <algorithm>

#include "field/auto_destroy.h"
#include "platform/physics.h"
#include "platform/sprite_renderer.h"
#include "game/layers.h"

namespace sc {

namespace {

// Box2D keeps a thin skin around every polygon (two linear slops, 0.01 units); colliders
// of one block stay at least this far apart so they never touch.
constexpr float kSkinGap = 0.03f;
// Placement heights step by whole units, so two blocks in one lane may stand one unit
// apart: the solid and trigger boxes stay below that height and never overlap.
constexpr float kLaneStep = 1.0f;
constexpr float kSideThickness = 0.06f;
constexpr int kBlockOrder = 2;

Color BlockColor() { return Color::FromBytes(255, 196, 0); }
Color LabelColor() { return Color::FromBytes(30, 30, 46); }

}  // namespace

// Children, in this order (the block finds its label and destruction effect as the first
// of their kind): label, destruction effect, "smoke", two "Sides", two "Bar".
// Drawn for the portrait 9:16 field; copies are stretched sideways to the screen they are
// placed on.
float BlockTemplateColumnUnit(const Settings& s) { return s.camera.orthographicSize * (9.0f / 16.0f) / 5.0f; }

GameObject& BuildBlockTemplate(World& world, const Settings& s) {
  Assets& assets = world.assets();
  const float size = s.field.blockSize;
  const float half = size / 2;
  const float u = BlockTemplateColumnUnit(s);

  GameObject& block = world.CreateTemplate("Block");
  block.tag = "SimpleBox";
  block.layer = layers::Default;

  auto& rules = block.AddComponent<AutoDestroy>();
  const Sprite& look = assets.GetSprite("block");
  rules.blockSprt.assign(3, &look);  // one look; the tint gives the colour
  auto& spent = block.AddComponent<AudioSource>();
  spent.clip = &assets.GetClip("spent");

  auto& sprite = block.AddComponent<SpriteRenderer>();
  sprite.sprite = &look;
  sprite.color = BlockColor();
  sprite.size = {size, size};
  sprite.sortingOrder = kBlockOrder;

  // Dynamic, so blocks meet each other (Box2D pairs only dynamic bodies with others), but
  // so heavy and damped that the snake cannot push it.
  auto& body = block.AddComponent<RigidBody2D>();
  body.bodyType = RigidBody2D::BodyType::Dynamic;
  body.gravityScale = 0;
  body.fixedRotation = true;
  body.linearDamping = 50;

  // The solid box sits between the side walls; the trigger box inside it settles overlaps
  // with other blocks.
  const float solidHeight = std::min(size, kLaneStep) - 2 * kSkinGap;
  auto& solid = block.AddComponent<Collider2D>();
  solid.shape = Collider2D::Shape::Box;
  solid.size = {size - 2 * (kSideThickness + kSkinGap), solidHeight};
  solid.density = 1000;
  solid.friction = 0;
  auto& trigger = block.AddComponent<Collider2D>();
  trigger.shape = Collider2D::Shape::Box;
  trigger.size = {solid.size.x * 0.8f, solidHeight * 0.8f};
  trigger.isTrigger = true;
  trigger.density = 0;

  GameObject& label = world.CreateObject("Label", &block);
  auto& text = label.AddComponent<TextMesh>();
  text.characterSize = s.field.labelHeight;
  text.color = LabelColor();
  text.sortingOrder = kBlockOrder + 1;

  GameObject& effect = world.CreateObject("Destroy Effect", &block);
  auto& burst = effect.AddComponent<ParticleBurst>();
  burst.sprite = &assets.GetSprite("spark");
  burst.color = BlockColor();
  burst.count = 16;

  GameObject& smoke = world.CreateObject("smoke", &block);
  auto& puff = smoke.AddComponent<ParticleBurst>();
  puff.sprite = &assets.GetSprite("smoke");
  puff.color = Color{0.8f, 0.8f, 0.85f, 0.8f};
  puff.count = 10;
  puff.speed = 1.5f;
  puff.lifetime = 0.6f;
  puff.size = 0.35f;

  // Side walls: thin static strips on the block's outer edges, outside the solid box.
  for (const float side : {-1.0f, 1.0f}) {
    GameObject& wall = world.CreateObject("Sides", &block);
    wall.layer = layers::Sides;
    wall.localPosition = {side * (half - kSideThickness / 2), 0, 0};
    auto& box = wall.AddComponent<Collider2D>();
    box.shape = Collider2D::Shape::Box;
    box.size = {kSideThickness, solidHeight};
    box.friction = 0;
  }

  // Bars on the lane boundaries, reaching barLength up from the block's top edge.
  for (const float side : {-1.0f, 1.0f}) {
    GameObject& bar = world.CreateObject("Bar", &block);
    bar.tag = "Bar";
    bar.layer = layers::Bar;
    bar.localPosition = {side * u, half + s.field.barLength / 2, 0};
    bar.AddComponent<AutoDestroyBar>();
    auto& barSprite = bar.AddComponent<SpriteRenderer>();
    barSprite.sprite = &assets.GetSprite("bar");
    barSprite.size = {s.field.barWidth, s.field.barLength};
    barSprite.sortingOrder = kBlockOrder - 1;
    auto& box = bar.AddComponent<Collider2D>();
    box.shape = Collider2D::Shape::Box;
    box.size = {s.field.barWidth, s.field.barLength};
    box.friction = 0;
  }
  return block;
}

}  // namespace sc
