/*
 * Plain float aggregates for points and colours, passed by value, with component-wise arithmetic
 * and no hidden state.
 */
#pragma once
// Small value types shared by the engine layer and the game.
#include <cmath>
#include <cstdint>

namespace sc {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  // Compares exactly, with no tolerance: a scale of 1.0001 is not a unit scale to GameObject, and
  // a NaN component makes a value unequal even to itself.
  friend bool operator==(Vec3, Vec3) = default;
  Vec2 xy() const { return {x, y}; }
};

// Skips the square root, which is enough for comparing lengths.
inline float SqrMagnitude(Vec3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float Distance(Vec3 a, Vec3 b) { return std::sqrt(SqrMagnitude(a - b)); }

// Colour as four floats in 0..1 (straight alpha).
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  // Divides without clamping: 255 gives 1, 51 gives 0.2, and 510 would give 2.
  static constexpr Color FromBytes(int r8, int g8, int b8, int a8 = 255) {
    return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
  }
  friend bool operator==(Color, Color) = default;
};

}  // namespace sc
