#include "server/fake_verifier.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "server/submission_checks.h"

namespace sc::server {

Verdict FakeVerify(const std::string& record, const ReplayLimits& limits) {
  std::istringstream words(record);
  std::string word;
  if (!(words >> word) || word != "fake-record") return {.reason = "not a record"};
  Verdict v;
  v.accepted = true;
  while (words >> word) {
    // The child's failures, for the tests of its supervision: a hang and a crash.
    if (word == "hang")
      for (;;) ::pause();
    if (word == "crash") std::abort();
    const std::size_t eq = word.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    try {
      if (key == "score") v.score = std::stoll(value);
      if (key == "length") v.length = std::stoi(value);
      if (key == "frames") v.frames = std::stoll(value);
    } catch (const std::exception&) {
      return {.reason = "a bad number"};
    }
    if (key == "refuse") return {.reason = "refused: " + value};
  }
  if (v.frames > limits.maxFrames) return {.reason = "the record is longer than the frame limit"};
  return v;
}

std::optional<std::string> FakeRecordHash(const std::string& record, std::string& why) {
  if (!record.starts_with("fake-record")) {
    why = "not a record";
    return std::nullopt;
  }
  return Sha256Hex(record);
}

}  // namespace sc::server
