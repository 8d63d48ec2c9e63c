#pragma once
// Keyboard and gamepad focus over the on-screen controls, so every screen can be played
// without a pointer. Any button that a click could reach can take focus: enabled,
// interactable, active, under visible canvas groups, on the screen and not hidden by
// something drawn above its centre (a panel's dim). Controls added to a scene need
// nothing more to take part.
//
// Order: reading order on the screen, rows from the top, each row from the left (two
// controls share a row when their centres are less than half the shorter one's height
// apart). Keys, as lower-case names the input reports:
//   up / down / tab     the previous / next control (wrapping)
//   left / right        the neighbour in the same row, if there is one
//   return / space      press the focused control
// When the focused control goes (a panel opened over it, its screen closed), focus moves
// to the screen's main action: the biggest control of those that were not there when
// focus last looked (else of all), the first in order among equal sizes.
// Frames with no focus key do not work out the order: with the ring hidden they do
// nothing; with it shown they check that the focused control can still take focus, and
// every 8th frame also that nothing drawn above covers it (that look walks the scene).
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/ui/ui.h"

namespace sc {

class World;

class Focus {
 public:
  // Runs in the frame's input phase, after the pointer's clicks. Returns the control that a
  // key pressed (still there until the frame's end), or null.
  const UiButton* Handle(World& world);

  // The controls that can take focus now, in focus order.
  static std::vector<UiButton*> Order(const World& world);

  UiButton* focused() const { return focused_.get(); }
  // The ring shows once a focus key has been used, and hides again on a pointer press.
  bool ringShown() const { return shown_ && focused_.get() != nullptr; }

 private:
  Ref<UiButton> focused_;
  std::vector<const UiButton*> last_;  // the last frame's order, to tell new controls
  bool shown_ = false;
};

}  // namespace sc
