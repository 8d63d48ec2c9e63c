#pragma once
// Input state of the current frame, filled by the app (SDL events or a scripted run)
// before the frame runs. Screen positions are pixels, x to the right, y down from the top.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace sc {

struct Input {
  bool pointerDown = false;  // the primary pointer went down in this frame
  bool pointerHeld = false;  // it is down in this frame (also on the frame it went down)
  bool pointerUp = false;    // it went up in this frame
  Vec2 pointerPosition;
  bool backDown = false;              // the back key (Escape) went down in this frame
  std::vector<std::string> keysDown;  // other keys that went down in this frame, lower-case names
  std::vector<std::string> keysHeld;  // keys down now (kept across frames), lower-case names
  // The held pointer is the keyboard's or gamepad's virtual finger, not a mouse or touch;
  // a device's press takes the pointer back.
  bool virtualPointer = false;

  bool KeyDown(std::string_view key) const {
    return std::find(keysDown.begin(), keysDown.end(), key) != keysDown.end();
  }
  bool KeyHeld(std::string_view key) const {
    return std::find(keysHeld.begin(), keysHeld.end(), key) != keysHeld.end();
  }
  // A key goes down and stays down until LiftKey: also a press in this frame.
  void HoldKey(std::string key) {
    if (KeyHeld(key)) return;
    keysHeld.push_back(key);
    keysDown.push_back(std::move(key));
  }
  void LiftKey(std::string_view key) { std::erase(keysHeld, key); }
  // Per-frame edges are cleared; the held state and position carry over. World::Frame
  // calls this at its end.
  void ClearEdges() {
    pointerDown = pointerUp = backDown = false;
    keysDown.clear();
  }
  void Press(Vec2 at) {
    pointerPosition = at;
    pointerDown = pointerHeld = true;
    virtualPointer = false;
  }
  void Move(Vec2 at) { pointerPosition = at; }
  void Release() {
    if (pointerHeld) pointerUp = true;
    pointerHeld = false;
    virtualPointer = false;
  }
};

}  // namespace sc
