#pragma once
// What the physics parts share about Box2D: how an engine part is found from a Box2D one,
// the units, and the guards values pass before they reach Box2D.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/core/math.h"

namespace sc {

class Collider2D;
class RigidBody2D;

namespace physics_detail {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
constexpr int kLayers = 32;

inline float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
inline bool Finite(Vec3 p, float r) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(r); }
inline bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A fixture's user data is its Collider2D.
inline Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
// A body's user data is its RigidBody2D, with the lowest bit set while the body sleeps and
// its resting place has been copied, and the next one while it may be parked: the copy back
// after a step passes a resting body by from Box2D's own list, without reaching the
// component (most bodies of a field rest).
constexpr std::uintptr_t kRestCopied = 1, kParkable = 2;
inline RigidBody2D* BodyOf(b2Body& b) {
  return reinterpret_cast<RigidBody2D*>(b.GetUserData().pointer & ~(kRestCopied | kParkable));
}

}  // namespace physics_detail
}  // namespace sc
