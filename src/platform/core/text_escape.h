#pragma once
// Text from the user, from files or from the OS made safe for a one-line message.
//
// One rule for every message: control bytes (below 0x20, and 0x7f) become \xNN, and so
// does every byte from 0x80 up unless the whole text is valid UTF-8, in which case its
// characters are kept. A message built from escaped parts can never be split over
// lines or send raw bytes to a terminal.
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace sc {

inline constexpr std::size_t kShowAll = std::numeric_limits<std::size_t>::max();

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF (the same rule
// the JSON reader applies).
bool IsValidUtf8(std::string_view text);

// The text escaped. With a limit, at most `maxShown` bytes of it are shown (never half a
// character), followed by "..." when something was cut.
std::string EscapeText(std::string_view text, std::size_t maxShown = kShowAll);
std::string EscapePath(const std::filesystem::path& path);

// The same in single quotes: 'text'.
std::string QuoteText(std::string_view text, std::size_t maxShown = kShowAll);
std::string QuotePath(const std::filesystem::path& path);

}  // namespace sc
