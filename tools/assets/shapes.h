#pragma once
// Geometry and signed distance functions for the asset tool, in pixel units with y growing
// downwards. Distances are negative inside a shape; the canvas turns them into coverage.
#include <numbers>
#include <vector>

namespace sc::art {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTau = 2.0f * kPi;

struct V2 {
  float x = 0.0f;
  float y = 0.0f;
};

inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float length(V2 a);
V2 rotate(V2 a, float angle);
V2 polar(V2 centre, float radius, float angle);
inline float deg(float degrees) { return degrees * kPi / 180.0f; }

float sd_circle(V2 p, V2 c, float r);
float sd_round_box(V2 p, V2 c, V2 half, float r);
// Capsule around the segment a-b.
float sd_segment(V2 p, V2 a, V2 b, float r);
// Thick stroke along an open polyline.
float sd_polyline(V2 p, const std::vector<V2>& pts, float r);
// Exact distance to a closed simple polygon (negative inside).
float sd_polygon(V2 p, const std::vector<V2>& v);
// Approximate distance to a rotated ellipse; good enough for a smooth edge.
float sd_ellipse(V2 p, V2 c, V2 radii, float angle);
// Stroke along a circular arc from angle a0 to a1 (radians, a0 < a1) with round caps.
float sd_arc(V2 p, V2 c, float radius, float a0, float a1, float half_width);

std::vector<V2> star_points(V2 c, float outer, float inner, int tips, float start_angle);
std::vector<V2> arc_points(V2 c, float radius, float a0, float a1, int steps);
// Quadratic Bezier from a to b with control point k, excluding the start point.
void append_bezier(std::vector<V2>& pts, V2 a, V2 k, V2 b, int steps);

}  // namespace sc::art
