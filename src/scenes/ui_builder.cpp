#include "scenes/ui_builder.h"

#include "presentation/press_look.h"

namespace sc {

GameObject& UiBuilder::Node(std::string name, GameObject* parent, Vec2 position) {
  GameObject& o = world_.CreateObject(std::move(name), parent);
  o.localPosition = {position.x, position.y, 0};
  return o;
}

CanvasGroup& UiBuilder::Screen(std::string name) {
  GameObject& screen = Node(std::move(name), nullptr);
  screen.AddComponent<UiPlayAreaFrame>();  // its corner controls keep beside the field
  return screen.AddComponent<CanvasGroup>();
}

UiImage& UiBuilder::Image(std::string name, GameObject* parent, Vec2 position, Vec2 size, std::string_view spriteName,
                          Color color) {
  auto& image = Node(std::move(name), parent, position).AddComponent<UiImage>();
  if (!spriteName.empty()) image.sprite = &world_.assets().GetSprite(spriteName);
  image.color = color;
  image.size = size;
  return image;
}

UiText& UiBuilder::Text(std::string name, GameObject* parent, Vec2 position, std::string text, float fontSize,
                        Color color, Vec2 size) {
  auto& t = Node(std::move(name), parent, position).AddComponent<UiText>();
  t.text = std::move(text);
  t.fontSize = fontSize;
  t.color = color;
  t.size = size;
  return t;
}

UiButton& UiBuilder::Button(std::string name, GameObject* parent, Vec2 position, Vec2 size, Component& target,
                            std::string operation, std::string_view spriteName, std::string label) {
  UiImage& image = Image(std::move(name), parent, position, size, spriteName, settings_.ui.button);
  GameObject& o = image.gameObject();
  auto& button = o.AddComponent<UiButton>();
  button.target = Ref<Component>(&target);
  button.operation = std::move(operation);
  button.size = size;
  o.AddComponent<PressLook>();
  // The label is a child with the button's own size as its box. Its name comes from the object,
  // because the name argument has already been moved from.
  if (!label.empty())
    Text(o.name + " Label", &o, {}, std::move(label), settings_.ui.buttonTextSize, settings_.ui.buttonText, size);
  return button;
}

UiButton& UiBuilder::Secondary(UiButton& button) {
  GameObject& o = button.gameObject();
  if (auto* image = o.GetComponent<UiImage>()) image->color = settings_.ui.secondaryButton;
  // The label sits one level down, so direct children are enough. An icon is a picture, not a
  // text, and keeps its colour.
  for (GameObject* child : o.children())
    if (auto* label = child->GetComponent<UiText>()) label->color = settings_.ui.secondaryButtonText;
  return button;
}

UiButton& UiBuilder::IconButton(std::string name, GameObject* parent, Vec2 position, float diameter, Component& target,
                                std::string operation, std::string_view iconName) {
  UiButton& button =
      Button(std::move(name), parent, position, {diameter, diameter}, target, std::move(operation), "circle_button");
  GameObject& o = button.gameObject();
  // The icon keeps 55% of the circle's width: a diameter of 76 gives 41.8.
  Image(o.name + " Icon", &o, {}, {diameter * 0.55f, diameter * 0.55f}, iconName, settings_.ui.buttonText);
  return button;
}

}  // namespace sc
