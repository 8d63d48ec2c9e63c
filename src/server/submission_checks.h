#pragma once
// Checks of what a submission carries besides its record, and the hash that stands for an
// install id wherever one would otherwise be kept or logged.
#include <string>
#include <string_view>

#include "platform/core/sha256.h"

namespace sc::server {

inline constexpr std::size_t kMaxNameChars = 16;

// Empty when `name` may be shown on the list, else why not: it must be UTF-8, 1 to 16
// characters, with no control characters (C0, DEL, C1), no invisible ones (format
// characters such as zero-width spaces, bidirectional controls, soft hyphens, tags, fillers,
// a variation selector with no character before it), no line or paragraph separators, and
// no space at either end.
std::string NameProblem(std::string_view name);

// Empty when `id` is a plausible install id: 8 to 64 characters of [A-Za-z0-9_-].
std::string InstallIdProblem(std::string_view id);

// What the store keeps for an install id (its SHA-256), and what the log shows of it (the
// first 12 hex digits of that).
inline std::string InstallHash(std::string_view id) { return Sha256Hex(id); }
inline std::string InstallTag(std::string_view id) { return InstallHash(id).substr(0, 12); }

}  // namespace sc::server
