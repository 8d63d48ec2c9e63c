#pragma once
// The window's place between runs: its position, its size when not fullscreen, and
// whether it was fullscreen. A small JSON file of its own ("window.json" beside the
// preferences file), so the game's stored keys are never touched:
//
//   {"x": 100, "y": 80, "width": 540, "height": 960, "fullscreen": false}
//
// A missing file gives nothing to restore; a broken one is ignored with a warning (and
// replaced at the next save). Sizes are 1 to 16384, positions within +-65536.
#include <filesystem>
#include <optional>

namespace sc {

struct WindowPlacement {
  int x = 0, y = 0, width = 540, height = 960;
  bool fullscreen = false;
};

std::filesystem::path WindowMemoryPath(const std::filesystem::path& prefsFile);
std::optional<WindowPlacement> LoadWindowPlacement(const std::filesystem::path& file);
// Writes beside the file and renames over it; false (logged) when that fails.
bool SaveWindowPlacement(const std::filesystem::path& file, const WindowPlacement& placement);

}  // namespace sc
