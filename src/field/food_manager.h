#pragma once
// The food spawner's class-wide state (pending pickup flags and the pickup counter), and
// the pellet's behaviour.
#include <cstdint>

#include "platform/component.h"

namespace sc {

class FoodManager : public ComponentOf<FoodManager> {
 public:
  // A pickup of this kind has been placed and its power has not run out yet.
  static inline bool isSpawnMegnet1 = false, isSpawnShield = false, isxSpeed = false, isxScore = false;
  static inline float DspawnTimer = 0;
  static inline bool generate = false, generateMagnet = false, generateShield = false, generateSpeedPower = false,
                     generateScorePower = false;
  static inline std::int32_t PickUpCount = 1;
  static inline std::int32_t AdsAtPickUpCount = 10;
};

// A food pellet: the number of segments it gives.
class FoodBehavior : public ComponentOf<FoodBehavior> {
 public:
  std::int32_t foodAmount = 1;
};

}  // namespace sc
