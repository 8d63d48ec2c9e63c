/*
 * Plays a video by letting a clock decide which picture is due and decoding up to it. Update runs
 * one step per call: while Preparing, it first opens a decoder, then decodes picture 0 into the
 * texture; while Playing, it adds the frame's time and catches up. A failure goes through Fail,
 * which drops the decoder and keeps the message until another Prepare or Play finds the player
 * Idle.
 */
#include "platform/media/video_player.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/text_escape.h"
#include "platform/core/world.h"
#include "platform/media/video_decoder.h"

namespace sc {

VideoPlayer::VideoPlayer() = default;
// State, clock and texture take their defaults, so a copy starts Idle and writes to a texture of
// its own.
VideoPlayer::VideoPlayer(const VideoPlayer& other) : ComponentOf(other), url(other.url), isLooping(other.isLooping) {}
VideoPlayer::~VideoPlayer() = default;

double VideoPlayer::frameRate() const { return decoder_ && decoder_->isOpen() ? decoder_->frameRate() : 0; }

void VideoPlayer::Prepare() {
  if (state_ != State::Idle) return;
  state_ = State::Preparing;
  error_.clear();
}

void VideoPlayer::Play() {
  if (state_ == State::Prepared) {
    state_ = State::Playing;
    // Picture 0 is already in the texture, so time starts from it.
    clock_ = 0;
    return;
  }
  playWhenPrepared_ = true;
  Prepare();
}

void VideoPlayer::Stop() {
  if (state_ == State::Failed) return;  // the error stays readable
  state_ = State::Idle;
  playWhenPrepared_ = false;
  decoder_.reset();
  clock_ = 0;
  shown_ = -1;
}

// Takes the text by value: callers pass the decoder's own error string, which dies with the reset
// below.
void VideoPlayer::Fail(std::string why) {
  state_ = State::Failed;
  playWhenPrepared_ = false;
  error_ = EscapePath(url) + ": " + EscapeText(why);
  decoder_.reset();
}

void VideoPlayer::Update() {
  if (state_ == State::Preparing)
    PrepareStep();
  else if (state_ == State::Playing)
    PlayStep();
}

// Opening is one frame's work, the first picture the next one's.
void VideoPlayer::PrepareStep() {
  if (!decoder_) {
    decoder_ = world().MakeVideoDecoder();
    if (!decoder_)
      Fail("this build plays no video");
    else if (!decoder_->Open(url))
      Fail(decoder_->error());
    return;
  }
  switch (decoder_->Decode(texture_.get())) {
    case VideoDecoder::Step::Picture:
      shown_ = 0;
      state_ = State::Prepared;
      // The state must be Prepared before this call, or Play would only ask to prepare again.
      if (std::exchange(playWhenPrepared_, false)) Play();
      break;
    case VideoDecoder::Step::Busy:
      break;
    case VideoDecoder::Step::End:
      Fail("the video holds no picture");
      break;
    case VideoDecoder::Step::Failed:
      Fail(decoder_->error());
      break;
  }
}

void VideoPlayer::PlayStep() {
  clock_ += world().time().deltaTime;
  const double rate = decoder_->frameRate();
  // The small term keeps a rounded-down product from losing a picture: at rate 30, clock 0.1 makes
  // picture 3 due.
  int due = static_cast<int>(std::floor(clock_ * rate + 1e-6));
  for (int decoded = 0; shown_ < due; ++decoded) {
    if (decoded == kMaxPicturesPerFrame) {
      clock_ = shown_ / rate;  // behind: the video waits for the decoder
      return;
    }
    // Only the picture that will be shown is converted.
    const bool last = shown_ + 1 == due || decoded + 1 == kMaxPicturesPerFrame;
    switch (decoder_->Decode(last ? texture_.get() : nullptr)) {
      case VideoDecoder::Step::Picture:
        ++shown_;
        break;
      case VideoDecoder::Step::Busy:
        return;
      case VideoDecoder::Step::End:
        // Needs more than one picture since the last rewind, so an empty or single-picture stream
        // ends instead of rewinding endlessly.
        if (isLooping && shown_ > 0 && decoder_->Rewind()) {
          // Time past the end carries over: with 90 pictures at rate 30, clock 3.02 becomes 0.02
          // and picture 0 is due.
          clock_ = std::max(0.0, clock_ - (shown_ + 1) / rate);
          due = static_cast<int>(std::floor(clock_ * rate + 1e-6));
          shown_ = -1;
          continue;
        }
        state_ = State::Idle;  // played to its end; the last picture stays in the texture
        decoder_.reset();
        return;
      case VideoDecoder::Step::Failed:
        Fail(decoder_->error());
        return;
    }
  }
}

void VideoPlayer::OnDestroy() { decoder_.reset(); }

}  // namespace sc
