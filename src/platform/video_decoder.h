#pragma once
// Reads a video file with FFmpeg and hands out its pictures one by one as RGBA.
//
// The file comes from outside, so every step is bounded: only regular local files (up to
// 256 MiB) in the MP4 or Matroska/WebM containers with an MPEG-4 part 2, H.264, VP8 or VP9
// stream are opened (no other protocol or demuxer can be reached from the file), pictures
// are at most kMaxSide pixels a side, one Decode() reads at most kMaxPacketsPerStep packets
// and stops after kStepTime even inside a blocking read, and damaged packets are skipped.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/video_texture.h"

namespace sc {

class VideoDecoder {
 public:
  static constexpr int kMaxSide = 4096;
  static constexpr int kMaxPacketsPerStep = 64;
  static constexpr std::chrono::milliseconds kStepTime{500};

  enum class Step {
    Picture,  // the next picture was decoded (and converted, when asked)
    Busy,     // the step's budget ran out first: call again in a later frame
    End,      // no picture is left
    Failed,   // the stream cannot be decoded further; see error()
  };

  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Opens the file and its video stream; false, with error(), when it cannot be played.
  bool Open(const std::filesystem::path& file);
  // Decodes the next picture; converts it into `out` (resized to the video's size) when
  // `out` is not null, so skipped pictures cost no conversion.
  Step Decode(VideoTexture* out);
  // Back to the first picture (looping); false, with error(), when the file cannot seek.
  bool Rewind();

  bool isOpen() const;
  int width() const;
  int height() const;
  double frameRate() const;  // pictures per second, 1 to 120 (30 when the file does not say)
  const std::string& error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sc
