#pragma once
// Where the world can still show. The UI is drawn over the world, and a plain, fully
// opaque UI rectangle that spans the window's width along its top or bottom edge (the HUD
// bar) paints every pixel of its band: the world drawn there is never seen. A software GL
// spends most of a frame filling pixels, so the window clips the world to the rest.
#include <optional>

namespace sc {

class World;

// A rectangle of window pixels: left, top, width, height.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The rows of a width x height window left to the world, keeping one row of margin at
// each band's edge; nullopt when no band covers any (the whole window shows). A subtree
// under a mask, a faded canvas group or a disabled control, a picture, a part-filled
// radial image or a colour below full alpha covers nothing.
std::optional<PixelRect> WorldShownRect(const World& world, int width, int height);

}  // namespace sc
