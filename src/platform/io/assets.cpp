/*
 * Turns asset names into checked files under one root folder and remembers each result in a map
 * per kind. Sprites and clips go through Require(), which throws when the file is absent; a sprite
 * also has its pixel size read from the PNG header. Video paths are recorded without touching the
 * disk. LoadedFiles() and Clips() report from the same maps, so they show only what has been
 * looked up so far.
 */
#include "platform/io/assets.h"

#include <array>
#include <cstdlib>
#include <fstream>

#include "platform/core/text_escape.h"

namespace sc {

std::filesystem::path ChooseAssetFolder(const std::optional<std::filesystem::path>& binaryFolder,
                                        const char* assetsVariable, const std::filesystem::path& sourceTree) {
  if (binaryFolder) {
    for (const std::filesystem::path& candidate :
         {*binaryFolder / "assets", *binaryFolder / ".." / "share" / "snake-climb" / "assets"}) {
      // The error_code overload makes a folder that cannot be examined count as no match instead
      // of throwing.
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate / "settings.json", ec)) return candidate.lexically_normal();
    }
  }
  // A variable that is set but empty counts as unset.
  if (assetsVariable && *assetsVariable) return assetsVariable;
  return sourceTree / "assets";
}

Assets::Assets(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path Assets::Require(const std::filesystem::path& relative) const {
  auto full = root_ / relative;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) throw AssetError("missing asset: " + EscapePath(full));
  return full;
}

namespace {
// Reads width and height from a PNG's header chunk without decoding the picture.
bool ReadPngSize(const std::filesystem::path& file, int& w, int& h) {
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 24> head{};
  // 24 bytes reach just past the two sizes: 8 of signature, 8 of chunk length and type, then width
  // at 16 and height at 20. A shorter file fails here.
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (head[i] != kSignature[i]) return false;
  // Big-endian: bytes 00 00 02 1C give 2 * 256 + 28 = 540. A top byte of 0x80 or more turns the
  // result negative, which the range check below rejects.
  auto be32 = [&](int at) {
    return static_cast<int>((head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]);
  };
  w = be32(16);
  h = be32(20);
  return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}
}  // namespace

// The map owns each Sprite through a pointer, so returned references stay valid as more are added.
// An entry is made only after both checks pass, so a failed name is tried afresh next time.
const Sprite& Assets::GetSprite(std::string_view name) {
  if (auto it = sprites_.find(name); it != sprites_.end()) return *it->second;
  auto sprite = std::make_unique<Sprite>();
  sprite->name = std::string(name);
  sprite->path = Require(std::filesystem::path("sprites") / (std::string(name) + ".png"));
  if (!ReadPngSize(sprite->path, sprite->width, sprite->height))
    throw AssetError("not a valid PNG: " + EscapePath(sprite->path));
  return *sprites_.emplace(std::string(name), std::move(sprite)).first->second;
}

// Checks only that the file exists; its contents are not read here.
const AudioClip& Assets::GetClip(std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return *it->second;
  auto clip = std::make_unique<AudioClip>();
  clip->name = std::string(name);
  clip->path = Require(std::filesystem::path("sounds") / (std::string(name) + ".ogg"));
  return *clips_.emplace(std::string(name), std::move(clip)).first->second;
}

std::filesystem::path Assets::VideoPath(std::string_view name) {
  if (auto it = videos_.find(name); it != videos_.end()) return it->second;
  return videos_.emplace(std::string(name), root_ / "video" / std::string(name)).first->second;
}

// Sprites come first, then clips, then videos, each group in name order.
std::vector<std::filesystem::path> Assets::LoadedFiles() const {
  std::vector<std::filesystem::path> files;
  for (const auto& [name, sprite] : sprites_) files.push_back(sprite->path.lexically_relative(root_));
  for (const auto& [name, clip] : clips_) files.push_back(clip->path.lexically_relative(root_));
  for (const auto& [name, video] : videos_) files.push_back(video.lexically_relative(root_));
  return files;
}

std::vector<const AudioClip*> Assets::Clips() const {
  std::vector<const AudioClip*> clips;
  for (const auto& [name, clip] : clips_) clips.push_back(clip.get());
  return clips;
}

std::filesystem::path Assets::FontPath() const {
  static constexpr std::array<const char*, 2> kCandidates = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  std::error_code ec;
  for (const char* c : kCandidates)
    if (std::filesystem::is_regular_file(c, ec)) return c;
  throw AssetError("missing font: /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf (install fonts-dejavu-core)");
}

}  // namespace sc
