#pragma once
// On each snake segment, beside its contact rules: when the head takes a pellet it shows
// the pellet's "+N", and when it takes a pickup it plays a burst there. It only looks:
// what the head eats and what that does stays the rules' (HitBoxBehavior).
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace sc {

class ParticleBurst;
class PelletPop;
class World;

class EatFeel final : public ComponentOf<EatFeel> {
 public:
  Ref<PelletPop> pop;
  Ref<ParticleBurst> pickupBurst;

  void OnTriggerEnter2D(const Collision2D& collision) override;

  // Plays `burst` from `at` without a draw from the world's random numbers: the rules'
  // stream of draws goes on as if it had not played.
  static void PlayAside(World& world, ParticleBurst& burst, Vec3 at);
};

}  // namespace sc
