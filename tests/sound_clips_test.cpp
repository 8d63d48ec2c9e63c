// The shipped clips as the mixer decodes them: each one loads, lasts as long as it should,
// never reaches full scale, and the loops join their end to their start without a jump.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace sc {
namespace {

struct ChunkDeleter {
  void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};

// The mixer on SDL's dummy driver, so nothing is heard and no device is needed.
class SoundClipsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // The left channel of a clip, in [-1, 1].
  static std::vector<float> Decode(const std::string& name) {
    const std::string path = std::string(SNAKE_SOURCE_DIR) + "/assets/sounds/" + name + ".ogg";
    std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk(Mix_LoadWAV(path.c_str()));
    EXPECT_NE(chunk, nullptr) << path << ": " << Mix_GetError();
    std::vector<float> left;
    if (!chunk) return left;
    const auto* frames = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    for (Uint32 i = 0; i + 1 < chunk->alen / 2; i += 2) left.push_back(static_cast<float>(frames[i]) / 32768.0f);
    return left;
  }
};

struct Clip {
  const char* name;
  float minSeconds, maxSeconds;
  bool loops;
};

TEST_F(SoundClipsTest, EachClipDecodesWithHeadroomAndTheLoopsAreSeamless) {
  const Clip kClips[] = {
      {"music", 20, 60, true},    {"power_loop", 1, 4, true},    {"food", 0.05f, 0.3f, false},
      {"pickup", 0.2f, 1, false}, {"hit", 0.03f, 0.3f, false},   {"spent", 0.1f, 1, false},
      {"bomb", 0.3f, 2, false},   {"click", 0.01f, 0.2f, false}, {"gameover", 0.5f, 3, false},
  };
  for (const Clip& clip : kClips) {
    SCOPED_TRACE(clip.name);
    const std::vector<float> s = Decode(clip.name);
    if (s.size() < 2) continue;
    const float seconds = static_cast<float>(s.size()) / 44100.0f;
    EXPECT_GE(seconds, clip.minSeconds);
    EXPECT_LE(seconds, clip.maxSeconds);

    float peak = 0;
    double energy = 0;
    for (const float v : s) {
      peak = std::max(peak, std::abs(v));
      energy += static_cast<double>(v) * v;
    }
    EXPECT_LT(peak, 0.95f) << "keeps headroom below full scale";
    EXPECT_GT(std::sqrt(energy / static_cast<double>(s.size())), 0.01) << "audible";

    if (clip.loops) {
      // Played on repeat, the step from the last sample to the first must look like any
      // other step of the clip, not a click.
      std::vector<float> steps;
      for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
      std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100),
                       steps.end());
      const float p99 = steps[steps.size() * 99 / 100];
      EXPECT_LE(std::abs(s.front() - s.back()), p99);
    }
  }
}

}  // namespace
}  // namespace sc
