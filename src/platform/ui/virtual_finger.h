#pragma once
// Steering without a pointer: held Left/Right (or A/D; the window reports a gamepad's
// stick and d-pad as held left/right) move a virtual finger across the screen, which the
// game sees as a drag, the way a thumb steers on a phone. Releasing lifts the finger.
//
// The finger presses at the middle of the play area's width (World::playArea(), the whole
// screen on a 9:16 one), at 80 % of its height, only where no control would take the
// press; reaching the play area's edge it lifts and presses
// again at the middle in a later frame (a thumb taking a new grip). A mouse or touch press
// takes the pointer back (Input::virtualPointer goes false) and the keys wait for a new
// press of a direction; a direction pressed while a mouse button is held lifts the mouse's
// pointer first, so the last device used wins.
#include "platform/io/input.h"

namespace sc {

class World;

class VirtualFinger {
 public:
  // Play-area widths a second that a held direction moves the finger: about 330 px/s on
  // the 540 px wide reference screen, close to an unhurried thumb on a phone.
  static constexpr float kRate = 0.6f;
  static constexpr float kFingerY = 0.8f;  // share of the play area's height

  // Call after this frame's other input was applied, with the time step the frame will
  // run (seconds).
  void Step(const World& world, Input& input, float dt);

  // -1 left, +1 right, 0 neither or both.
  static int Direction(const Input& input);

 private:
  bool active_ = false;  // the finger holds the pointer
  float x_ = 0;          // screen pixels
};

}  // namespace sc
