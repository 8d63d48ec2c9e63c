#pragma once
// Assets loaded by name from the assets folder: sprites (sprites/<name>.png), sound clips
// (sounds/<name>.ogg), the video (video/<name>) and the UI font. Lookups of a missing
// asset throw AssetError naming the file, so a broken install stops at start-up with one
// clear line instead of drawing nothing.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

struct AssetError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Sprite {
  std::string name;
  std::filesystem::path path;
  int width = 0, height = 0;  // pixels
  float pixelsPerUnit = 128;  // world size = pixels / pixelsPerUnit
};

struct AudioClip {
  std::string name;
  std::filesystem::path path;
};

class Assets {
 public:
  explicit Assets(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  const Sprite& GetSprite(std::string_view name);
  const AudioClip& GetClip(std::string_view name);
  std::filesystem::path Require(const std::filesystem::path& relative) const;  // throws when missing
  // Where the video `name` is (video/<name>). Not required: a missing or broken video is
  // the player's to report, and the game goes on without it.
  std::filesystem::path VideoPath(std::string_view name);
  // The UI font: DejaVu Sans from the system's fonts.
  std::filesystem::path FontPath() const;
  // Every sprite, clip and video file looked up so far, relative to the root ("sprites/bar.png"),
  // so a check can tell which shipped files a built scene uses.
  std::vector<std::filesystem::path> LoadedFiles() const;
  // Every clip looked up so far.
  std::vector<const AudioClip*> Clips() const;

 private:
  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites_;
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
  std::map<std::string, std::filesystem::path, std::less<>> videos_;
};

// Where the assets folder is, first found wins:
//   1. beside the binary: <binary folder>/assets, or <binary folder>/../share/snake-climb/assets
//      as installed (a candidate counts when it holds settings.json)
//   2. the SNAKE_ASSETS folder, when set (taken as it is: a wrong one reports its missing files)
//   3. the source tree's assets folder
// ChooseAssetFolder decides from given inputs; the backend finds the binary's folder
// (FindAssetFolder in backend/sdl/asset_folder.h).
std::filesystem::path ChooseAssetFolder(const std::optional<std::filesystem::path>& binaryFolder,
                                        const char* assetsVariable, const std::filesystem::path& sourceTree);

}  // namespace sc
