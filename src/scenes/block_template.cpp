#include "scenes/block_template.h"

#include <algorithm>
#include <string>

#include "field/auto_destroy.h"
#include "field/block_flash.h"
#include "game/layers.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"

namespace sc {

namespace {

// Box2D keeps a thin skin around every polygon (two linear slops, 0.01 units); colliders
// of one block stay at least this far apart so they never touch.
constexpr float kSkinGap = 0.03f;
// Placement heights step by whole units, so two blocks in one lane may stand one unit
// apart: the solid and trigger boxes stay below that height and never overlap.
constexpr float kLaneStep = 1.0f;
constexpr float kSideThickness = 0.06f;
// Drawing order of a block's parts against the field: bars, block, hit flash; pellets and
// pickups above the block; the block's digit above them and above the snake, so a pickup
// on a block never hides its number (the snake's length label is higher still).
constexpr int kBlockOrder = 2;
constexpr int kFlashOrder = 3;  // pellets and pickups draw from 4
constexpr int kLabelOrder = 12;
// The digit sits in the block's upper part: the snake's length label rides 0.7 above the
// head, which grinds the block's lower edge, so the two numbers stand one above the other.
constexpr float kLabelRise = 0.27f;
constexpr int kLooks = 6;  // block_0 .. block_5
// Copies kept ready so play never allocates one: more than ever stand in the field at once
// (about five rows of five, and single blocks between them).
constexpr std::size_t kSpareBlocks = 48;

Color LabelColor() { return Color::FromBytes(30, 30, 46); }
Color LabelOutline() { return Color::FromBytes(250, 250, 255); }
Color BurstColor() { return Color::FromBytes(255, 244, 214); }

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
  for (int i = 0; i < kLooks; ++i) rules.blockSprt.push_back(&assets.GetSprite("block_" + std::to_string(i)));
  auto& spent = block.AddComponent<AudioSource>();
  spent.clip = &assets.GetClip("spent");

  auto& sprite = block.AddComponent<SpriteRenderer>();
  sprite.sprite = rules.blockSprt.front();
  sprite.color = Color{1, 1, 1, 1};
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
  label.localPosition = {0, kLabelRise, 0};
  auto& text = label.AddComponent<TextMesh>();
  text.characterSize = s.field.labelHeight;
  text.color = LabelColor();
  text.outlineColor = LabelOutline();
  text.outlineWidth = s.field.labelHeight * 0.05f;
  text.sortingOrder = kLabelOrder;

  // The burst when the block is spent: a ring of bright sparks flung wide.
  GameObject& effect = world.CreateObject("Destroy Effect", &block);
  auto& burst = effect.AddComponent<ParticleBurst>();
  burst.sprite = &assets.GetSprite("spark");
  burst.color = BurstColor();
  burst.count = 28;
  burst.speed = 4.5f;
  burst.lifetime = 0.45f;
  burst.size = 0.3f;
  burst.sortingOrder = kLabelOrder + 1;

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

  // The hit flash: a white copy of the block's shape over its look, lit for a moment at
  // each hit.
  GameObject& flashObject = world.CreateObject(std::string(BlockFlash::kChildName), &block);
  auto& flashSprite = flashObject.AddComponent<SpriteRenderer>();
  flashSprite.sprite = &assets.GetSprite("block");
  flashSprite.size = {size, size};
  flashSprite.sortingOrder = kFlashOrder;
  flashSprite.enabled = false;
  block.AddComponent<BlockFlash>();
  world.RecycleCopiesOf(block, kSpareBlocks);
  return block;
}

}  // namespace sc
