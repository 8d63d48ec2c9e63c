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

#include "platform/media/video_decoder.h"

namespace sc {

class FfmpegVideoDecoder final : public VideoDecoder {
 public:
  static constexpr int kMaxSide = 4096;
  static constexpr int kMaxPacketsPerStep = 64;
  static constexpr std::chrono::milliseconds kStepTime{500};

  // For WorldServices::videoDecoders.
  static VideoDecoderFactory Factory() {
    return [] { return std::unique_ptr<VideoDecoder>(std::make_unique<FfmpegVideoDecoder>()); };
  }

  FfmpegVideoDecoder();
  ~FfmpegVideoDecoder() override;
  FfmpegVideoDecoder(const FfmpegVideoDecoder&) = delete;
  FfmpegVideoDecoder& operator=(const FfmpegVideoDecoder&) = delete;

  bool Open(const std::filesystem::path& file) override;
  Step Decode(VideoTexture* out) override;
  bool Rewind() override;

  bool isOpen() const override;
  int width() const override;
  int height() const override;
  double frameRate() const override;
  const std::string& error() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sc
