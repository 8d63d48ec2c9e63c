// The menu with each skin, taken headless: the carousel shows the chosen snake and the
// background behind the field is that skin's.
// The colour tests depend on the skins' colours as tools/assets draws them (green, orange
// and violet snakes over green dots, rust stripes and a violet lattice) and on the menu's
// layout keeping the left edge clear: new skins need new colour tests.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "binary_run.h"

namespace {

namespace fs = std::filesystem;
using sc::testing::CountPixels;
using sc::testing::Image;
using sc::testing::LoadRgba;
using ColourTest = std::function<bool(int, int, int)>;

TEST(SkinMenuTest, TheMenuShowsTheChosenSkin) {
  const fs::path dir = fs::temp_directory_path() / ("snake-skin-menu-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const ColourTest snake[3] = {
      [](int r, int g, int b) { return g > r + 60 && g > b + 60; },                  // green
      [](int r, int g, int b) { return r > 190 && g > 90 && g < 170 && b < 80; },    // orange
      [](int r, int g, int b) { return b > 170 && r > 100 && r < 190 && g < 130; },  // violet
  };
  // The marks of each skin's background: green dots, rust stripes, a violet lattice, as the
  // menu's dim shows them (it lets 80 of 255 parts of the field's light through).
  constexpr float kShown = 80.0f / 255.0f;
  const ColourTest field[3] = {
      [](int r, int g, int b) { return g > r + 25 * kShown && g > b + 10 * kShown; },
      [](int r, int g, int b) { return r > g + 20 * kShown && r > b + 20 * kShown; },
      [](int r, int g, int b) { return b > g + 30 * kShown && r > g + 8 * kShown; },
  };
  for (int skin = 0; skin < 3; ++skin) {
    SCOPED_TRACE("skin " + std::to_string(skin));
    const fs::path prefs = dir / ("prefs" + std::to_string(skin) + ".json");
    std::ofstream(prefs) << "{\"ints\": {\"ColorCount\": " << skin << ", \"snakeID\": " << skin << "}, \"floats\": {}}";
    const fs::path shot = dir / ("menu" + std::to_string(skin) + ".png");
    const std::string cmd = std::string(SNAKE_BINARY) + " --headless --skip-splash --frames 20 --prefs " +
                            prefs.string() + " --screenshot " + shot.string() + " >" + (dir / "out").string() + " 2>&1";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
    const Image image = LoadRgba(shot);
    ASSERT_NE(image, nullptr) << IMG_GetError();
    ASSERT_EQ(image->w, 540);
    ASSERT_EQ(image->h, 960);
    // The carousel's card and preview, in the menu band (canvas y -150..60 is screen 420..630).
    for (int other = 0; other < 3; ++other) {
      const int n = CountPixels(*image, snake[other], 170, 420, 370, 630);
      if (other == skin)
        EXPECT_GT(n, 1500) << "the chosen snake and its card's rim";
      else
        EXPECT_LT(n, 300) << "no trace of skin " << other;
    }
    // A strip along the left edge shows only the background (over the backdrop colour).
    for (int other = 0; other < 3; ++other) {
      const int n = CountPixels(*image, field[other], 0, 0, 28, 960);
      if (other == skin)
        EXPECT_GT(n, 2000) << "the chosen skin's background";
      else
        EXPECT_LT(n, 400) << "no trace of skin " << other << "'s background";
    }
  }
  fs::remove_all(dir);
}

}  // namespace
