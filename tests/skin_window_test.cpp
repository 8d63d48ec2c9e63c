// The menu with each skin in a real window under Xvfb: the carousel shows the chosen
// snake and the background behind the field is that skin's.
// The colour tests depend on the skins' colours as tools/assets draws them (green, orange
// and violet snakes over green dots, rust stripes and a violet lattice) and on the menu's
// layout keeping the left edge clear: new skins need new colour tests.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using Image = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
using ColourTest = std::function<bool(int, int, int)>;

Image LoadRgba(const fs::path& file) {
  Image loaded(IMG_Load(file.string().c_str()), SDL_FreeSurface);
  if (!loaded) return Image(nullptr, SDL_FreeSurface);
  return Image(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
}

const std::uint8_t* At(const SDL_Surface& image, int x, int y) {
  return static_cast<const std::uint8_t*>(image.pixels) + y * image.pitch + x * 4;
}

int Count(const SDL_Surface& image, int x0, int y0, int x1, int y1, const ColourTest& test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const auto* p = At(image, x, y);
      n += test(p[0], p[1], p[2]) ? 1 : 0;
    }
  return n;
}

// As the app's window tests run it: Mesa's software driver kept loaded, so what it holds at
// exit counts as reachable under the leak checker instead of as a leak in an unloaded library.
std::string WindowEnv() {
  std::string env = "SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 600x1000x24' env";
  for (const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"}) {
    if (fs::exists(driver)) {
      env += std::string(" LD_PRELOAD=") + driver + " ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0";
      break;
    }
  }
  return env;
}

TEST(SkinWindowTest, TheMenuShowsTheChosenSkin) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path dir = fs::temp_directory_path() / ("snake-skin-window-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const ColourTest snake[3] = {
      [](int r, int g, int b) { return g > r + 60 && g > b + 60; },                        // green
      [](int r, int g, int b) { return r > 190 && g > 90 && g < 170 && b < 80; },           // orange
      [](int r, int g, int b) { return b > 170 && r > 100 && r < 190 && g < 130; },         // violet
  };
  // The marks of each skin's background: green dots, rust stripes, a violet lattice.
  const ColourTest field[3] = {
      [](int r, int g, int b) { return g > r + 25 && g > b + 10; },
      [](int r, int g, int b) { return r > g + 20 && r > b + 20; },
      [](int r, int g, int b) { return b > g + 30 && r > g + 8; },
  };
  for (int skin = 0; skin < 3; ++skin) {
    SCOPED_TRACE("skin " + std::to_string(skin));
    const fs::path prefs = dir / ("prefs" + std::to_string(skin) + ".json");
    std::ofstream(prefs) << "{\"ints\": {\"ColorCount\": " << skin << ", \"snakeID\": " << skin << "}, \"floats\": {}}";
    const fs::path shot = dir / ("menu" + std::to_string(skin) + ".png");
    const std::string cmd = WindowEnv() + " " + SNAKE_BINARY + " --skip-splash --frames 20 --prefs " + prefs.string() + " --screenshot " + shot.string() +
                            " >" + (dir / "out").string() + " 2>&1";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
    const Image image = LoadRgba(shot);
    ASSERT_NE(image, nullptr) << IMG_GetError();
    ASSERT_EQ(image->w, 540);
    ASSERT_EQ(image->h, 960);
    // The carousel's card and preview, in the menu band (canvas y -150..60 is screen 420..630).
    for (int other = 0; other < 3; ++other) {
      const int n = Count(*image, 170, 420, 370, 630, snake[other]);
      if (other == skin)
        EXPECT_GT(n, 1500) << "the chosen snake and its card's rim";
      else
        EXPECT_LT(n, 300) << "no trace of skin " << other;
    }
    // A strip along the left edge shows only the background (over the backdrop colour).
    for (int other = 0; other < 3; ++other) {
      const int n = Count(*image, 0, 0, 28, 960, field[other]);
      if (other == skin)
        EXPECT_GT(n, 2000) << "the chosen skin's background";
      else
        EXPECT_LT(n, 400) << "no trace of skin " << other << "'s background";
    }
  }
  fs::remove_all(dir);
}

}  // namespace
