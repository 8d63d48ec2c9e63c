// The binary as scripts use it: bad input, repeatable headless runs, a whole scripted game
// and a screenshot from a real window under Xvfb.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct Result {
  int status = -1;
  std::string out, err;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("snake-app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs the game with `args` (shell words; paths here have no spaces) and `env` prefixed.
  Result Run(const std::string& args, const std::string& env = "") {
    const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    const std::string cmd = env + " " + SNAKE_BINARY + " " + args + " >" + out.string() + " 2>" + err.string();
    const int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
  }
  std::string Headless(const std::string& more) {
    return "--headless --prefs " + (dir_ / "prefs.json").string() + " " + more;
  }

  fs::path dir_;
};

TEST_F(AppTest, BadInputIsOneLineAndStatusTwo) {
  const fs::path badJson = Write("bad.json", "{ \"app\": ");
  std::string settings = Slurp(SNAKE_SOURCE_DIR "/assets/settings.json");
  settings.replace(settings.find("\"timer\": 10"), 11, "\"timer\": -3");
  const fs::path badValue = Write("value.json", settings);
  const fs::path badEvents = Write("events.txt", "frame 3 press 1 2\nframe 2 release\n");
  fs::create_directories(dir_ / "assets");
  fs::copy_file(SNAKE_SOURCE_DIR "/assets/settings.json", dir_ / "assets/settings.json");

  const struct {
    std::string args, env, mentions;
  } cases[] = {
      {"--no-such-flag", "", "--no-such-flag"},
      {"--frames many", "", "--frames"},
      {"--settings " + badJson.string(), "", "bad.json"},
      {"--settings " + badValue.string(), "", "controller.timer"},
      {"--events " + badEvents.string(), "", "events.txt:2"},
      {"--events " + (dir_ / "missing.txt").string(), "", "missing.txt"},
      {"", "SNAKE_ASSETS=" + (dir_ / "assets").string(), "missing asset: " + (dir_ / "assets").string()},
  };
  for (const auto& c : cases) {
    // Not headless: a window would open if the checks came too late; the dummy driver
    // keeps the test off the screen either way.
    const Result r = Run(c.args + " --frames 1 --prefs " + (dir_ / "p.json").string(), "SDL_VIDEODRIVER=dummy " + c.env);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.mentions)) << c.args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST_F(AppTest, SameSeedAndEventsGiveTheSameState) {
  const fs::path events = Write("e.txt", "frame 10 press 270 600\nframe 11 release\nframe 40 press 200 700\nframe 41 hold 230 700\n");
  const std::string args = Headless("--frames 90 --seed 5 --state --events " + events.string());
  const Result a = Run(args);
  fs::remove(dir_ / "prefs.json");
  const Result b = Run(args);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_THAT(a.out, HasSubstr("\"state\":\"GAME\""));
}

// Menu -> start -> pause -> resume -> back key (pause) -> home, on a 540 x 960 screen:
// Start at (270, 600), Pause at (490, 50), Resume at (270, 490), Home at (270, 610).
TEST_F(AppTest, ScriptedGameFromMenuToHome) {
  const fs::path events = Write("game.txt",
                                "frame 10 press 270 600\nframe 11 release\n"
                                "frame 30 press 490 50\nframe 31 release\n"
                                "frame 50 press 270 490\nframe 51 release\n"
                                "frame 70 key back\n"
                                "frame 90 press 270 610\nframe 91 release\n");
  const struct {
    int frames;
    std::string state;
    bool paused;
  } stops[] = {{20, "GAME", false}, {40, "GAME", true}, {60, "GAME", false}, {80, "GAME", true}, {120, "MENU", false}};
  for (const auto& s : stops) {
    const Result r = Run(Headless("--state --events " + events.string() + " --frames " + std::to_string(s.frames)));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto state = nlohmann::json::parse(r.out);
    EXPECT_EQ(state["state"], s.state) << s.frames;
    EXPECT_EQ(state["paused"], s.paused) << s.frames;
    EXPECT_EQ(state["frames"], s.frames);
  }
  const auto prefs = nlohmann::json::parse(Slurp(dir_ / "prefs.json"));
  for (const char* key : {"Dpower", "DestroyerPower", "MagnetPower", "counter"}) EXPECT_EQ(prefs["ints"][key], 0) << key;
}

