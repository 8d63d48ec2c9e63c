#include "platform/media/audio.h"

#include "platform/core/world.h"

namespace sc {

void AudioSource::Start() {
  if (playOnAwake) Play();
}

void AudioSource::Play() {
  if (!enabled || !clip || gameObject().isTemplate()) return;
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
  if (on == enabled) return;
  enabled = on;
  if (!on)
    Stop();
  else if (playOnAwake)
    Play();
}

bool AudioSource::isPlaying() const { return channel_ >= 0 && world().audio().IsPlaying(channel_); }

}  // namespace sc
