#pragma once
// Diagnostics at three levels, one line each, to stderr. Log lines carry no behaviour.
//
// SNAKE_LOG=info|warning|error sets the lowest level written (default info: everything);
// any other value is named in one warning and everything is written. Every line is
// escaped (platform/text_escape.h), so a message never spans lines.
#include <optional>
#include <string_view>

namespace sc::log {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view message);
inline void Info(std::string_view m) { Write(Level::Info, m); }
inline void Warning(std::string_view m) { Write(Level::Warning, m); }
inline void Error(std::string_view m) { Write(Level::Error, m); }

// The level a SNAKE_LOG value names: "info", "warning" or "error"; nothing for others.
std::optional<Level> ParseLevel(std::string_view name);

}  // namespace sc::log
