/*
 * Toggle is offered as a named operation; it stores the flipped preference, then Show reads it
 * back, so the label follows the store.
 */
#include "presentation/motion_switch.h"

#include <string>

#include "flow/pref_keys.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/ui/ui.h"

namespace sc {

namespace {
constexpr NamedOp kOps[] = {Op<&MotionSwitch::Toggle>("Toggle")};
}  // namespace

std::span<const NamedOp> MotionSwitch::Operations() const { return kOps; }

void MotionSwitch::Start() { Show(); }

void MotionSwitch::Toggle() {
  PrefsStore& prefs = world().prefs();
  // A stored value other than 1 counts as motion on and flips to 1.
  prefs.SetInt(keys::ReduceMotion, Get(prefs, keys::ReduceMotion) == 1 ? 0 : 1);
  Show();
}

void MotionSwitch::Show() {
  const bool reduced = Get(world().prefs(), keys::ReduceMotion) == 1;
  if (label) label->text = std::string(Label(reduced));
}

}  // namespace sc
