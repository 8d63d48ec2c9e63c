#pragma once
// Token buckets by key (an install id's hash, an address): each key may spend `burst`
// requests at once and gets `perMinute` back a minute. Memory is bounded: past `maxKeys`
// keys, the buckets that have filled up again (idle keys) are dropped, and if none has,
// the request is refused rather than the table grown.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sc::server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimiter(double perMinute, double burst, std::size_t maxKeys = 100000);

  // True when `key` may make a request at `now` (and it is counted); otherwise the
  // seconds until it may, in `retryAfter`.
  bool Allow(const std::string& key, Clock::time_point now, double& retryAfter);

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };
  double Refilled(const Bucket& b, Clock::time_point now) const;
  void DropIdle(Clock::time_point now);

  const double perSecond_, burst_;
  const std::size_t maxKeys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace sc::server
