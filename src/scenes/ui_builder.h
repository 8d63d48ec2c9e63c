#pragma once
// Small helpers that build the screens' UI objects in canvas units (540 x 960, centre
// origin, y up).
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"
#include "scenes/settings.h"

namespace sc {

class UiBuilder {
 public:
  UiBuilder(World& world, const Settings& settings) : world_(world), settings_(settings) {}
  World& world() const { return world_; }

  // An empty object under `parent` at `position`.
  GameObject& Node(std::string name, GameObject* parent, Vec2 position = {});
  // A root screen with its canvas group, whose anchors keep to the play area's sides on a
  // wide window (UiPlayAreaFrame).
  CanvasGroup& Screen(std::string name);
  // A picture; a plain rectangle of `color` when spriteName is empty.
  UiImage& Image(std::string name, GameObject* parent, Vec2 position, Vec2 size, std::string_view spriteName,
                 Color color = {});
  UiText& Text(std::string name, GameObject* parent, Vec2 position, std::string text, float fontSize, Color color,
               Vec2 size = {480, 70});
  // A control that calls `operation` on `target`: a picture with an optional label.
  UiButton& Button(std::string name, GameObject* parent, Vec2 position, Vec2 size, Component& target,
                   std::string operation, std::string_view spriteName, std::string label = {});
  // Restyles a button as the quieter of two choices (the primary style is Button's).
  UiButton& Secondary(UiButton& button);
  // A control that is a round button with an icon.
  UiButton& IconButton(std::string name, GameObject* parent, Vec2 position, float diameter, Component& target,
                       std::string operation, std::string_view iconName);

 private:
  World& world_;
  const Settings& settings_;
};

}  // namespace sc
