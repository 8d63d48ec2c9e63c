#pragma once
// The snake's length label rides kLift above the head, but never onto a block's number: the
// head sinks into the block it grinds by as much as one frame's climb (more on a long frame
// or a fast snake), so a label placed from the head alone would cover the number on a slow
// machine. Capped below every live number it would reach, it stands where it does whatever
// the frame time.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "snake/snake_movement.h"

namespace sc {

class TextMesh;

class LengthLabel final : public ComponentOf<LengthLabel> {
 public:
  static constexpr float kLift = SnakeMovement::kLabelLift;  // with no number in the way
  static constexpr float kGap = 0.04f;                       // kept between the label's pill and a number's digits

  // An upright extent of drawn text in world units.
  struct Extent {
    float left, right, bottom, top;
  };
  // Where a text's glyphs (or, with its backing, its pill) are drawn. Digits stand about 0.7
  // of a line high and at most 0.6 of one wide; the backing hugs 0.75 of the line.
  static Extent DrawnExtent(const TextMesh& text, Vec2 at);

  // The label's height for a head at `head`: kLift above it, lowered so its pill keeps kGap
  // below each of `numbers` (block digits) it would reach from the side. Only numbers above
  // the head's centre lower it.
  static float Height(Vec2 head, const Extent& labelAtHead, const std::vector<Extent>& numbers);

  void LateUpdate() override;

 private:
  std::vector<GameObject*> found_;
  std::vector<Extent> numbers_;
};

}  // namespace sc
