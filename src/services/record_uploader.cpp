#include "services/record_uploader.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/text_escape.h"

namespace sc {

namespace {

std::int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// What a refusal says, for the log: the server's reason when its answer is ours.
std::string ReasonOf(const HttpResponse& r) {
  try {
    const nlohmann::json answer = nlohmann::json::parse(r.body);
    if (answer.is_object() && answer.contains("reason") && answer["reason"].is_string())
      return answer["reason"].get<std::string>();
  } catch (const nlohmann::json::exception&) {
  }
  return "HTTP " + std::to_string(r.status);
}

}  // namespace

RecordUploader::RecordUploader(std::filesystem::path databaseFile, std::unique_ptr<HttpClient> http, Options options)
    : outbox_(std::move(databaseFile)), http_(std::move(http)), options_(std::move(options)) {
  if (!options_.now) options_.now = SystemNow;
  if (options_.thread) thread_ = std::jthread([this](std::stop_token stop) { Loop(std::move(stop)); });
}

RecordUploader::~RecordUploader() {
  if (thread_.joinable()) {
    thread_.request_stop();
    wake_.notify_all();
  }
}

void RecordUploader::Wake() {
  {
    const std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

std::string RecordUploader::Body(const std::string& install, const std::string& name, const std::string& record) {
  return nlohmann::json{{"install", install}, {"name", name}, {"record", record}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool RecordUploader::Send(const RecordOutbox::Item& item) {
  const HttpResponse r = http_->PostJson("/v1/games", Body(options_.install, options_.name, item.record));
  const int s = r.status;
  // A mark that cannot be written ends the pass: the record is sent again later.
  if (s == 200 || s == 201) return outbox_.MarkAnswered(item.game, true, r.body);
  if (s >= 400 && s < 500 && s != 408 && s != 429) {
    log::Warning("world leaderboard: record " + item.hash.substr(0, 12) + " refused: " + EscapeText(ReasonOf(r), 200));
    return outbox_.MarkAnswered(item.game, false, r.body);
  }
  // No answer yet: later, as the server asks or after the backoff.
  const int tries = item.tries + 1;
  std::int64_t wait = options_.firstBackoff.count() << std::min(tries - 1, 20);
  wait = std::min<std::int64_t>(wait, options_.maxBackoff.count());
  if (r.retryAfter) wait = std::clamp<std::int64_t>(*r.retryAfter, 1, 24 * 3600);
  if (tries == 1 || s != 0)
    log::Info("world leaderboard: " +
              (s == 0 ? "not reached (" + EscapeText(r.error, 100) + ")" : "HTTP " + std::to_string(s)) +
              "; the record waits " + std::to_string(wait) + " s");
  outbox_.Postpone(item.game, tries, options_.now() + wait);
  return false;
}

int RecordUploader::SendDue(bool all) {
  int answered = 0;
  // A record that got no answer ends the pass, so none is sent twice in one pass.
  for (int guard = 0; guard < 10000; ++guard) {
    const std::optional<RecordOutbox::Item> item =
        outbox_.NextDue(all ? std::numeric_limits<std::int64_t>::max() : options_.now());
    if (!item) break;
    if (!Send(*item)) break;  // the server is not answering: the rest wait too
    ++answered;
  }
  return answered;
}

// The first pass runs even when the stop comes at once: a short run still sends what
// earlier runs left waiting.
void RecordUploader::Loop(std::stop_token stop) {
  for (bool first = true;; first = false) {
    SendDue(first);
    if (stop.stop_requested()) break;
    // Sleep until the next record falls due (looked at again at least once a minute, as
    // another copy of the game may add records), or until woken.
    std::int64_t wait = 60;
    if (const std::optional<std::int64_t> next = outbox_.NextTryAt())
      wait = std::clamp<std::int64_t>(*next - options_.now(), 1, 60);
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, std::chrono::seconds(wait), [this] { return woken_; });
    woken_ = false;
  }
}

}  // namespace sc
