#include "scenes/skin_builder.h"

#include <memory>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "snake/bg_scroller.h"
#include "snake/snack_selection.h"

namespace sc {

namespace {

constexpr int kBackgroundOrder = -1000;  // the background draws before anything in the world
constexpr float kCentreY = (kSkinBandBottom + kSkinBandTop) / 2;
constexpr float kCard = 184;          // a skin picture, square
constexpr float kWindowHeight = 196;  // the window the pictures slide through
constexpr Vec2 kPreview{172, 172};    // the snake drawn over the picture
constexpr float kArrow = 76;          // the forward and back buttons
constexpr float kArrowX = 178;

std::string Numbered(const char* name, int i) { return name + std::to_string(i); }

BGScroller& BuildBackground(World& world, const Settings& s) {
  Camera* camera = world.mainCamera();
  GameObject& quad = world.CreateObject("Skin Background", camera ? &camera->gameObject() : nullptr);
  quad.localPosition = {0, 0, 10};
  auto& renderer = quad.AddComponent<QuadRenderer>();
  renderer.sortingOrder = kBackgroundOrder;
  auto material = std::make_shared<Material>();
  material->SetTexture(Material::kMainTexture, &world.assets().GetSprite("bg_0"));
  renderer.sharedMaterial = std::move(material);
  auto& scroller = quad.AddComponent<BGScroller>();
  scroller.scrollSpeed = s.skins.scrollSpeed;
  scroller.tilesAcross = s.skins.tilesAcross;
  for (int i = 0; i < kSkinCount; ++i) scroller.gameBG.push_back(&world.assets().GetSprite(Numbered("bg_", i)));
  return scroller;
}

}  // namespace

void BuildSkins(World& world, UiBuilder& ui, const Settings& s, GameObject& menu) {
  BGScroller& background = BuildBackground(world, s);

  GameObject& carousel = ui.Node("Skin Carousel", &menu, {0, kCentreY});
  auto& selection = carousel.AddComponent<SnackSelection>();
  selection.imgSetSize = s.skins.imgSetSize;
  selection.bGScroller = &background;

  // The pictures sit side by side on the panel, one slide apart; the window shows one.
  GameObject& window = ui.Node("Skin Window", &carousel);
  window.AddComponent<UiRectMask>().size = {s.skins.imgSetSize, kWindowHeight};
  GameObject& panel = ui.Node("Skin Panel", &window);
  selection.countyFlagPanel = &panel;
  // Pictures slid out of the window are hidden, not gone: they must not take touches.
  for (int i = 0; i < kSkinCount; ++i)
    ui.Image(Numbered("Skin Card ", i), &panel, {s.skins.imgSetSize * static_cast<float>(i), 0}, {kCard, kCard},
             Numbered("skin_card_", i), Color{})
        .raycastTarget = false;

  UiImage& preview = ui.Image("Snake Preview", &carousel, {}, kPreview, "preview_0", Color{});
  preview.raycastTarget = false;
  selection.snakeOnMainMenu = &preview;
  for (int i = 0; i < kSkinCount; ++i)
    selection.sankePreview.push_back(&world.assets().GetSprite(Numbered("preview_", i)));

  selection.BackBtn = &ui.IconButton(std::string(kSkinBackName), &carousel, {-kArrowX, 0}, kArrow, selection, "Back",
                                     "icon_arrow_left");
  selection.NextBtn = &ui.IconButton(std::string(kSkinNextName), &carousel, {kArrowX, 0}, kArrow, selection, "Next",
                                     "icon_arrow_right");
}

}  // namespace sc
