#pragma once
// Audio sources and the backend that makes them audible. The silent backend keeps the
// playing state without producing sound, so headless runs behave like windowed ones.
#include <cstddef>
#include <memory>

#include "platform/core/component.h"
#include "platform/io/assets.h"

namespace sc {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts a clip; returns a channel handle or -1. `loop` repeats until stopped.
  virtual int Play(const AudioClip& clip, float volume, bool loop) = 0;
  virtual void Stop(int channel) = 0;
  virtual bool IsPlaying(int channel) const = 0;
  // Decodes a clip ahead of its first play; backends that keep no samples ignore it.
  virtual void Preload(const AudioClip&) {}
  // Holds every sound where it is (the app is suspended under a full-screen ad), or lets
  // them go on from there; sounds started while held play at once.
  virtual void Pause(bool /*paused*/) {}
};

// The last stage of a mix, in float samples where 1 is full scale: a fixed gain that leaves
// headroom, then a peak limiter that keeps every sample at or under the ceiling (-1 dBFS)
// however many sounds add up. The limiter's gain drops at once to what the loudest sample
// of a frame needs and recovers towards 1 over about `releaseSeconds`.
class MixLimiter {
 public:
  static constexpr float kCeiling = 0.89f;  // just under -1 dBFS (0.8913)
  struct Config {
    float headroom = 0.7f;  // about -3 dB: music and an effect at once stay clear of the ceiling
    float releaseSeconds = 0.08f;
  };
  explicit MixLimiter(int sampleRate, Config config);
  explicit MixLimiter(int sampleRate) : MixLimiter(sampleRate, Config{}) {}
  // `frames` frames of `channels` interleaved samples, in place. A sample that is not a
  // number (a broken decoder) is silenced.
  void Process(float* samples, std::size_t frames, int channels);
  float gain() const { return gain_; }  // the limiter's own gain now: 1 while it does nothing

 private:
  float headroom_;
  float recover_;  // the share of the way back to 1 won each frame
  float gain_ = 1;
};

// Keeps no channel; every clip counts as finished at once unless it loops.
class SilentAudio final : public AudioBackend {
 public:
  int Play(const AudioClip&, float, bool loop) override { return loop ? 0 : -1; }
  void Stop(int) override {}
  bool IsPlaying(int channel) const override { return channel >= 0; }
};

class AudioSource final : public ComponentOf<AudioSource> {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1;
  bool loop = false;
  bool enabled = true;
  bool playOnAwake = false;

  void Start() override;
  void Play();
  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1);
  void Stop();
  bool isPlaying() const;
  // Switching a source on plays its clip when playOnAwake is set; switching it off stops it.
  void SetEnabled(bool on);
  void OnDestroy() override { Stop(); }
  void OnActiveChanged(bool active) override {
    if (!active) Stop();
  }

 private:
  int channel_ = -1;
};

}  // namespace sc
