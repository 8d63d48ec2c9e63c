/*
 * Limits mixed samples in place and ties each source to at most one backend channel. Play stores
 * the handle that Stop and isPlaying use; PlayOneShot drops its handle, so Stop cannot end that
 * sound.
 */
#include "platform/media/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/portable_math.h"
#include "platform/core/world.h"

namespace sc {

// At 48000 Hz and 0.08 s the divisor is 3840 frames, so each frame wins back about 0.00026 of the
// gap to 1. The lower bounds keep the divisor above zero.
MixLimiter::MixLimiter(int sampleRate, Config config)
    : headroom_(config.headroom),
      recover_(1.0f - portable::Exp(-1.0f / (std::max(1, sampleRate) * std::max(1e-4f, config.releaseSeconds)))) {}

void MixLimiter::Process(float* samples, std::size_t frames, int channels) {
  const std::size_t width = static_cast<std::size_t>(std::max(1, channels));
  for (std::size_t f = 0; f < frames; ++f) {
    float* frame = samples + f * width;
    float loudest = 0;
    for (std::size_t c = 0; c < width; ++c) {
      if (!std::isfinite(frame[c])) frame[c] = 0;
      frame[c] *= headroom_;
      loudest = std::max(loudest, std::fabs(frame[c]));
    }
    // The gain never lets this frame pass the ceiling; it comes back slowly so a loud
    // passage is not pumped sample by sample.
    const float needed = loudest > kCeiling ? kCeiling / loudest : 1.0f;
    // A peak of 1.78 needs 0.89 / 1.78 = 0.5, and min takes that at once.
    gain_ = std::min(needed, gain_ + (1.0f - gain_) * recover_);
    if (gain_ < 1.0f)
      for (std::size_t c = 0; c < width; ++c) frame[c] = std::clamp(frame[c] * gain_, -kCeiling, kCeiling);
  }
}

void AudioSource::Start() {
  if (playOnAwake) Play();
}

void AudioSource::Play() {
  if (!enabled || !clip || gameObject().isTemplate()) return;
  // Must precede the assignment below, or the old handle is lost and a loop could not be stopped.
  Stop();
  channel_ = world().audio().Play(*clip, volume, loop);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
  if (!enabled || gameObject().isTemplate()) return;
  world().audio().Play(oneShot, volume * volumeScale, false);
}

void AudioSource::Stop() {
  if (channel_ >= 0) world().audio().Stop(channel_);
  channel_ = -1;
}

void AudioSource::SetEnabled(bool on) {
  // Enabling twice must not restart the clip.
  if (on == enabled) return;
  enabled = on;
  if (!on)
    Stop();
  else if (playOnAwake)
    Play();
}

bool AudioSource::isPlaying() const { return channel_ >= 0 && world().audio().IsPlaying(channel_); }

}  // namespace sc
