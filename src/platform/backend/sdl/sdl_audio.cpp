#include "platform/backend/sdl/sdl_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/core/log.h"

namespace sc {

namespace {

// The audio subsystem and the opened mixer device, closed in reverse order. The mixer
// adds its sounds up in float samples, which SDL does not clip, so the limiter at the end
// of the mix sees the true sum (16-bit mixing clips every time sounds pile up).
class MixerSession {
 public:
  MixerSession() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw std::runtime_error(SDL_GetError());
    if (Mix_OpenAudioDevice(MIX_DEFAULT_FREQUENCY, AUDIO_F32SYS, 2, 1024, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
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
struct MusicDeleter {
  void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
};
using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;

// Clips of this many bytes or more (the music) stream from their file as they play: decoded
// whole they held the start-up back by tens of milliseconds and took megabytes. SDL_mixer
// plays one stream at a time; a second one started replaces the first.
constexpr std::uintmax_t kStreamFromBytes = 64 * 1024;

// Channel handles carry a play count as well as the slot (a mixer channel, or the stream's
// slot after them), so a source holding the handle of a finished sound cannot stop or query
// whatever plays in that slot next.
class MixerAudio final : public AudioBackend {
 public:
  MixerAudio() : limiter_(QueriedRate()) {
    Uint16 format = 0;
    Mix_QuerySpec(nullptr, &format, &outputChannels_);
    Mix_AllocateChannels(kChannels);
    handles_.fill(-1);
    if (format == AUDIO_F32SYS) Mix_SetPostMix(&MixerAudio::Limit, this);
  }
  ~MixerAudio() override {
    Mix_SetPostMix(nullptr, nullptr);  // under the mixer's lock: the limiter is no longer reached
    Mix_HaltChannel(-1);               // before the chunks and the streams go
    Mix_HaltMusic();
  }

  int Play(const AudioClip& clip, float volume, bool loop) override {
    const Loaded& loaded = Load(clip);
    const int level = static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
    int slot = kStreamSlot;
    if (loaded.music) {
      if (Mix_PlayMusic(loaded.music.get(), loop ? -1 : 1) != 0) return -1;
      Mix_VolumeMusic(level);
    } else if (loaded.chunk) {
      slot = Mix_PlayChannel(-1, loaded.chunk.get(), loop ? -1 : 0);
      if (slot < 0 || slot >= kChannels) return -1;  // every channel is busy
      Mix_Volume(slot, level);
    } else {
      return -1;
    }
    plays_ = (plays_ + 1) % kMaxPlays;
    return handles_[static_cast<std::size_t>(slot)] = plays_ * kSlots + slot;
  }
  void Stop(int handle) override {
    if (!Owns(handle)) return;
    const int slot = handle % kSlots;
    if (slot == kStreamSlot)
      Mix_HaltMusic();
    else
      Mix_HaltChannel(slot);
    handles_[static_cast<std::size_t>(slot)] = -1;
  }
  bool IsPlaying(int handle) const override {
    if (!Owns(handle)) return false;
    const int slot = handle % kSlots;
    return (slot == kStreamSlot ? Mix_PlayingMusic() : Mix_Playing(slot)) != 0;
  }
  void Preload(const AudioClip& clip) override { Load(clip); }
  void Pause(bool paused) override {
    if (paused) {
      Mix_Pause(-1);
      Mix_PauseMusic();
    } else {
      Mix_Resume(-1);
      Mix_ResumeMusic();
    }
  }

 private:
  static constexpr int kChannels = 24;
  static constexpr int kStreamSlot = kChannels;
  static constexpr int kSlots = kChannels + 1;
  static constexpr int kMaxPlays = INT_MAX / kSlots - 1;

  // A clip as the mixer keeps it: samples decoded whole, or a stream; neither when it
  // could not be loaded.
  struct Loaded {
    ChunkPtr chunk;
    MusicPtr music;
  };

  static int QueriedRate() {
    int rate = MIX_DEFAULT_FREQUENCY;
    Mix_QuerySpec(&rate, nullptr, nullptr);
    return rate;
  }
  // The whole mix, on the audio thread, before it reaches the device.
  static void SDLCALL Limit(void* self, Uint8* stream, int bytes) {
    auto& audio = *static_cast<MixerAudio*>(self);
    const int channels = std::max(1, audio.outputChannels_);
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * static_cast<std::size_t>(channels));
    audio.limiter_.Process(reinterpret_cast<float*>(stream), frames, channels);
  }

  bool Owns(int handle) const { return handle >= 0 && handles_[static_cast<std::size_t>(handle % kSlots)] == handle; }

  const Loaded& Load(const AudioClip& clip) {
    const std::string key = clip.path.string();
    auto it = clips_.find(key);
    if (it == clips_.end()) {
      Loaded loaded;
      std::error_code ec;
      const std::uintmax_t bytes = std::filesystem::file_size(clip.path, ec);
      if (!ec && bytes >= kStreamFromBytes)
        loaded.music.reset(Mix_LoadMUS(key.c_str()));
      else
        loaded.chunk.reset(Mix_LoadWAV(key.c_str()));
      if (!loaded.music && !loaded.chunk) log::Warning("cannot load sound " + key + ": " + Mix_GetError());
      it = clips_.emplace(key, std::move(loaded)).first;  // a failure is remembered, not retried
    }
    return it->second;
  }

  MixerSession session_;
  MixLimiter limiter_;  // reached only from the audio thread once the post-mix is set
  int outputChannels_ = 2;
  std::map<std::string, Loaded> clips_;
  std::array<int, kSlots> handles_{};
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
