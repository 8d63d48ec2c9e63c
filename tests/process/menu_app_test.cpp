// The menu's outside world through the real binary: the leaderboard file's checks, the
// leaderboard kept across runs, and real audio written by SDL's disk driver in a window
// under Xvfb (music on the menu, silence with both switches off, the food sound's burst,
// and never a peak above -1 dBFS).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "binary_run.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using sc::testing::WindowEnv;
using Result = sc::testing::RunResult;

class MenuAppTest : public sc::testing::BinaryRunTest {};

TEST_F(MenuAppTest, ALeaderboardPathThatIsNotARegularFileIsRefused) {
  fs::create_directories(dir_ / "folder.db");
  const Result r = Run("--headless --frames 1 --prefs " + (dir_ / "p.json").string() + " --leaderboard " +
                       (dir_ / "folder.db").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("--leaderboard"));
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// The best survives losing the prefs file: the leaderboard answers it at the next start.
TEST_F(MenuAppTest, TheLeaderboardHandsTheBestBackToANewPrefsFile) {
  const std::string board = " --leaderboard " + (dir_ / "board.db").string();
  Write("p.json", R"({"ints":{},"floats":{"BESTSCORE_NEW":321.0}})");
  ASSERT_EQ(Run("--headless --skip-splash --frames 3 --prefs " + (dir_ / "p.json").string() + board).status, 0);
  ASSERT_TRUE(fs::is_regular_file(dir_ / "board.db"));
  const Result r = Run("--headless --skip-splash --frames 3 --state --prefs " + (dir_ / "fresh.json").string() + board);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["best"], 321);
}

// The written samples: the mixer's float samples, stereo at 44.1 kHz, 1 at full scale.
std::vector<float> Samples(const fs::path& raw) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<float> samples;
  for (float s; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
  return samples;
}

// 10 ms windows whose loudness is above a quiet floor (-71 dBFS).
int LoudWindows(const std::vector<float>& samples) {
  constexpr std::size_t kWindow = 441 * 2;
  int loud = 0;
  for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
    double sum = 0;
    for (std::size_t i = at; i < at + kWindow; ++i) sum += double(samples[i]) * samples[i];
    if (std::sqrt(sum / kWindow) > 300.0 / 32768) ++loud;
  }
  return loud;
}

double PeakDbfs(const std::vector<float>& samples) {
  float peak = 0;
  for (const float s : samples) peak = std::max(peak, std::fabs(s));
  return peak > 0 ? 20 * std::log10(peak) : -200;
}

TEST_F(MenuAppTest, RealAudioFollowsTheSwitches) {
  SNAKE_REQUIRE_XVFB();
  // A field with a pellet in every lane and no block near: climbing straight eats one.
  nlohmann::json settings = nlohmann::json::parse(Slurp(SNAKE_SOURCE_DIR "/assets/settings.json"));
  settings["field"]["distanceSnakeBarrier"] = 100;
  settings["food"]["appearanceFrequency"] = 100;
  const fs::path withFood = Write("food.json", settings.dump());
  settings["food"]["appearanceFrequency"] = 0;
  const fs::path noFood = Write("nofood.json", settings.dump());
  const fs::path start = Write("start.txt", "frame 10 press 270 685\nframe 11 release\n");
  const struct {
    const char* name;
    int sound, sfx;
    const fs::path* settings;
    bool play;
  } cases[] = {
      {"menu-music", 1, 1, &noFood, false},
      {"both-off", 0, 0, &withFood, true},
      {"contact-sounds-no-food", 1, 0, &noFood, true},
      {"contact-sounds-food", 1, 0, &withFood, true},
      {"music-and-contact-sounds", 1, 1, &withFood, true},
  };
  // Paced, each run lasts its four seconds of audio whatever the machine: the cases run at
  // once, each in a window of its own.
  std::vector<std::future<Result>> runs;
  for (const auto& c : cases) {
    const fs::path prefs =
        Write(std::string(c.name) + ".json", "{\"ints\":{\"Sound\":" + std::to_string(c.sound) +
                                                 ",\"SFX\":" + std::to_string(c.sfx) + "},\"floats\":{}}");
    const fs::path raw = dir_ / (std::string(c.name) + ".raw");
    const std::string env = WindowEnv("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw.string(), /*paced=*/true);
    const std::string args = "--skip-splash --frames 240 --dt 0.0166667 --state --settings " + c.settings->string() +
                             " --prefs " + prefs.string() + (c.play ? " --events " + start.string() : "") +
                             " --leaderboard " + (dir_ / (std::string(c.name) + ".db")).string();
    runs.push_back(std::async(std::launch::async,
                              [this, args, env, tag = std::string(c.name) + "."] { return Run(args, env, tag); }));
  }
  std::vector<int> loud;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    const fs::path raw = dir_ / (std::string(c.name) + ".raw");
    const Result r = runs[i].get();
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GT(fs::file_size(raw), 44100u) << "the disk driver wrote well under a second";
    const std::vector<float> samples = Samples(raw);
    loud.push_back(LoudWindows(samples));
    EXPECT_LE(PeakDbfs(samples), -1.0) << "the mix's peak, dBFS";
    if (c.settings == &withFood && c.play) {
      EXPECT_GT(nlohmann::json::parse(r.out)["segments"], 4) << "a pellet was eaten";
    }
  }
  EXPECT_GT(loud[0], 50) << "the music sounds on the menu";
  EXPECT_EQ(loud[1], 0) << "both switches off: silence";
  EXPECT_LE(loud[2], 8) << "only the start control's click"
                        << " (" << loud[2] << ")";
  EXPECT_GE(loud[3], loud[2] + 8) << "the food sound's burst (" << loud[3] << ")";
}

