/*
 * Supplies the vector helpers, distance functions and point builders that sprites are composed
 * from. Each function works on its arguments alone, so calls need no set order. Point lists from
 * the builders feed sd_polyline as open strokes or sd_polygon as closed outlines, and polar places
 * points for both the builders and the arc caps.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>

namespace sc::art {

float length(V2 a) { return std::sqrt(dot(a, a)); }

V2 rotate(V2 a, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}

V2 polar(V2 centre, float radius, float angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

float sd_circle(V2 p, V2 c, float r) { return length(p - c) - r; }

// `half` includes the rounded corner, so r should not exceed its smaller side. With half.x 10 and
// r 4, a point 12 right of centre gives q.x = 6 and a distance of 6 - 4 = 2.
float sd_round_box(V2 p, V2 c, V2 half, float r) {
  const V2 d = p - c;
  const V2 q{std::abs(d.x) - half.x + r, std::abs(d.y) - half.y + r};
  const V2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float sd_segment(V2 p, V2 a, V2 b, float r) {
  const V2 pa = p - a;
  const V2 ba = b - a;
  // The ends must differ, or this divides zero by zero.
  const float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
  return length(pa - ba * h) - r;
}

float sd_polyline(V2 p, const std::vector<V2>& pts, float r) {
  // Fewer than two points leave this value, which counts as far outside.
  float d = 1e9f;
  for (std::size_t i = 1; i < pts.size(); ++i) d = std::min(d, sd_segment(p, pts[i - 1], pts[i], r));
  return d;
}

float sd_polygon(V2 p, const std::vector<V2>& v) {
  float d = dot(p - v[0], p - v[0]);
  float s = 1.0f;
  const std::size_t n = v.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const V2 e = v[j] - v[i];
    const V2 w = p - v[i];
    const V2 b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
    d = std::min(d, dot(b, b));
    const bool c1 = p.y >= v[i].y;
    const bool c2 = p.y < v[j].y;
    const bool c3 = e.x * w.y > e.y * w.x;
    // Each edge crossing the point's horizontal ray flips the sign, so winding direction does not
    // matter.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float sd_ellipse(V2 p, V2 c, V2 radii, float angle) {
  const V2 q = rotate(p - c, -angle);
  const V2 n{q.x / radii.x, q.y / radii.y};
  return (length(n) - 1.0f) * std::min(radii.x, radii.y);
}

float sd_arc(V2 p, V2 c, float radius, float a0, float a1, float half_width) {
  const V2 d = p - c;
  float rel = std::atan2(d.y, d.x) - a0;
  // fmod keeps the sign of its input, so adding a turn brings -5 degrees to 355.
  rel = std::fmod(std::fmod(rel, kTau) + kTau, kTau);
  if (rel <= a1 - a0) return std::abs(length(d) - radius) - half_width;
  return std::min(length(p - polar(c, radius, a0)), length(p - polar(c, radius, a1))) - half_width;
}

std::vector<V2> star_points(V2 c, float outer, float inner, int tips, float start_angle) {
  std::vector<V2> pts;
  for (int i = 0; i < tips * 2; ++i) {
    const float a = start_angle + static_cast<float>(i) * kPi / static_cast<float>(tips);
    pts.push_back(polar(c, (i % 2 == 0) ? outer : inner, a));
  }
  return pts;
}

std::vector<V2> arc_points(V2 c, float radius, float a0, float a1, int steps) {
  std::vector<V2> pts;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    pts.push_back(polar(c, radius, a0 + (a1 - a0) * t));
  }
  return pts;
}

void append_bezier(std::vector<V2>& pts, V2 a, V2 k, V2 b, int steps) {
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float u = 1.0f - t;
    pts.push_back(a * (u * u) + k * (2.0f * u * t) + b * (t * t));
  }
}

}  // namespace sc::art
