#include "platform/sdl_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/log.h"

namespace sc {

namespace {

// The audio subsystem and the opened mixer device, closed in reverse order.
class MixerSession {
 public:
  MixerSession() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw std::runtime_error(SDL_GetError());
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      std::string why = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      throw std::runtime_error(why);
    }
  }
  ~MixerSession() {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  MixerSession(const MixerSession&) = delete;
  MixerSession& operator=(const MixerSession&) = delete;
};

// One hold on SDL's audio subsystem, let go when it goes.
class AudioSubsystem {
 public:
  AudioSubsystem() : held_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
  ~AudioSubsystem() {
    if (held_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  AudioSubsystem(const AudioSubsystem&) = delete;
  AudioSubsystem& operator=(const AudioSubsystem&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};

// Silence when no device opened, still holding the audio subsystem: stopping it can block
// for a tenth of a second (SDL's ALSA layer waits for its device watcher), which at the end
// of the run keeps no one waiting but at start-up held the first frame back.
class SilentHoldingAudio final : public AudioBackend {
 public:
  explicit SilentHoldingAudio(std::unique_ptr<AudioSubsystem> held) : held_(std::move(held)) {}
  int Play(const AudioClip& clip, float volume, bool loop) override { return silent_.Play(clip, volume, loop); }
  void Stop(int handle) override { silent_.Stop(handle); }
  bool IsPlaying(int handle) const override { return silent_.IsPlaying(handle); }

 private:
  std::unique_ptr<AudioSubsystem> held_;
  SilentAudio silent_;
};

struct ChunkDeleter {
  void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

// Channel handles carry a play count as well as the mixer channel, so a source holding the
// handle of a finished sound cannot stop or query whatever plays on that channel next.
class MixerAudio final : public AudioBackend {
 public:
  MixerAudio() {
    Mix_AllocateChannels(kChannels);
    handles_.fill(-1);
  }
  ~MixerAudio() override {
    Mix_HaltChannel(-1);  // before the chunks go
  }

  int Play(const AudioClip& clip, float volume, bool loop) override {
    Mix_Chunk* chunk = Load(clip);
    if (!chunk) return -1;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return -1;  // every channel is busy
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    plays_ = (plays_ + 1) % kMaxPlays;
    return handles_[channel] = plays_ * kChannels + channel;
  }
  void Stop(int handle) override {
    if (Owns(handle)) {
      Mix_HaltChannel(handle % kChannels);
      handles_[handle % kChannels] = -1;
    }
  }
  bool IsPlaying(int handle) const override { return Owns(handle) && Mix_Playing(handle % kChannels) != 0; }
  void Preload(const AudioClip& clip) override { Load(clip); }

 private:
  static constexpr int kChannels = 24;
  static constexpr int kMaxPlays = INT_MAX / kChannels - 1;

  bool Owns(int handle) const { return handle >= 0 && handles_[handle % kChannels] == handle; }

  Mix_Chunk* Load(const AudioClip& clip) {
    const std::string key = clip.path.string();
    auto it = chunks_.find(key);
    if (it == chunks_.end()) {
      ChunkPtr chunk(Mix_LoadWAV(key.c_str()));
      if (!chunk) log::Warning("cannot load sound " + key + ": " + Mix_GetError());
      it = chunks_.emplace(key, std::move(chunk)).first;  // a failure is remembered, not retried
    }
    return it->second.get();
  }

  MixerSession session_;
  std::map<std::string, ChunkPtr> chunks_;
  std::array<int, kChannels> handles_{};
  int plays_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeAudio(bool headless) {
  if (headless) return std::make_unique<SilentAudio>();
  // A hold of our own, so a device that does not open leaves the subsystem running until
  // the silent stand-in goes; an opened mixer holds it on its own.
  auto held = std::make_unique<AudioSubsystem>();
  try {
    return std::make_unique<MixerAudio>();
  } catch (const std::runtime_error& e) {
    log::Warning(std::string("no sound: cannot open the audio device (") + e.what() + ")");
    if (held->held()) return std::make_unique<SilentHoldingAudio>(std::move(held));
    return std::make_unique<SilentAudio>();
  }
}

}  // namespace sc
