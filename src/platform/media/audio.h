#pragma once
// Audio sources and the backend that makes them audible. The silent backend keeps the
// playing state without producing sound, so headless runs behave like windowed ones.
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
