/*
 * Turns a window placement into one line of JSON and back. Loading takes a file whole or not at
 * all: the first failed check logs a warning and gives nullopt, so a half-filled placement never
 * gets out. Saving replaces the whole file and reports failure through its result.
 */
#include "platform/io/window_memory.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/text_escape.h"
#include "platform/io/atomic_file.h"
#include "platform/io/file_checks.h"

namespace sc {

namespace fs = std::filesystem;

fs::path WindowMemoryPath(const fs::path& prefsFile) { return prefsFile.parent_path() / "window.json"; }

std::optional<WindowPlacement> LoadWindowPlacement(const fs::path& file) {
  std::error_code ec;
  // A failed lookup also counts as absent here, so it too returns without a warning.
  if (!fs::exists(file, ec)) return std::nullopt;
  const FileText read = ReadRegularFile(file, 64 * 1024);
  const auto ignore = [&](const std::string& why) {
    log::Warning("window placement " + QuotePath(file) + " ignored: " + why);
    return std::nullopt;
  };
  if (!read.error.empty()) return ignore(read.error);
  // With exceptions off, bad text parses to a discarded value, which the object check below
  // refuses.
  const nlohmann::json j = nlohmann::json::parse(read.text, nullptr, false);
  if (!j.is_object()) return ignore("not a JSON object");
  WindowPlacement p;
  const auto number = [&](const char* key, int lo, int hi, int& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    // Range is checked in 64 bits before narrowing: 4294967297 is refused, though cast to int it
    // would pass as 1.
    const auto v = it->get<long long>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
  };
  if (!number("x", -65536, 65536, p.x) || !number("y", -65536, 65536, p.y) || !number("width", 1, 16384, p.width) ||
      !number("height", 1, 16384, p.height))
    return ignore("x, y, width and height must be whole numbers in range");
  const auto full = j.find("fullscreen");
  if (full == j.end() || !full->is_boolean()) return ignore("fullscreen must be true or false");
  p.fullscreen = full->get<bool>();
  return p;
}

bool SaveWindowPlacement(const fs::path& file, const WindowPlacement& p) {
  const nlohmann::json j = {
      {"x", p.x}, {"y", p.y}, {"width", p.width}, {"height", p.height}, {"fullscreen", p.fullscreen}};
  // Temp files lie beside a link's target, so the link is followed first.
  RemoveStaleTemps(FollowLinks(file));
  if (const std::string error = WriteFileAtomically(file, j.dump() + "\n", {.makeFolder = true}); !error.empty()) {
    log::Warning("window placement not saved: " + QuotePath(file) + ": " + error);
    return false;
  }
  return true;
}

}  // namespace sc
