#include "snake/climb_guard.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "field/auto_destroy.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace sc {

namespace {

constexpr float kNever = 2;  // past the end of any move
// Box2D counts two shapes as touching from this far apart (the skin around its polygons).
constexpr float kContactSkin = 0.01f;

// The distance from `p` to the box, 0 inside it.
float DistanceTo(const Box2& box, Vec2 p) {
  const float dx = std::max({box.min.x - p.x, 0.0f, p.x - box.max.x});
  const float dy = std::max({box.min.y - p.y, 0.0f, p.y - box.max.y});
  return std::sqrt(dx * dx + dy * dy);
}

// The first t in [0, 1] at which from + delta * t lies in [lo, hi] on both axes.
float EnterRect(Vec2 from, Vec2 delta, Vec2 lo, Vec2 hi) {
  float enter = 0, leave = 1;
  const float p[2] = {from.x, from.y}, d[2] = {delta.x, delta.y}, a[2] = {lo.x, lo.y}, b[2] = {hi.x, hi.y};
  for (int i = 0; i < 2; ++i) {
    if (d[i] == 0) {
      if (p[i] < a[i] || p[i] > b[i]) return kNever;
      continue;
    }
    float t1 = (a[i] - p[i]) / d[i], t2 = (b[i] - p[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    enter = std::max(enter, t1);
    leave = std::min(leave, t2);
    if (enter > leave) return kNever;
  }
  return enter;
}

// The first t in [0, 1] at which from + delta * t lies within `radius` of `centre`.
float EnterCircle(Vec2 from, Vec2 delta, Vec2 centre, float radius) {
  const Vec2 f = from - centre;
  const float c = f.x * f.x + f.y * f.y - radius * radius;
  if (c <= 0) return 0;
  const float a = delta.x * delta.x + delta.y * delta.y;
  const float b = f.x * delta.x + f.y * delta.y;
  if (a == 0 || b >= 0) return kNever;  // standing still, or moving away
  const float disc = b * b - a * c;
  if (disc < 0) return kNever;
  const float t = (-b - std::sqrt(disc)) / a;
  return t <= 1 ? t : kNever;
}

// The first t at which the move comes within `reach` of the box: the box grown by `reach`
// is two crossed rectangles and four corner circles.
float EnterReach(Vec2 from, Vec2 delta, const Box2& box, float reach) {
  float t = std::min(EnterRect(from, delta, {box.min.x - reach, box.min.y}, {box.max.x + reach, box.max.y}),
                     EnterRect(from, delta, {box.min.x, box.min.y - reach}, {box.max.x, box.max.y + reach}));
  for (const Vec2 corner : {box.min, box.max, Vec2{box.min.x, box.max.y}, Vec2{box.max.x, box.min.y}})
    t = std::min(t, EnterCircle(from, delta, corner, reach));
  return t;
}

}  // namespace

float ClimbAllowance(Vec2 from, Vec2 delta, float radius, std::span<const Box2> boxes) {
  const Vec2 to = from + delta;
  const float touch = radius + kContactSkin;
  float allowed = 1;
  for (const Box2& box : boxes) {
    // Ends on it: the step reports the contact. Only a true overlap counts here: a head
    // left within the skin beyond a box would be past it.
    if (DistanceTo(box, to) <= radius) continue;
    if (DistanceTo(box, from) <= touch) {
      // Touching already: sliding off is fine, going through it is not.
      if (EnterRect(from, delta, box.min, box.max) <= 1) allowed = 0;
      continue;
    }
    allowed = std::min(allowed, EnterReach(from, delta, box, radius));
  }
  return allowed;
}

std::span<const Box2> BlockBoxes::Gather(const World& world) {
  boxes_.clear();
  world.FindAllWithTag("SimpleBox", found_);
  for (const GameObject* block : found_) {
    if (block->destroyPending()) continue;  // gone before the next step
    // A spent block lets the snake through; one not started yet draws its life first.
    if (const auto* rules = block->GetComponent<AutoDestroy>(); rules && rules->started() && rules->life <= 0) continue;
    const Vec3 at = block->position(), scale = block->lossyScale();
    for (const auto& part : block->components()) {
      const auto* c = ComponentCast<Collider2D>(part.get());
      if (!c || !c->enabled || c->isTrigger || c->shape != Collider2D::Shape::Box) continue;
      const Vec2 size = c->size, offset = c->offset;
      const Vec2 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f};
      const Vec2 centre{at.x + offset.x * scale.x, at.y + offset.y * scale.y};
      boxes_.push_back({centre - half, centre + half});
    }
  }
  return boxes_;
}

}  // namespace sc