using Image = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// A saved PNG as RGBA pixels.
Image LoadRgba(const fs::path& file) {
  Image loaded(IMG_Load(file.string().c_str()), SDL_FreeSurface);
  if (!loaded) return Image(nullptr, SDL_FreeSurface);
  return Image(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
}

template <class Pred>
int CountPixels(const SDL_Surface& image, Pred pred) {
  int n = 0;
  for (int y = 0; y < image.h; ++y)
    for (int x = 0; x < image.w; ++x) {
      const auto* p = static_cast<const std::uint8_t*>(image.pixels) + y * image.pitch + x * 4;
      n += pred(p[0], p[1], p[2]) ? 1 : 0;
    }
  return n;
}

// The bot plays a simulated minute from the start without losing.
TEST_F(AppTest, BotSurvivesAMinute) {
  const Result r = Run(Headless("--bot --seed 1 --frames 3600 --state"));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto state = nlohmann::json::parse(r.out);
  EXPECT_EQ(state["state"], "GAME") << r.out;
  EXPECT_GT(state["score"].get<long long>(), 20) << r.out;
  EXPECT_GT(state["segments"].get<long long>(), 0) << r.out;
}

// Whole games with the bot: with no ad ever filled a lost snake ends the game at once and
// the bot restarts; with every ad filled the revive is taken and the game goes on. The bot
// waits in game seconds, so it plays the same way at a thousand frames a second as at
// twenty. (The outcomes depend on the seed.)
TEST_F(AppTest, BotPlaysThroughGameOversAndRevives) {
  const struct {
    const char* ads;
    const char* dt;
    int frames;
    bool gameOvers, revives;
  } cases[] = {{"nofill", "", 7200, true, false},       {"fill", "", 7200, false, true},  // the default 1/60 s
               {"nofill", "0.001", 50000, true, false},    {"fill", "0.001", 60000, false, true},
               {"nofill", "0.05", 2400, true, false},      {"fill", "0.05", 2400, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ads) + " at dt " + c.dt);
    fs::remove(dir_ / "prefs.json");
    const std::string dt = *c.dt ? std::string(" --dt ") + c.dt : "";
    const Result r = Run(Headless(std::string("--bot --seed 3 --state --ads ") + c.ads + dt + " --frames " +
                                  std::to_string(c.frames)));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto state = nlohmann::json::parse(r.out);
    EXPECT_EQ(state["games"].get<long long>() > 0, c.gameOvers) << r.out;
    EXPECT_EQ(state["revives"].get<long long>() > 0, c.revives) << r.out;
    if (!c.gameOvers) {
      EXPECT_EQ(state["state"], "GAME") << r.out;
    }
    const auto prefs = nlohmann::json::parse(Slurp(dir_ / "prefs.json"));
    if (c.gameOvers) {
      // Every game over stores the best; the quit notification sets "counter" back to 0.
      EXPECT_EQ(prefs["floats"]["BESTSCORE_NEW"].get<double>(), state["best"].get<double>()) << prefs.dump();
      EXPECT_EQ(prefs["ints"]["notLoad"], 1);
      EXPECT_EQ(prefs["ints"]["counter"], 0);
    } else {
      EXPECT_FALSE(prefs["floats"].contains("BESTSCORE_NEW")) << "no game over, nothing stored";
    }
  }
}

