#pragma once
// Input state of the current frame, filled by the app (SDL events or a scripted run)
// before the frame runs. Screen positions are pixels, x to the right, y down from the top.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace sc {

struct Input {
  bool pointerDown = false;  // the primary pointer went down in this frame
  bool pointerHeld = false;  // it is down in this frame (also on the frame it went down)
  bool pointerUp = false;    // it went up in this frame
  Vec2 pointerPosition;
  bool backDown = false;     // the back key (Escape) went down in this frame
  std::vector<std::string> keysDown;  // other keys that went down in this frame, lower-case names

  bool KeyDown(std::string_view key) const {
    return std::find(keysDown.begin(), keysDown.end(), key) != keysDown.end();
  }
  // Per-frame edges are cleared; the held state and position carry over. World::Frame
  // calls this at its end.
  void ClearEdges() {
    pointerDown = pointerUp = backDown = false;
    keysDown.clear();
  }
  void Press(Vec2 at) {
    pointerPosition = at;
    pointerDown = pointerHeld = true;
  }
  void Move(Vec2 at) { pointerPosition = at; }
  void Release() {
    if (pointerHeld) pointerUp = true;
    pointerHeld = false;
  }
};

}  // namespace sc
