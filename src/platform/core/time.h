#pragma once
// The game clock. Headless runs feed a fixed frame time, so a run is repeatable.
#include <cstdint>

namespace sc {

struct Time {
  float deltaTime = 0;          // scaled elapsed time of this frame, clamped to maximumDeltaTime
  float unscaledDeltaTime = 0;  // the same before the time scale
  float smoothDeltaTime = 0;    // running smoothed deltaTime
  float fixedDeltaTime = 1.0f / 60.0f;
  float maximumDeltaTime = 0.1f;
  float timeScale = 1;
  double time = 0;  // scaled game time since the start, seconds
  double realtimeSinceStartup = 0;
  std::int64_t frameCount = 0;
};

}  // namespace sc