// Mid-game in a real window: numbered blocks and the snake are on the screen.
TEST_F(AppTest, WindowScreenshotMidGame) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path shot = dir_ / "game.png";
  const Result r = Run("--bot --dt 0.0166667 --frames 260 --at-frame 250 --prefs " + (dir_ / "prefs.json").string() +
                           " --screenshot " + shot.string(),
                       "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy SNAKE_VSYNC=off xvfb-run -a -s '-screen 0 600x1000x24'");
  ASSERT_EQ(r.status, 0) << r.err;
  const Image image = LoadRgba(shot);
  ASSERT_NE(image, nullptr) << IMG_GetError();
  const int blocks = CountPixels(*image, [](int r, int g, int b) { return r > 200 && g > 150 && b < 90; });
  const int snake = CountPixels(*image, [](int r, int g, int b) { return g > r + 60 && g > b + 60; });
  const int digits = CountPixels(*image, [](int r, int g, int b) { return r < 70 && g < 70 && b < 90 && r + g + b > 0; });
  EXPECT_GT(blocks, 20000) << "a row of blocks fills a fifth of the width";
  EXPECT_GT(snake, 2000) << "the snake's segments";
  EXPECT_GT(digits, 100) << "the numbers on the blocks";
}

// The end screens in a real window: a one-segment snake climbs into the first block; with
// no video it is the game-over screen, with one ready the revive offer.
TEST_F(AppTest, WindowScreenshotsOfTheEndScreens) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  std::string settings = Slurp(SNAKE_SOURCE_DIR "/assets/settings.json");
  settings.replace(settings.find("\"initialAmount\": 4"), 18, "\"initialAmount\": 1");
  const fs::path file = Write("one.json", settings);
  const fs::path events = Write("start.txt", "frame 20 press 270 600\nframe 21 release\n");
  const struct {
    const char* ads;
    const char* title;
  } cases[] = {{"nofill", "game over"}, {"fill", "revive offer"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const fs::path shot = dir_ / (std::string(c.ads) + ".png");
    const fs::path prefs = dir_ / (std::string(c.ads) + ".json");
    const Result r = Run("--dt 0.0166667 --frames 900 --state --ads " + std::string(c.ads) + " --settings " +
                             file.string() + " --events " + events.string() + " --prefs " + prefs.string() +
                             " --screenshot " + shot.string(),
                         "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy SNAKE_VSYNC=off xvfb-run -a -s '-screen 0 600x1000x24'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(c.ads == std::string("fill") ? "\"state\":\"REVIVE\"" : "\"state\":\"GAMEOVER\""));
    const Image image = LoadRgba(shot);
    ASSERT_NE(image, nullptr) << IMG_GetError();
    const int light = CountPixels(*image, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
    const int buttons = CountPixels(*image, [](int r, int g, int b) { return r > 200 && g > 150 && b < 90; });
    EXPECT_GT(light, 500) << "the screen's texts";
    EXPECT_GT(buttons, 10000) << "its controls";
  }
}

// A real window under Xvfb: the menu must be drawn, not blank.
TEST_F(AppTest, WindowScreenshotOfTheMenu) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path shot = dir_ / "menu.png";
  const Result r = Run("--frames 20 --prefs " + (dir_ / "prefs.json").string() + " --screenshot " + shot.string(),
                       "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy SNAKE_VSYNC=off xvfb-run -a -s '-screen 0 600x1000x24'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(shot.string().c_str()), SDL_FreeSurface);
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> image(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->w, 540);
  EXPECT_EQ(image->h, 960);
  std::set<std::uint32_t> colours;
  int light = 0;  // text is drawn near white on the dark field
  for (int y = 0; y < image->h; ++y)
    for (int x = 0; x < image->w; ++x) {
      const auto* p = static_cast<const std::uint8_t*>(image->pixels) + y * image->pitch + x * 4;
      colours.insert(std::uint32_t(p[0] >> 4) << 8 | std::uint32_t(p[1] >> 4) << 4 | (p[2] >> 4));
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light;
    }
  EXPECT_GE(colours.size(), 8u);
  EXPECT_GT(light, 200);
}

}  // namespace
