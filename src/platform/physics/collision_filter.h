#pragma once
// Which colliders may meet: the layer matrix and the pairs the game ignores. The matrix is
// also kept in each fixture's Box2D filter bits (FilterFor), so Box2D's pair filter turns
// most pairs down from the fixtures alone, without reaching the colliders.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/physics/box2d_bridge.h"
#include "platform/physics/physics.h"

namespace sc {

class Physics2D::CollisionFilter final : public b2ContactFilter {
 public:
  CollisionFilter();

  // Layers outside 0..31 always meet.
  bool LayersCollide(int layerA, int layerB) const;
  // Both layers within 0..31.
  void SetLayersCollide(int layerA, int layerB, bool collide);
  // The layers that colliders on `layer` (0..31) meet, a bit each.
  std::uint32_t LayersMet(int layer) const { return layerMasks_[static_cast<std::size_t>(layer)]; }

  // Whether the pair's state changed.
  bool SetIgnored(const Collider2D& a, const Collider2D& b, bool ignore);
  bool IsIgnored(const Collider2D& a, const Collider2D& b) const;
  // Pairs naming a collider that goes, go with it.
  void Forget(const Collider2D& c);

  // Whether fixture `f` may meet a collider on one of `layers` (a bit per layer 0..31, all
  // bits for a layer outside them), whose filter categories (FilterFor(layer, true)) are
  // `categories`: the fixture's filter bits answer where they can, without its collider.
  bool MayMeet(b2Fixture& f, std::uint16_t categories, std::uint32_t layers) const;

  // The filter bits of a fixture on `layer`, or of the collider's fixture as last synced.
  b2Filter FilterFor(int layer, bool enabled) const;
  b2Filter FilterFor(const Collider2D& c) const;

  // Box2D asks this for every new pair of overlapping bounds.
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;

 private:
  using Pair = std::pair<const Collider2D*, const Collider2D*>;
  static Pair Key(const Collider2D& a, const Collider2D& b);

  std::vector<Pair> ignored_;  // sorted pairs (lower first)
  std::array<std::uint32_t, physics_detail::kLayers> layerMasks_{};
};

}  // namespace sc
