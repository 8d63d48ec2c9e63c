#pragma once
// Diagnostics at three levels, one line each, to stderr. Log lines carry no behaviour.
#include <string_view>

namespace sc::log {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view message);
inline void Info(std::string_view m) { Write(Level::Info, m); }
inline void Warning(std::string_view m) { Write(Level::Warning, m); }
inline void Error(std::string_view m) { Write(Level::Error, m); }

}  // namespace sc::log
