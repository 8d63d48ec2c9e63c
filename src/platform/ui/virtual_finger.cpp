#include "platform/ui/virtual_finger.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace sc {

int VirtualFinger::Direction(const Input& input) {
  const bool left = input.KeyHeld("left") || input.KeyHeld("a");
  const bool right = input.KeyHeld("right") || input.KeyHeld("d");
  return (right ? 1 : 0) - (left ? 1 : 0);
}

void VirtualFinger::Step(const World& world, Input& input, float dt) {
  // The finger works over the play area, where the field is, whatever the window's shape.
  const PlayArea area = world.playArea();
  const float left = static_cast<float>(area.x), top = static_cast<float>(area.y);
  const float w = static_cast<float>(area.width), h = static_cast<float>(area.height);
  const int direction = Direction(input);
  if (active_ && !input.virtualPointer) active_ = false;  // a device took the pointer, or a script lifted it

  if (active_) {
    if (direction == 0) {
      input.Release();
      active_ = false;
      return;
    }
    x_ += static_cast<float>(direction) * kRate * w * std::clamp(dt, 0.0f, world.time().maximumDeltaTime);
    if (x_ <= left || x_ >= left + w) {  // the edge: lift, and take a new grip at the middle next frame
      input.Release();
      active_ = false;
      return;
    }
    input.Move({x_, top + kFingerY * h});
    return;
  }

  if (direction == 0 || input.pointerDown || input.pointerUp) return;  // a device's edge this frame wins
  if (input.pointerHeld) {
    // A mouse or finger holds the pointer: a fresh press of a direction takes it over,
    // lifting it now and pressing in the next frame (a lift and a press in one frame
    // would read as a click).
    const bool fresh = input.KeyDown("left") || input.KeyDown("a") || input.KeyDown("right") || input.KeyDown("d");
    if (fresh) input.Release();
    return;
  }
  const Vec2 at{left + 0.5f * w, top + kFingerY * h};
  if (w <= 0 || h <= 0 || UiSystem::ButtonAt(world, at)) return;
  input.Press(at);
  input.virtualPointer = true;
  active_ = true;
  x_ = at.x;
}

}  // namespace sc
