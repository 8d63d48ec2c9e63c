#pragma once
// A video player component: prepares a video file, plays it on the game clock at the
// video's own rate and writes each picture into its output texture, which a raw image
// shows (UiRawImage::texture). It draws nothing itself, so it works the same headless.
//
//   Prepare()   asks for the video; the player opens it in its next frame routine and
//               decodes the first picture in the one after (like a phone's player, it is
//               never prepared in the same frame as asked)
//   Play()      starts from the first picture once prepared (asks to prepare if needed)
//   Stop()      stops and lets the file go; a later Prepare() starts again
//
// A file that cannot be played (missing, unreadable, damaged, unsupported) makes the
// player report failed() with error() instead of ever being prepared; a stream damaged
// part way ends the playback. Each frame decodes at most kMaxPicturesPerFrame pictures:
// a player that falls behind slows the video down rather than the game.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/render/video_texture.h"

namespace sc {

class VideoDecoder;

class VideoPlayer final : public ComponentOf<VideoPlayer> {
 public:
  static constexpr int kMaxPicturesPerFrame = 4;

  std::filesystem::path url;  // the video file
  bool isLooping = false;

  VideoPlayer();
  VideoPlayer(const VideoPlayer& other);  // copies the settings, not the playback
  VideoPlayer& operator=(const VideoPlayer&) = delete;
  ~VideoPlayer() override;

  void Prepare();
  bool isPrepared() const { return state_ == State::Prepared || state_ == State::Playing; }
  void Play();
  bool isPlaying() const { return state_ == State::Playing; }
  void Stop();
  // The output texture: the same object for the player's whole life.
  std::shared_ptr<const VideoTexture> texture() const { return texture_; }
  bool failed() const { return state_ == State::Failed; }
  const std::string& error() const { return error_; }
  int frame() const { return shown_; }  // index of the picture in the texture, -1 before the first
  double frameRate() const;

  void Update() override;
  void OnDestroy() override;

 private:
  enum class State { Idle, Preparing, Prepared, Playing, Failed };
  void PrepareStep();
  void PlayStep();
  void Fail(std::string why);

  State state_ = State::Idle;
  bool playWhenPrepared_ = false;
  std::unique_ptr<VideoDecoder> decoder_;
  std::shared_ptr<VideoTexture> texture_ = std::make_shared<VideoTexture>();
  double clock_ = 0;  // seconds of video played
  int shown_ = -1;
  std::string error_;
};

}  // namespace sc
