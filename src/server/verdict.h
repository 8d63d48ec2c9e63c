#pragma once
// What a replay of a submitted game decides, and the interfaces the server verifies through.
//
// The game's rules keep class-wide state, so one process replays one game at a time: the
// real verifier runs each replay in a child process of its own (child_verifier.h), and a
// pool of worker threads (replay_pool.h) feeds those children. Tests plug in their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sc::server {

// Bounds of one replay: a record longer than maxFrames, or costing more CPU time, is refused.
struct ReplayLimits {
  long long maxFrames = 60LL * 60 * 30;  // half an hour at 60 frames a second
  double maxCpuSeconds = 20;
};

// The replay's outcome: accepted only when it ended in game over with the score and length
// the record claims; otherwise `reason` says why, in words fit for the player.
struct Verdict {
  bool accepted = false;
  std::string reason;
  std::int64_t score = 0;
  int length = 0;
  long long frames = 0;
};

// Replays one record at a time. Verify may be called from one thread only (each worker
// of the pool owns its verifier).
class RecordVerifier {
 public:
  virtual ~RecordVerifier() = default;
  virtual Verdict Verify(const std::string& record) = 0;
};

// Makes one verifier per worker thread.
using VerifierFactory = std::function<std::unique_ptr<RecordVerifier>()>;

// The name of a record that makes a resubmission the same game: its hash, or nothing (with
// `why`) when the text is no record at all. Cheap and safe on any input: it runs before the
// record is queued for replay.
using RecordHasher = std::function<std::optional<std::string>(const std::string& record, std::string& why)>;

}  // namespace sc::server

namespace sc::server {

// A verifier that calls a function on the worker's own thread.
class FunctionVerifier : public RecordVerifier {
 public:
  explicit FunctionVerifier(std::function<Verdict(const std::string&)> verify) : verify_(std::move(verify)) {}
  Verdict Verify(const std::string& record) override { return verify_(record); }

 private:
  std::function<Verdict(const std::string&)> verify_;
};

}  // namespace sc::server
