// The audio backends: silence for headless runs, and the SDL mixer on its dummy driver,
// whose handles must never reach a sound they did not start; the limiter at the end of the
// mix, and the mixer's real output through SDL's disk driver with every sound at once.
#include "platform/media/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "platform/backend/sdl/sdl_audio.h"
#include "platform/io/assets.h"

namespace sc {
namespace {

TEST(Audio, HeadlessRunsAreSilent) {
  auto audio = MakeAudio(true);
  ASSERT_NE(audio, nullptr);
  EXPECT_NE(dynamic_cast<SilentAudio*>(audio.get()), nullptr);
}

TEST(Audio, MixerHandlesDoNotOutliveTheirSound) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  Assets assets(SNAKE_SOURCE_DIR "/assets");
  auto audio = MakeAudio(false);
  ASSERT_NE(audio, nullptr);
  ASSERT_EQ(dynamic_cast<SilentAudio*>(audio.get()), nullptr) << "the dummy device should open";
  // A short clip plays from decoded samples on a mixer channel, the music streams: the
  // handles of both kinds behave alike.
  for (const char* name : {"power_loop", "music"}) {
    SCOPED_TRACE(name);
    const AudioClip& loop = assets.GetClip(name);
    const int first = audio->Play(loop, 0.5f, true);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(audio->IsPlaying(first));
    audio->Stop(first);
    EXPECT_FALSE(audio->IsPlaying(first));
    // The next sound may get the same slot; the old handle must not reach it.
    const int second = audio->Play(loop, 2.0f, true);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    audio->Stop(first);
    EXPECT_FALSE(audio->IsPlaying(first));
    EXPECT_TRUE(audio->IsPlaying(second));
    audio->Stop(second);
    EXPECT_FALSE(audio->IsPlaying(second));
  }
  // The music and a looping effect sound together; the music's handle stops only the music.
  const int music = audio->Play(assets.GetClip("music"), 1, true);
  const int effect = audio->Play(assets.GetClip("power_loop"), 1, true);
  ASSERT_GE(music, 0);
  ASSERT_GE(effect, 0);
  EXPECT_NE(music, effect);
  audio->Stop(music);
  EXPECT_FALSE(audio->IsPlaying(music));
  EXPECT_TRUE(audio->IsPlaying(effect));
  audio->Stop(effect);
  for (int bad : {-1, 1 << 30}) {
    EXPECT_FALSE(audio->IsPlaying(bad));
    audio->Stop(bad);
  }

  // Paused under a full-screen ad, every sound holds where it is and goes on afterwards.
  const int held = audio->Play(assets.GetClip("power_loop"), 1, true);
  const int song = audio->Play(assets.GetClip("music"), 1, true);
  audio->Pause(true);
  EXPECT_EQ(Mix_Paused(-1), 1);
  EXPECT_EQ(Mix_PausedMusic(), 1);
  EXPECT_TRUE(audio->IsPlaying(held));
  audio->Pause(false);
  EXPECT_EQ(Mix_Paused(-1), 0);
  EXPECT_EQ(Mix_PausedMusic(), 0);
  audio->Stop(held);
  audio->Stop(song);

