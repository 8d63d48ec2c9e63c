#pragma once
// Sends each game's record to a world leaderboard in the background, never on the frame
// thread: POST {server}/v1/games with {"install", "name", "record"}.
//
// - 200 or 201: the server has the record (accepted, or already known by its hash): sent.
// - Another 4xx (but 408 and 429): the server refused it: kept as refused with its answer,
//   never sent again.
// - No answer, 408, 429 or 5xx (503 when busy): tried again later, after the server's
//   Retry-After when it gives one, else after a backoff that doubles from firstBackoff up
//   to maxBackoff. A new run tries again at its start, whatever the wait.
// Every record stays in the database (services/record_outbox.h) until it is answered, so a
// kill at any moment loses none; one answered but not yet marked is sent again, which the
// server takes as the same record.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "services/http_client.h"
#include "services/record_outbox.h"

namespace sc {

class RecordUploader {
 public:
  struct Options {
    std::string install;  // this installation's id
    std::string name;     // the player's name
    std::chrono::seconds firstBackoff{5};
    std::chrono::seconds maxBackoff{3600};
    bool thread = true;  // false: nothing runs until SendDue is called (tests)
    // Seconds since 1970 (the system clock unless a test sets it).
    std::function<std::int64_t()> now;
  };

  RecordUploader(std::filesystem::path databaseFile, std::unique_ptr<HttpClient> http, Options options);
  ~RecordUploader();  // stops the thread after the send in progress, if any
  RecordUploader(const RecordUploader&) = delete;
  RecordUploader& operator=(const RecordUploader&) = delete;

  // Something new may wait: look now. Safe from any thread, never blocks.
  void Wake();
  // Sends every record due now, one at a time, until the server does not answer; the
  // number it answered. `all`: every waiting record is due (a run's first pass: the
  // network or the server may be back since the last run).
  int SendDue(bool all = false);

  // The JSON body of one record's submission.
  static std::string Body(const std::string& install, const std::string& name, const std::string& record);

 private:
  // Sends one record and marks what came of it; false when it got no answer.
  bool Send(const RecordOutbox::Item& item);
  void Loop(std::stop_token stop);

  RecordOutbox outbox_;
  std::unique_ptr<HttpClient> http_;
  Options options_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  bool woken_ = false;
  std::jthread thread_;  // last: stopped and joined first
};

}  // namespace sc
