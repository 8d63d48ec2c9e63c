#pragma once
// The head's climb is a move of its transform between two physics steps, not a motion of
// its body, and a fast body moves a long way within one step: a fast snake, a long frame
// or a head drifting without drag would carry the head clean past a block, and the physics,
// which only sees where the head is at each step, would never report the touch. The guard
// cuts such a way where the head first touches the block, so the next step finds the
// contact, whatever the speed or the frame time.
#include <span>
#include <vector>

#include "platform/core/math.h"

namespace sc {

class GameObject;
class World;

// An upright box in world units.
struct Box2 {
  Vec2 min, max;
};

// How far (0 to 1) along the move `delta` from `from` a circle of `radius` may go. It stops
// where it first touches a box it would otherwise pass without ending on it; a box it
// touches already it may leave sideways but not pass through. A box it ends touching is
// the physics' to report, so a move that ends on its first box is never cut.
float ClimbAllowance(Vec2 from, Vec2 delta, float radius, std::span<const Box2> boxes);

// The live blocks of a scene as the physics will meet them at its next step: the solid box
// colliders of every block that is not spent or on its way out. Kept between frames for the
// memory of its lists.
class BlockBoxes {
 public:
  std::span<const Box2> Gather(const World& world);

 private:
  std::vector<GameObject*> found_;
  std::vector<Box2> boxes_;
};

}  // namespace sc
