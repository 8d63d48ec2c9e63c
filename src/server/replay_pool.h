#pragma once
// A fixed number of worker threads that replay submitted records, fed from a bounded queue:
// a submission that finds the queue full is refused at once (the server answers 503), so a
// burst costs memory for at most `capacity` records and never an unbounded backlog.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/verdict.h"

namespace sc::server {

class ReplayPool {
 public:
  // Each worker makes its verifier from `factory` before the constructor returns, so a
  // verifier that cannot start fails here (the factory's exception is passed on).
  ReplayPool(int workers, std::size_t capacity, const VerifierFactory& factory);
  // Waits for the replays under way; queued ones are answered as refused.
  ~ReplayPool();
  ReplayPool(const ReplayPool&) = delete;
  ReplayPool& operator=(const ReplayPool&) = delete;

  // The verdict to come, or nothing when the queue is full.
  std::optional<std::future<Verdict>> Submit(std::string record);

  std::size_t queued() const;
  int workers() const { return static_cast<int>(threads_.size()); }

 private:
  struct Job {
    std::string record;
    std::promise<Verdict> verdict;
  };
  void Work(RecordVerifier& verifier);

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<RecordVerifier>> verifiers_;
  std::vector<std::thread> threads_;
};

}  // namespace sc::server
