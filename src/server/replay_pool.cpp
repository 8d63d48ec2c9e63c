/*
 * Runs record checks on worker threads and hands each result back through a promise. Submit queues
 * a job and returns its future; Work takes jobs in order of arrival and fulfils them. The mutex
 * guards the queue and the stopping flag, and the destructor empties the queue before joining.
 */
#include "server/replay_pool.h"

#include <stdexcept>

namespace sc::server {

ReplayPool::ReplayPool(int workers, std::size_t capacity, const VerifierFactory& factory) : capacity_(capacity) {
  if (workers < 1) throw std::invalid_argument("a replay pool needs at least one worker");
  for (int i = 0; i < workers; ++i) verifiers_.push_back(factory());
  // Threads start only after every verifier exists, so a throwing factory leaves none to join.
  for (auto& verifier : verifiers_) threads_.emplace_back([this, v = verifier.get()] { Work(*v); });
}

ReplayPool::~ReplayPool() {
  std::deque<Job> left;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    left.swap(jobs_);
  }
  // The waiting ones are answered first: their requests need not wait for the running.
  for (Job& job : left) job.verdict.set_value({.reason = "the server is shutting down"});
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::optional<std::future<Verdict>> ReplayPool::Submit(std::string record) {
  Job job{std::move(record), {}};
  // The future must be taken before the job moves into the queue, where a worker may claim it.
  std::future<Verdict> verdict = job.verdict.get_future();
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || jobs_.size() >= capacity_) return std::nullopt;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return verdict;
}

std::size_t ReplayPool::queued() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

void ReplayPool::Work(RecordVerifier& verifier) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, nothing left
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The lock is released by now, so replays run in parallel.
    try {
      job.verdict.set_value(verifier.Verify(job.record));
    } catch (const std::exception& e) {
      job.verdict.set_value({.reason = std::string("the replay failed: ") + e.what()});
    }
  }
}

}  // namespace sc::server
