#pragma once
// An audio backend that records what it is told: every sound started, with its loop flag
// and whether it has been stopped since, and every clip preloaded. One-shots count as
// sounding until stopped, so a replaced sound shows as stopped.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/media/audio.h"

namespace sc::testing {

class RecordingAudio final : public AudioBackend {
 public:
  struct Voice {
    std::string clip;
    bool loop = false;
    bool sounding = true;
  };
  std::vector<Voice> voices;
  std::vector<std::string> preloaded;

  int Play(const AudioClip& clip, float, bool loop) override {
    voices.push_back({clip.name, loop, true});
    return static_cast<int>(voices.size()) - 1;
  }
  void Stop(int channel) override {
    if (channel >= 0 && channel < static_cast<int>(voices.size()))
      voices[static_cast<std::size_t>(channel)].sounding = false;
  }
  bool IsPlaying(int channel) const override {
    return channel >= 0 && channel < static_cast<int>(voices.size()) &&
           voices[static_cast<std::size_t>(channel)].sounding;
  }
  void Preload(const AudioClip& clip) override { preloaded.push_back(clip.name); }

  // How many times `clip` was started.
  int Started(const std::string& clip) const {
    return static_cast<int>(
        std::count_if(voices.begin(), voices.end(), [&](const Voice& v) { return v.clip == clip; }));
  }
  bool Sounding(const std::string& clip) const {
    return std::any_of(voices.begin(), voices.end(), [&](const Voice& v) { return v.clip == clip && v.sounding; });
  }
  // "clip" or "clip (loop)" for each voice still sounding.
  std::vector<std::string> Sounding() const {
    std::vector<std::string> out;
    for (const Voice& v : voices)
      if (v.sounding) out.push_back(v.clip + (v.loop ? " (loop)" : ""));
    return out;
  }
};

}  // namespace sc::testing
