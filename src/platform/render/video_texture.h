#pragma once
// A picture the video player writes and a raw image shows: RGBA bytes, rows top to
// bottom, no padding. `serial` changes with every new picture, so a renderer uploads a
// picture only once.
#include <cstdint>
#include <vector>

namespace sc {

struct VideoTexture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // at least width * height * 4 bytes once a picture is in
  std::uint64_t serial = 0;          // 0 until the first picture
  int pitch() const { return width * 4; }
};

}  // namespace sc
