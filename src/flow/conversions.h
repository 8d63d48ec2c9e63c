#pragma once
// Conversions of stored (outside) values that must never hit undefined behaviour.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace sc {

// Truncates toward zero; NaN and infinities give 0, finite values beyond the range saturate.
inline std::int64_t TruncateToInt64(float value) {
  if (!std::isfinite(value)) return 0;
  constexpr float kLimit = 9.2233720368547758e18f;  // 2^63, exactly representable
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

inline std::int32_t TruncateToInt32(float value) {
  if (!std::isfinite(value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace sc
