/*
 * Allow finds or creates the key's bucket, credits it through Refilled for the time since its last
 * use, then spends one token or reports the wait. Everything runs under one mutex.
 */
#include "server/rate_limiter.h"

#include <algorithm>

namespace sc::server {

RateLimiter::RateLimiter(double perMinute, double burst, std::size_t maxKeys)
    : perSecond_(perMinute / 60), burst_(std::max(1.0, burst)), maxKeys_(maxKeys) {}

double RateLimiter::Refilled(const Bucket& b, Clock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - b.updated).count();
  return std::min(burst_, b.tokens + std::max(0.0, seconds) * perSecond_);
}

void RateLimiter::DropIdle(Clock::time_point now) {
  // A full bucket equals a newly created one, so dropping it changes no key's allowance.
  std::erase_if(buckets_, [&](const auto& entry) { return Refilled(entry.second, now) >= burst_; });
}

bool RateLimiter::Allow(const std::string& key, Clock::time_point now, double& retryAfter) {
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(key);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxKeys_) DropIdle(now);
    if (buckets_.size() >= maxKeys_) {
      retryAfter = perSecond_ > 0 ? 1 / perSecond_ : 60;
      return false;
    }
    it = buckets_.emplace(key, Bucket{burst_, now}).first;
  }
  Bucket& b = it->second;
  b.tokens = Refilled(b, now);
  b.updated = std::max(b.updated, now);
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return true;
  }
  // At 6 a minute perSecond_ is 0.1, so a bucket holding 0.4 tokens waits 0.6 / 0.1 = 6 seconds.
  retryAfter = perSecond_ > 0 ? (1 - b.tokens) / perSecond_ : 60;
  return false;
}

}  // namespace sc::server
