#pragma once
// A headless game scene on the fixed clock, for the game's own rules.
#include <gtest/gtest.h>

#include <memory>

#include "flow/game_controller.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/ui/ui.h"
#include "scenes/game_scene.h"
#include "scenes/settings.h"
#include "services/local_ad_service.h"
#include "snake/snake_movement.h"
#include "world_fixture.h"

namespace sc::testing {

inline Settings DefaultSettings() { return LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json"); }

class GameFixture : public WorldFixture {
 protected:
  // Builds the world around `prefs`, whose values a test may set before Start().
  void Start(const Settings& settings = DefaultSettings()) {
    WorldServices services;
    services.prefs = std::move(prefs_);
    services.assets = GameAssets();
    services.ads = std::make_unique<LocalAdService>();
    Configure(services);
    MakeWorld(std::move(services));
    RegisterScenes(*world_, settings);
    world_->LoadScene(kGameScene);
    Frame();
  }

  // Presses and releases the pointer over a UI object (two frames).
  void Click(const GameObject& object) {
    const auto* button = object.GetComponent<UiButton>();
    ASSERT_NE(button, nullptr) << object.name << " is not a button";
    float x, y, w, h;
    ASSERT_TRUE(UiSystem::ScreenRect(*world_, object, button->size, x, y, w, h));
    world_->input().Press({x + w / 2, y + h / 2});
    Frame();
    world_->input().Release();
    Frame();
  }
  void ClickNamed(std::string_view name) {
    GameObject* o = world_->Find(name);
    ASSERT_NE(o, nullptr) << "no active object named " << name;
    Click(*o);
  }
  void BackKey() {
    world_->input().backDown = true;
    Frame();
  }

  // A game started from the menu whose snake has `segments` segments and stands still.
  void StartStillGame(int segments) {
    Start();
    FramesFor(0.2f);
    ClickNamed("Start");
    ASSERT_EQ(GameController::gameState, GameController::GameState::GAME);
    snake().speed = 0;
    SetSegments(segments);
    Frame();
  }

  // Grows or cuts the snake to `count` segments at once (cut ones go at the frame's end).
  void SetSegments(int count) {
    auto& parts = snake().BodyParts;
    while (static_cast<int>(parts.size()) < count) snake().AddBodyPart();
    while (static_cast<int>(parts.size()) > count) {
      world_->Destroy(*parts.back());
      parts.pop_back();
    }
  }

  // A test's own services (audio, the outside services) before the world is made.
  virtual void Configure(WorldServices&) {}

  GameController& gc() { return *GameController::_instance; }
  SnakeMovement& snake() { return *gc().SM; }
  PrefsStore& prefs() { return world_ ? world_->prefs() : *prefs_; }

  std::unique_ptr<PrefsStore> prefs_ = std::make_unique<MemoryPrefsStore>();
};

}  // namespace sc::testing
