// make_assets: draws every sprite and synthesises every sound the game ships.
//
//   make_assets <assets-dir>   writes <assets-dir>/sprites/*.png, <assets-dir>/sounds/*.ogg and
//                              <assets-dir>/video/*.mp4
//   make_assets --list         prints each file it makes, one a line, relative to the assets
//                              folder; a file the game does not load yet is followed by a tab
//                              and the feature it waits for
//
// Everything is deterministic: noise comes from fixed-seed generators, so every run writes
// the same bytes, and the committed assets must equal a fresh run (the asset tests check).

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "canvas.h"
#include "ogg.h"
#include "sounds.h"
#include "sprites.h"
#include "video.h"

namespace {

namespace fs = std::filesystem;
using namespace sc::art;

void print_entry(std::string_view folder, std::string_view name, std::string_view extension,
                 std::string_view waitsFor) {
  std::printf("%.*s/%.*s%.*s", static_cast<int>(folder.size()), folder.data(), static_cast<int>(name.size()),
              name.data(), static_cast<int>(extension.size()), extension.data());
  if (!waitsFor.empty()) std::printf("\t%.*s", static_cast<int>(waitsFor.size()), waitsFor.data());
  std::printf("\n");
}

int list() {
  for (const SpriteRecipe& sprite : sprite_recipes()) print_entry("sprites", sprite.name, ".png", sprite.waitsFor);
  for (const SoundRecipe& sound : sound_recipes()) print_entry("sounds", sound.name, ".ogg", sound.waitsFor);
  for (const VideoRecipe& video : video_recipes()) print_entry("video", video.name, "", video.waitsFor);
  return 0;
}

int run(const fs::path& root) {
  const fs::path sprites = root / "sprites";
  const fs::path sounds = root / "sounds";
  const fs::path videos = root / "video";
  std::error_code ec;
  fs::create_directories(sprites, ec);
  if (!ec) fs::create_directories(sounds, ec);
  if (!ec) fs::create_directories(videos, ec);
  if (ec) {
    std::fprintf(stderr, "make_assets: cannot create folders under %s: %s\n", root.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  const PngSupport png;
  if (!png.ok()) {
    std::fprintf(stderr, "make_assets: PNG support unavailable: %s\n", PngSupport::error().c_str());
    return 1;
  }

  const std::vector<SpriteRecipe> sprite_list = sprite_recipes();
  const std::vector<SoundRecipe> sound_list = sound_recipes();
  int failures = 0;
  for (const SpriteRecipe& sprite : sprite_list) {
    if (!save_png(sprite.draw(), sprites / (std::string(sprite.name) + ".png"))) ++failures;
  }
  for (const SoundRecipe& sound : sound_list) {
    if (!save_ogg(sound.synth(), sound.name, sound.quality, sounds / (std::string(sound.name) + ".ogg"))) ++failures;
  }
  const std::vector<VideoRecipe> video_list = video_recipes();
  for (const VideoRecipe& video : video_list) {
    if (!save_video(video, videos / std::string(video.name))) ++failures;
  }
  if (failures > 0) {
    std::fprintf(stderr, "make_assets: %d file(s) failed\n", failures);
    return 1;
  }
  std::printf("make_assets: wrote %zu sprites, %zu sounds and %zu videos to %s\n", sprite_list.size(),
              sound_list.size(), video_list.size(), root.string().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_assets <assets-dir> | --list\n");
    return 2;
  }
  if (std::string_view(argv[1]) == "--list") return list();
  return run(argv[1]);
}
