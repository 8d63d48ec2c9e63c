#pragma once
// The play area: the field's fixed 9:16 shape (that of the UI canvas) fitted into a screen
// of any size, as a letterboxed logical viewport. A wider screen leaves bands at the sides,
// a narrower one bands above and below; what sits in the bands is the backdrop only. The
// camera maps the world through this rectangle, so the field keeps its proportions.
namespace sc {

struct PlayArea {
  int x = 0, y = 0;           // top-left corner in screen pixels
  int width = 0, height = 0;  // 0 x 0 on a screen with no area (a minimised window)

  // Its centre in screen pixels: where the camera's position is seen.
  float centreX() const { return static_cast<float>(x) + static_cast<float>(width) * 0.5f; }
  float centreY() const { return static_cast<float>(y) + static_cast<float>(height) * 0.5f; }
};

// The largest rectangle of the canvas's shape centred in a screen of `width` x `height`
// pixels, in whole pixels. A screen of exactly that shape is the play area itself.
PlayArea FitPlayArea(int width, int height);

}  // namespace sc
