#pragma once
// What the video player needs of a decoder: open a file, hand out its pictures one by one
// as RGBA, go back to the first. A backend provides one (FfmpegVideoDecoder on the
// desktop) through WorldServices::videoDecoders; a world without one plays no video.
//
// The file comes from outside: an implementation bounds every step (file size, picture
// size, work per Decode) and reports a file it cannot play through error(), never by
// throwing.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/video_texture.h"

namespace sc {

class VideoDecoder {
 public:
  enum class Step {
    Picture,  // the next picture was decoded (and converted, when asked)
    Busy,     // the step's budget ran out first: call again in a later frame
    End,      // no picture is left
    Failed,   // the stream cannot be decoded further; see error()
  };

  virtual ~VideoDecoder() = default;

  // Opens the file and its video stream; false, with error(), when it cannot be played.
  virtual bool Open(const std::filesystem::path& file) = 0;
  // Decodes the next picture; converts it into `out` (resized to the video's size) when
  // `out` is not null, so skipped pictures cost no conversion.
  virtual Step Decode(VideoTexture* out) = 0;
  // Back to the first picture (looping); false, with error(), when the file cannot seek.
  virtual bool Rewind() = 0;

  virtual bool isOpen() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual double frameRate() const = 0;  // pictures per second, 1 to 120 (30 when the file does not say)
  virtual const std::string& error() const = 0;
};

// Makes a fresh decoder for each video a player opens.
using VideoDecoderFactory = std::function<std::unique_ptr<VideoDecoder>()>;

}  // namespace sc
