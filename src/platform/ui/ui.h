#pragma once
// The screen-space user interface. UI objects place themselves in canvas units: a
// reference canvas of 540 x 960 with the origin at the screen's centre and y up, scaled
// by the largest factor at which the whole canvas fits the screen (UiSystem::Scale), so
// nothing of it is cut on a screen of any shape. Their transform's position is the
// centre of the element; `size` is its width and height in canvas units. A UiAnchor pins
// an object (and what lies below it) to an edge or corner of the screen instead of its
// centre, so a top bar stays at the top of a tall window; below a UiPlayAreaFrame the
// sides are the play area's on a window wider than it, so a corner control stays by the
// field.
//
// Drawing order is the hierarchy order (depth-first from the roots, in creation order),
// except that open modal panels (UiModal) are drawn after everything else and the topmost
// takes every press. Canvas groups multiply the opacity of everything below them and can
// make their subtree non-interactable or let touches through.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/io/assets.h"
#include "platform/render/video_texture.h"

namespace sc {

constexpr float kCanvasWidth = 540, kCanvasHeight = 960;
// The size of a backdrop that covers any window (a dim behind a panel, an ad's screen):
// eight canvases each way is beyond every screen shape up to 4.5:1 either way round.
constexpr Vec2 kCoverSize{kCanvasWidth * 8, kCanvasHeight * 8};

// Where an object's canvas position is measured from: a point given in -1..1 across the
// screen and the canvas alike, (0, 0) the centre (the default, for objects without an
// anchor), (-1, 1) the top-left corner, (0, -1) the middle of the bottom edge. The
// object's offset from that point of the canvas is kept from the same point of the screen.
// Objects below an anchored one without an anchor of their own follow it.
class UiAnchor final : public ComponentOf<UiAnchor> {
 public:
  Vec2 point;

  static constexpr Vec2 kCentre{0, 0}, kTop{0, 1}, kBottom{0, -1}, kLeft{-1, 0}, kRight{1, 0};
  static constexpr Vec2 kTopLeft{-1, 1}, kTopRight{1, 1}, kBottomLeft{-1, -1}, kBottomRight{1, -1};
  // Pins `object` at `point`; returns its anchor.
  static UiAnchor& Pin(GameObject& object, Vec2 point);
  // The anchor point in force for `object`: its own or its nearest anchored ancestor's.
  static Vec2 PointFor(const GameObject& object);
};

// Marks a tree whose anchors keep to the play area (World::playArea()) across: on a window
// wider than it, a point left or right of the centre is measured from the play area's
// side, not the window's, so the game's corner controls stay beside the field and the
// bands stay scenery. Edges above and below, the centre and narrower windows are as
// without it (the play area spans such a window's width). Trees without it (an ad's card,
// banners) keep to the window's edges, as a phone's overlays do.
class UiPlayAreaFrame final : public ComponentOf<UiPlayAreaFrame> {};

class CanvasGroup final : public ComponentOf<CanvasGroup> {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

enum class TextAlign { Left, Center, Right };

// Counts a pointer target (button or image) in its object's tree while it is awake, so the
// pointer's and the focus's walks skip subtrees with none. A copy starts uncounted.
class UiCounted {
 public:
  UiCounted() = default;
  UiCounted(const UiCounted&) {}
  UiCounted& operator=(const UiCounted&) { return *this; }
  void Count(GameObject& object, bool on);

 private:
  bool counted_ = false;
};

// A panel that, while open, covers everything under it (the top-10 list, the quit
// question, the pause, revive and game-over screens, an ad card). It is drawn after every
// part of the UI that is no modal panel, open panels by layer and then in hierarchy order,
// and the topmost one that takes touches (no canvas group above lets them through) takes
// every press, on its controls or anywhere else: no control under it reacts. Open means
// active and not faded out by the canvas groups above it. A mask above a panel does not
// clip it.
class UiModal final : public ComponentOf<UiModal> {
 public:
  int layer = 0;  // above every open panel of a lower layer (an ad card's is above the game's)
  void Awake() override { counted_.Count(gameObject(), true); }
  void OnDestroy() override { counted_.Count(gameObject(), false); }

 private:
  UiCounted counted_;  // so the UI's walks find a panel in any subtree
};

class UiImage final : public ComponentOf<UiImage> {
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
  void Awake() override { counted_.Count(gameObject(), true); }
  void OnDestroy() override { counted_.Count(gameObject(), false); }

 private:
  UiCounted counted_;
};

// A picture fed from outside (the video player's frames): drawn stretched over `size`.
class UiRawImage final : public ComponentOf<UiRawImage> {
 public:
  Vec2 size{kCanvasWidth, kCanvasHeight};
  Color color;
  bool enabled = true;
  int textureId = -1;  // a picture registered with the renderer; -1 draws a plain rectangle
  // A video player's output texture, drawn in place of textureId once it holds a picture.
  std::shared_ptr<const VideoTexture> texture;
};

class UiText final : public ComponentOf<UiText> {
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
class UiButton final : public ComponentOf<UiButton> {
 public:
  Ref<Component> target;
  std::string operation;
  Vec2 size{100, 100};
  bool interactable = true;
  bool enabled = true;
  float disabledAlpha = 0.35f;  // opacity of the control and its children while not interactable
  bool pressed = false;         // held down with the pointer still over it, for a pressed look
  void Awake() override { counted_.Count(gameObject(), true); }
  void OnDestroy() override { counted_.Count(gameObject(), false); }

 private:
  UiCounted counted_;
};

// Clips the drawing of everything below its object to its rectangle (a window onto a
// sliding strip, say). Its own object's pictures are not clipped; hit tests are not either.
class UiRectMask final : public ComponentOf<UiRectMask> {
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
  // Screen pixels per canvas unit: the whole canvas fits the screen (0 without a screen).
  static float Scale(const World& world);
  // Canvas-unit rectangle of a UI object (centre and size) in screen pixels, placed from
  // its anchor point (of the window, or of the play area's sides: UiPlayAreaFrame).
  static bool ScreenRect(const World& world, const GameObject& object, Vec2 size, float& x, float& y, float& w,
                         float& h);
  // Combined opacity / interactivity of the canvas groups above and on an object.
  static float GroupAlpha(const GameObject& object);
  // The opacity an object's drawing takes from `inherited` (its parent's): times its canvas
  // group's alpha and, for a control that cannot be pressed now, its faded alpha.
  static float DrawnAlpha(const GameObject& object, float inherited);
  static bool GroupInteractable(const GameObject& object);
  // The button a press at screen pixel `p` would click: the topmost one there, if nothing
  // drawn above it hides it and it can be clicked; only the press-taking modal panel's
  // while one is open. Null when there is none.
  static UiButton* ButtonAt(const World& world, Vec2 p);
  // One entry of the UI's drawing order: `object` and everything under it but the modal
  // panels (each an entry of its own), drawn from `alpha`, the opacity its parents hand it.
  struct DrawRoot {
    const GameObject* object;
    float alpha;
  };
  // The UI's drawing order, back to front, into `out` (emptied first): the root objects in
  // hierarchy order, then the open modal panels (see UiModal). Allocates nothing once `out`
  // has room.
  static void DrawOrder(const World& world, std::vector<DrawRoot>& out);
  // Whether `object` is drawn as an entry of its own (a modal panel), not with its parent.
  static bool DrawnApart(const GameObject& object);
  // The open modal panel that takes every press, or null.
  static const GameObject* PressTaker(const World& world);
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
