#include "platform/physics/collision_filter.h"

#include <algorithm>
#include <functional>

namespace sc {

using physics_detail::ColliderOf;
using physics_detail::kLayers;

namespace {

// The layer matrix sits in the fixtures' Box2D filter bits (16 of them): layers 0..14 have
// a bit of their own; every other layer shares the last bit, and pairs with a side on it
// are decided by the full check. A collider switched off has no bits.
constexpr int kOwnBitLayers = 15;
constexpr std::uint16_t kSharedLayerBit = std::uint16_t{1} << kOwnBitLayers;

}  // namespace

Physics2D::CollisionFilter::CollisionFilter() { layerMasks_.fill(~std::uint32_t{0}); }

bool Physics2D::CollisionFilter::LayersCollide(int layerA, int layerB) const {
  if (layerA < 0 || layerA >= kLayers || layerB < 0 || layerB >= kLayers) return true;
  return (layerMasks_[static_cast<std::size_t>(layerA)] >> layerB) & 1u;
}

void Physics2D::CollisionFilter::SetLayersCollide(int layerA, int layerB, bool collide) {
  const auto set = [&](int a, int b) {
    std::uint32_t& mask = layerMasks_[static_cast<std::size_t>(a)];
    const std::uint32_t bit = std::uint32_t{1} << b;
    mask = collide ? mask | bit : mask & ~bit;
  };
  set(layerA, layerB);
  set(layerB, layerA);
}

Physics2D::CollisionFilter::Pair Physics2D::CollisionFilter::Key(const Collider2D& a, const Collider2D& b) {
  return std::less<>{}(&a, &b) ? Pair{&a, &b} : Pair{&b, &a};
}

bool Physics2D::CollisionFilter::SetIgnored(const Collider2D& a, const Collider2D& b, bool ignore) {
  const Pair key = Key(a, b);
  auto it = std::lower_bound(ignored_.begin(), ignored_.end(), key, std::less<>{});
  const bool present = it != ignored_.end() && *it == key;
  if (present == ignore) return false;
  if (ignore)
    ignored_.insert(it, key);
  else
    ignored_.erase(it);
  return true;
}

bool Physics2D::CollisionFilter::IsIgnored(const Collider2D& a, const Collider2D& b) const {
  return std::binary_search(ignored_.begin(), ignored_.end(), Key(a, b), std::less<>{});
}

void Physics2D::CollisionFilter::Forget(const Collider2D& c) {
  if (!ignored_.empty()) std::erase_if(ignored_, [&](const Pair& p) { return p.first == &c || p.second == &c; });
}

// They never turn down a pair the full check lets through; between own-bit layers they are
// the whole answer.
b2Filter Physics2D::CollisionFilter::FilterFor(int layer, bool enabled) const {
  b2Filter f;
  f.groupIndex = 0;
  if (!enabled) {
    f.categoryBits = f.maskBits = 0;
  } else if (layer < 0 || layer >= kOwnBitLayers) {
    f.categoryBits = kSharedLayerBit;
    f.maskBits = 0xFFFF;
  } else {
    f.categoryBits = static_cast<std::uint16_t>(1u << layer);
    const std::uint32_t meets = layerMasks_[static_cast<std::size_t>(layer)];
    f.maskBits = static_cast<std::uint16_t>((meets & 0x7FFFu) | kSharedLayerBit);
  }
  return f;
}

bool Physics2D::CollisionFilter::MayMeet(b2Fixture& f, std::uint16_t categories, std::uint32_t layers) const {
  const b2Filter& bits = f.GetFilterData();
  // Switched on and on an own-bit layer: its mask is the matrix's row for the own-bit layers.
  if (bits.categoryBits != 0 && (bits.categoryBits & kSharedLayerBit) == 0) {
    if (bits.maskBits & categories & ~kSharedLayerBit) return true;
    if ((categories & kSharedLayerBit) == 0) return false;
  }
  const int layer = ColliderOf(&f)->syncedLayer_;
  return layer < 0 || layer >= kLayers || (LayersMet(layer) & layers) != 0;
}

b2Filter Physics2D::CollisionFilter::FilterFor(const Collider2D& c) const {
  return FilterFor(c.syncedLayer_, c.syncedEnabled_);
}

// A long resting tail makes this the hottest call of a step: the fixtures' filter bits
// answer first.
bool Physics2D::CollisionFilter::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  const b2Filter& ba = fa->GetFilterData();
  const b2Filter& bb = fb->GetFilterData();
  if ((ba.maskBits & bb.categoryBits) == 0 || (ba.categoryBits & bb.maskBits) == 0) return false;
  if (((ba.categoryBits | bb.categoryBits) & kSharedLayerBit) == 0 && ignored_.empty()) return true;
  const Collider2D* a = ColliderOf(fa);
  const Collider2D* b = ColliderOf(fb);
  if (!a->syncedEnabled_ || !b->syncedEnabled_) return false;
  if (!LayersCollide(a->syncedLayer_, b->syncedLayer_)) return false;
  return ignored_.empty() || !IsIgnored(*a, *b);
}

}  // namespace sc
