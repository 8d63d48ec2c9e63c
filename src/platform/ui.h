#pragma once
// The screen-space user interface. UI objects place themselves in canvas units: a
// reference canvas of 540 x 960 with the origin at the screen's centre and y up, scaled
// to the screen's height (and centred horizontally). Their transform's position is the
// centre of the element; `size` is its width and height in canvas units.
//
// Drawing order is the hierarchy order (depth-first from the roots, in creation order).
// Canvas groups multiply the opacity of everything below them and can make their
// subtree non-interactable or let touches through.
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/video_texture.h"

namespace sc {

constexpr float kCanvasWidth = 540, kCanvasHeight = 960;

class CanvasGroup : public ComponentOf<CanvasGroup> {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

enum class TextAlign { Left, Center, Right };

class UiImage : public ComponentOf<UiImage> {
 public:
  const Sprite* sprite = nullptr;
  const Sprite* overrideSprite = nullptr;  // drawn in place of `sprite` when set
  Color color;
  Vec2 size{100, 100};
  bool enabled = true;
  bool radialFill = false;  // fill clockwise from the top, fillAmount of the full turn
  float fillAmount = 1;
  bool raycastTarget = true;
  const Sprite* shownSprite() const { return overrideSprite ? overrideSprite : sprite; }
};

// A picture fed from outside (the video player's frames): drawn stretched over `size`.
class UiRawImage : public ComponentOf<UiRawImage> {
 public:
  Vec2 size{kCanvasWidth, kCanvasHeight};
  Color color;
  bool enabled = true;
  int textureId = -1;  // a picture registered with the renderer; -1 draws a plain rectangle
  // A video player's output texture, drawn in place of textureId once it holds a picture.
  std::shared_ptr<const VideoTexture> texture;
};

class UiText : public ComponentOf<UiText> {
 public:
  std::string text;
  Color color;
  float fontSize = 32;  // canvas units
  TextAlign align = TextAlign::Center;
  Vec2 size{400, 60};
  bool enabled = true;
};

// Calls `operation` on `target` when pressed and released inside its rectangle while it
// and every canvas group above it are interactable.
class UiButton : public ComponentOf<UiButton> {
 public:
  Ref<Component> target;
  std::string operation;
  Vec2 size{100, 100};
  bool interactable = true;
  bool enabled = true;
  float disabledAlpha = 0.35f;  // opacity of the control and its children while not interactable
  bool pressed = false;         // held down with the pointer still over it, for a pressed look
};

// Clips the drawing of everything below its object to its rectangle (a window onto a
// sliding strip, say). Its own object's pictures are not clipped; hit tests are not either.
class UiRectMask : public ComponentOf<UiRectMask> {
 public:
  Vec2 size{100, 100};
  bool enabled = true;
};

class World;
// Routes this frame's pointer edges to the buttons: the topmost interactable button under
// the pointer at press time is clicked if the pointer is released over it.
class UiSystem {
 public:
  // Returns the button clicked this frame (its operation has run), or null.
  const UiButton* HandlePointer(World& world);
  // Canvas-unit rectangle of a UI object (centre and size) in screen pixels.
  static bool ScreenRect(const World& world, const GameObject& object, Vec2 size, float& x, float& y, float& w,
                         float& h);
  // Combined opacity / interactivity of the canvas groups above and on an object.
  static float GroupAlpha(const GameObject& object);
  static bool GroupInteractable(const GameObject& object);
  // The button a press at screen pixel `p` would click: the topmost one there, if nothing
  // drawn above it hides it and it can be clicked. Null when there is none.
  static UiButton* ButtonAt(const World& world, Vec2 p);
  // Whether a button can be clicked now: enabled, interactable, active, not a template.
  static bool Clickable(const UiButton& button);
  // Calls the button's operation on its target, as a click does; false when it has no
  // target (nothing to click).
  static bool Click(UiButton& button);
  // One line per button that names an operation it can never reach: no target, or one
  // without that operation. Buttons with no operation name are inert on purpose.
  static std::vector<std::string> MiswiredButtons(const World& world);

 private:
  Ref<UiButton> pressed_;
};

}  // namespace sc
