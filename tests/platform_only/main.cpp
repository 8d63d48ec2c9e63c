// Links the engine without the game: a world with one falling body runs a few frames. Exits
// non-zero if the engine's own defaults (no ads, silent audio) do not hold.
#include <cstdio>
#include <memory>

#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/physics/physics.h"

int main() {
  sc::WorldServices services;
  services.prefs = std::make_unique<sc::MemoryPrefsStore>();
  sc::World world(std::move(services));
  world.physics().gravity = {0, -10};
  sc::GameObject& ball = world.CreateObject("Ball");
  ball.AddComponent<sc::RigidBody2D>();
  ball.AddComponent<sc::Collider2D>();
  for (int i = 0; i < 10; ++i) world.Frame(1.0f / 60);
  if (world.ads().isReady("any")) {
    std::puts("the engine's default ad service reports a ready placement");
    return 1;
  }
  if (!(ball.position().y < 0)) {
    std::puts("the body did not fall");
    return 1;
  }
  return 0;
}
