#pragma once
// The scrolling background behind the field: a textured quad that covers the camera's view,
// shows the chosen skin's texture and scrolls it upwards over time.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/io/assets.h"
#include "platform/render/material.h"

namespace sc {

class BGScroller final : public ComponentOf<BGScroller> {
 public:
  float scrollSpeed = 0;              // texture lengths a second
  Ref<QuadRenderer> renderer;         // the object's own, found at start
  std::vector<const Sprite*> gameBG;  // by skin number
  // Copies of the texture across the view, with as many up the view as keep them square;
  // 0 leaves the material's tiling as it is.
  float tilesAcross = 0;

  // Creation: scales the quad to the view.
  void Awake() override;
  // Shows the stored skin's texture ("snakeID").
  void Start() override;
  // Scrolls the texture by the absolute time; stands still while the game is paused.
  void Update() override;
  // Stores the skin (even one outside the textures) and shows its texture.
  void SetNewTexture(int id);

  // The vertical offset at `time` seconds: time x speed, wrapped into [0, 1).
  static float OffsetAt(double time, float speed);

 private:
  void FitToView();
  void ShowTexture(int id);
  int fittedWidth_ = 0, fittedHeight_ = 0;  // the screen the quad was last fitted to
};

}  // namespace sc