// Pixels inside a rectangle of a saved frame that pass a colour test; -1 for no picture.
int CountIn(const fs::path& png, int x0, int y0, int x1, int y1, const std::function<bool(int, int, int)>& test) {
  const sc::testing::Image image = sc::testing::LoadRgba(png);
  if (!image) return -1;
  return sc::testing::CountPixels(*image, test, x0, y0, std::min(x1, image->w), std::min(y1, image->h));
}

// The pause panel with its two switches (sound switched off), and the top-10 panel over
// the menu, taken headless. Pixel positions follow the 540 x 960 layout.
TEST_F(MenuAppTest, ScreenshotsOfThePausePanelAndTheTopTen) {
  const auto light = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
  const auto yellow = [](int r, int g, int b) { return r > 200 && g > 150 && b < 90; };
  const auto red = [](int r, int g, int b) { return r > 180 && g < 110 && b < 110; };

  const fs::path pause = Write("pause.txt",
                               "frame 10 press 270 685\nframe 11 release\nframe 40 press 490 50\n"
                               "frame 41 release\nframe 50 press 200 730\nframe 51 release\n");
  const fs::path shot = dir_ / "pause.png";
  Result r = Run("--headless --skip-splash --dt 0.0166667 --frames 60 --events " + pause.string() + " --prefs " +
                 (dir_ / "p.json").string() + " --screenshot " + shot.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GT(CountIn(shot, 300, 690, 380, 770, light), 2000) << "the music switch, on";
  EXPECT_GT(CountIn(shot, 160, 690, 240, 770, red), 100) << "the sound switch's struck-out look";
  EXPECT_GT(CountIn(shot, 130, 440, 410, 540, yellow), 15000) << "RESUME";

  const fs::path top = Write("top.txt", "frame 3 press 470 815\nframe 4 release\n");
  const fs::path topShot = dir_ / "top.png";
  r = Run("--headless --skip-splash --dt 0.0166667 --frames 10 --events " + top.string() + " --prefs " +
          (dir_ / "q.json").string() + " --screenshot " + topShot.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GT(CountIn(topShot, 170, 150, 370, 210, light), 800) << "the TOP 10 title";
  EXPECT_GT(CountIn(topShot, 436, 146, 494, 204, yellow), 1000) << "the close control";
  EXPECT_EQ(CountIn(topShot, 140, 640, 400, 730, yellow), 0) << "PLAY is covered by the panel";
  EXPECT_EQ(CountIn(topShot, 420, 497, 476, 553, yellow), 0) << "so is the skin carousel's forward arrow";
}

}  // namespace
