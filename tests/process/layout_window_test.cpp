// Real windows of other shapes under Xvfb: the game opens at the size asked for, the bot
// starts a game through the window's layout, and the pause control is drawn whole in the
// top-right corner of the play area (the window's own when it is no wider than 9:16). The pictures are kept as test
// outputs (build/*/test-output/layout_window_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "binary_run.h"

namespace {

namespace fs = std::filesystem;
using sc::testing::CountPixels;
using sc::testing::Image;
using sc::testing::LoadRgba;
using sc::testing::WindowEnv;

class LayoutWindowTest : public sc::testing::BinaryRunTest {};

TEST_F(LayoutWindowTest, ThePauseControlSitsWholeInThePlayAreasTopRightCorner) {
  SNAKE_REQUIRE_XVFB();
  // A virtual screen large enough for the widest window here.
  std::string env = WindowEnv();
  env.replace(env.find("600x1000x24"), 11, "2000x2000x24");
  const fs::path outputs = fs::path(SNAKE_BUILD_DIR) / "test-output";
  fs::create_directories(outputs);
  const struct { int width, height; } sizes[] = {{400, 900}, {1920, 1080}};
  for (const auto& s : sizes) {
    const std::string name = std::to_string(s.width) + "x" + std::to_string(s.height);
    SCOPED_TRACE(name);
    const fs::path shot = outputs / ("layout_window_" + name + ".png");
    const sc::testing::RunResult r =
        Run("--skip-splash --bot --dt 0.0166667 --frames 200 --state --size " + name + " --prefs " +
                (dir_ / (name + ".json")).string() + " --screenshot " + shot.string(),
            env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"state\":\"GAME\""), std::string::npos) << "the bot pressed PLAY: " << r.out;
    const Image image = LoadRgba(shot);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->w, s.width);
    ASSERT_EQ(image->h, s.height);
    // The play area's right side: a wide window's area is 9:16 at full height, centred.
    const bool wide = s.width * 960 > s.height * 540;
    const int areaWidth = wide ? (s.height * 540 + 480) / 960 : s.width;
    const int right = wide ? (s.width - areaWidth) / 2 + areaWidth : s.width;
    // The corner square the control lies in at the UI's scale: its yellow disc fills well
    // over half of it, and none of it lies beyond the play area's edges to be cut.
    const float scale = std::min(s.width / 540.0f, s.height / 960.0f);
    const int side = static_cast<int>(100 * scale);
    const auto yellow = [](int r, int g, int b) { return r > 200 && g > 150 && b < 90; };
    const int disc = CountPixels(*image, yellow, right - side, 0, right, side);
    const float diameter = 76 * scale;
    EXPECT_GT(disc, 0.6f * diameter * diameter) << "the pause control's disc";
    // Its edge stays clear of the area's: the outermost column and row hold none of it, and
    // nothing of it is drawn in the band beyond.
    EXPECT_EQ(CountPixels(*image, yellow, right - 1, 0, s.width, side), 0) << "cut at the right edge";
    EXPECT_EQ(CountPixels(*image, yellow, right - side, 0, right, 1), 0) << "cut at the top edge";
  }
}

}  // namespace
