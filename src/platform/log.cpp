/*
 * Joins prefix, message and newline into one string first, so each line goes out in a single
 * fwrite.
 */
#include "platform/log.h"

#include <cstdio>
#include <string>

namespace sc::log {

void Write(Level level, std::string_view message) {
  const char* prefix = level == Level::Info ? "info: " : level == Level::Warning ? "warning: " : "error: ";
  std::string line = prefix;
  line.append(message);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace sc::log
