// The audio backends: silence for headless runs, and the SDL mixer on its dummy driver,
// whose handles must never reach a sound they did not start.
#include "platform/media/audio.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/io/assets.h"
#include "platform/backend/sdl/sdl_audio.h"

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

  const AudioClip missing{"missing", SNAKE_SOURCE_DIR "/assets/sounds/no-such-clip.ogg"};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(audio->Play(missing, 1, false), -1);
  EXPECT_EQ(audio->Play(missing, 1, false), -1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no-such-clip.ogg"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "a failed clip is reported once";
}

}  // namespace
}  // namespace sc