  const AudioClip missing{"missing", SNAKE_SOURCE_DIR "/assets/sounds/no-such-clip.ogg"};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(audio->Play(missing, 1, false), -1);
  EXPECT_EQ(audio->Play(missing, 1, false), -1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no-such-clip.ogg"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "a failed clip is reported once";
}

// Stereo frames of `sounds` full-scale sines added up, `seconds` long at 44.1 kHz.
std::vector<float> Stack(int sounds, double seconds) {
  std::vector<float> out(static_cast<std::size_t>(seconds * 44100) * 2);
  for (std::size_t f = 0; f < out.size() / 2; ++f) {
    double v = 0;
    for (int k = 0; k < sounds; ++k) v += std::sin(2 * std::numbers::pi * (220.0 + 110.0 * k) * double(f) / 44100);
    out[2 * f] = out[2 * f + 1] = static_cast<float>(v);
  }
  return out;
}

float Peak(const std::vector<float>& samples, std::size_t from = 0) {
  float peak = 0;
  for (std::size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

TEST(MixLimiter, TheMixNeverPassesTheCeiling) {
  const float ceiling = std::pow(10.0f, -1.0f / 20);  // -1 dBFS
  const struct {
    const char* name;
    int sounds;
    bool limited;  // the limiter has to act
  } cases[] = {{"a quiet sound", 0, false},
               {"one full-scale sound", 1, false},
               {"two at once", 2, true},
               {"ten at once", 10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MixLimiter limiter(44100);
    std::vector<float> mix = c.sounds ? Stack(c.sounds, 0.5) : std::vector<float>(44100, 0.1f);
    const std::vector<float> in = mix;
    limiter.Process(mix.data(), mix.size() / 2, 2);
    EXPECT_LE(Peak(mix), ceiling);
    EXPECT_EQ(limiter.gain() < 1, c.limited);
    if (!c.limited) {  // only the fixed headroom
      for (std::size_t i = 0; i < mix.size(); i += 997) EXPECT_FLOAT_EQ(mix[i], in[i] * 0.7f);
    }
  }
  // A burst is held down while it lasts; the quiet sound after it comes back to its level.
  MixLimiter limiter(44100);
  std::vector<float> burst = Stack(6, 0.2), after(44100 * 2, 0.5f);
  limiter.Process(burst.data(), burst.size() / 2, 2);
  limiter.Process(after.data(), after.size() / 2, 2);
  EXPECT_LE(Peak(burst), ceiling);
  EXPECT_NEAR(after.back(), 0.35f, 1e-3);
  // What no sound should be is silenced, not passed on.
  std::vector<float> broken = {NAN, INFINITY, 0.5f, -INFINITY};
  limiter.Process(broken.data(), 2, 2);
  EXPECT_EQ(broken[0], 0);
  EXPECT_EQ(broken[1], 0);
  EXPECT_EQ(broken[3], 0);
}

// Every clip of the game at full volume, each three times, with the music, on the real
// mixer: SDL's disk driver writes what the device would get, and it stays at or under
// -1 dBFS. The driver writes in real time: the test waits for the bytes the sounds need.
TEST(Audio, TheMixOfEverySoundAtOnceStaysUnderMinusOneDecibel) {
  const std::filesystem::path raw =
      std::filesystem::temp_directory_path() / ("snake-every-sound-" + std::to_string(::getpid()) + ".raw");
  std::filesystem::remove(raw);
  ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "disk", SDL_HINT_OVERRIDE);
  Assets assets(SNAKE_SOURCE_DIR "/assets");
  const char* clips[] = {"hit", "food", "pickup", "spent", "bomb", "power_loop", "click", "gameover"};
  int rate = 0, channels = 0;
  Uint16 format = 0;
  {
    auto audio = MakeAudio(false);
    ASSERT_EQ(dynamic_cast<SilentAudio*>(audio.get()), nullptr) << "the disk device should open";
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    ASSERT_EQ(format, AUDIO_F32SYS) << "the mixer adds up in floats";
    for (const char* clip : clips) audio->Preload(assets.GetClip(clip));
    ASSERT_GE(audio->Play(assets.GetClip("music"), 1, true), 0);
    for (int round = 0; round < 3; ++round)
      for (const char* clip : clips) ASSERT_GE(audio->Play(assets.GetClip(clip), 1, false), 0) << clip;
    // Two seconds of sound: past the longest clip.
    const auto wanted = static_cast<std::uintmax_t>(rate) * 2 * sizeof(float) * static_cast<unsigned>(channels);
    std::error_code ec;
    for (int i = 0; i < 2000 && std::filesystem::file_size(raw, ec) < wanted; ++i) SDL_Delay(5);
    ASSERT_GE(std::filesystem::file_size(raw, ec), wanted);
  }
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  std::ifstream in(raw, std::ios::binary);
  std::vector<float> samples;
  for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);) samples.push_back(v);
  std::filesystem::remove(raw);
  const float peak = Peak(samples);
  EXPECT_LE(20 * std::log10(peak), -1.0f) << "the peak, dBFS";
  EXPECT_GT(20 * std::log10(peak), -3.0f) << "the sounds were loud enough to need the limiter";
}

}  // namespace
}  // namespace sc
