#include "scenes/scenery_builder.h"

#include <algorithm>
#include <string>

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/auto_scroll_bg.h"
#include "presentation/bg_color_gradient.h"
#include "presentation/bg_movement.h"
#include "presentation/cs_light_control.h"
#include "snake/snake_movement.h"

namespace sc {

void BuildScenery(World& world, const Settings& s, GameObject& cameraObject, SnakeMovement& snake) {
  const Settings::Scenery& sc = s.scenery;
  auto& backdrop = cameraObject.AddComponent<bgColorGradient>();
  backdrop.color1 = sc.color1;
  backdrop.color2 = sc.color2;
  backdrop.color3 = sc.color3;
  backdrop.color4 = sc.color4;
  backdrop.duration = sc.duration;
  backdrop.timer = sc.timer;

  // The strips and tiles span the play area's width with a margin; the camera never moves
  // sideways. They are pictures, so they keep the field's proportions rather than stretch
  // over a wider window's bands.
  const PlayArea& area = world.playArea();
  const float aspect = area.height > 0 ? static_cast<float>(area.width) / static_cast<float>(area.height) : 1;
  const float width = 2 * s.camera.orthographicSize * aspect * 1.1f;
  const auto sprite = [&](GameObject& object, const char* name, float height, Color tint, int order) {
    auto& sr = object.AddComponent<SpriteRenderer>();
    sr.sprite = &world.assets().GetSprite(name);
    sr.size = {width, height};
    sr.color = tint;
    sr.sortingOrder = order;
  };

  // Two strips of motes one height apart, the lower just under the camera's start, so
  // they cover the view from the first frame.
  for (int n = 0; n < 2; ++n) {
    GameObject& strip = world.CreateObject("Drift " + std::to_string(n + 1));
    strip.localPosition = {0, s.camera.startHeight - 3 + n * sc.driftHeight, 20};
    sprite(strip, "scenery_drift", sc.driftHeight, sc.driftTint, sc.driftOrder);
    auto& body = strip.AddComponent<RigidBody2D>();
    body.bodyType = RigidBody2D::BodyType::Kinematic;
    body.gravityScale = 0;
    strip.AddComponent<AutoScrollBG>().velocity = sc.driftVelocity;
  }

  GameObject& tiles = world.CreateObject("Background Tiles");
  GameObject& first = world.CreateObject("Tile 1", &tiles);
  GameObject& second = world.CreateObject("Tile 2", &tiles);
  sprite(first, "scenery_tile", sc.tileHeight, sc.tileTint, sc.tileOrder);
  sprite(second, "scenery_tile", sc.tileHeight, sc.tileTint, sc.tileOrder);
  auto& movement = tiles.AddComponent<bgMovement>();
  movement.SnakeContainer = &first;
  movement.SnakeContainer2 = &second;
  movement.SM = &snake;

  // The light rides with the camera, so its glow stays over the field while it fades.
  GameObject& lamp = world.CreateObject("Scene Light", &cameraObject);
  lamp.localPosition = {0, sc.lightHeight, 0};
  auto& light = lamp.AddComponent<Light>();
  light.color = sc.lightColor;
  light.intensity = sc.lightIntensity;
  light.range = sc.lightRange;
  light.sortingOrder = sc.lightOrder;
  auto& fade = lamp.AddComponent<csLightControl>();
  fade._lihgt = &light;
  fade.Delay = sc.lightDelay;
  fade.Down = sc.lightDown;
}

}  // namespace sc
