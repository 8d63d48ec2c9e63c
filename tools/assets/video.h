#pragma once
// The splash video: frames drawn with the canvas and shading code (the logo arrives while a
// snake climbs in over the field), encoded as MPEG-4 part 2 in an MP4 file with fixed
// settings, one thread and FFmpeg's bit-exact flags, so every run writes the same bytes.
#include <filesystem>
#include <string_view>
#include <vector>

#include "canvas.h"

namespace sc::art {

struct VideoRecipe {
  std::string_view name;      // file name with its ending ("splash.mp4")
  std::string_view waitsFor;  // a feature of waiting.h, or empty when the game loads it today
  int width, height, fps, frames;
};

std::vector<VideoRecipe> video_recipes();

// Draws frame `index` of the splash as a width x height canvas.
Canvas splash_frame(const VideoRecipe& recipe, int index);

// Encodes every frame of `recipe`; on failure prints one line naming the file.
bool save_video(const VideoRecipe& recipe, const std::filesystem::path& path);

}  // namespace sc::art
