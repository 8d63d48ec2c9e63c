#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/text_escape.h"

namespace sc::log {
namespace {

void Put(Level level, std::string_view message) {
  const char* prefix = level == Level::Info ? "info: " : level == Level::Warning ? "warning: " : "error: ";
  // A short line of plain printable text (the lines of play) is written from the stack,
  // one write as below, without touching the heap.
  const std::string_view head = prefix;
  char plain[512];
  if (head.size() + message.size() < sizeof plain &&
      std::all_of(message.begin(), message.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) {
    std::copy(head.begin(), head.end(), plain);
    std::copy(message.begin(), message.end(), plain + head.size());
    plain[head.size() + message.size()] = '\n';
    std::fwrite(plain, 1, head.size() + message.size() + 1, stderr);
    return;
  }
  std::string line = prefix;
  line.append(EscapeText(message));
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Read once, at the first line written; a bad value is reported there.
Level Threshold() {
  static const Level threshold = [] {
    const char* env = std::getenv("SNAKE_LOG");
    if (env == nullptr || *env == '\0') return Level::Info;
    if (const auto level = ParseLevel(env)) return *level;
    Put(Level::Warning, "SNAKE_LOG=" + std::string(env) + " is not info, warning or error; writing every line");
    return Level::Info;
  }();
  return threshold;
}

}  // namespace

std::optional<Level> ParseLevel(std::string_view name) {
  if (name == "info") return Level::Info;
  if (name == "warning") return Level::Warning;
  if (name == "error") return Level::Error;
  return std::nullopt;
}

void Write(Level level, std::string_view message) {
  if (level < Threshold()) return;
  Put(level, message);
}

}  // namespace sc::log
