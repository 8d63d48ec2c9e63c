// A GL renderer's fill savings keep the frame: the game's menu (each skin) and a game in
// play drawn in a real window under Xvfb with the savings off and on, compared pixel by
// pixel. The savings (the skin's ground in the clear, the menu's dim in the world's colours,
// pictures cut to the parts that show, solid parts unblended, what opaque pictures hide left
// out) exist only on a GL renderer,
// so the test runs itself again inside xvfb-run.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "binary_run.h"
#include "flow/class_wide_state.h"
#include "flow/pref_keys.h"
#include "game_fixture.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/backend/sdl/sdl_window.h"

namespace sc {
namespace {

constexpr const char* kInWindow = "SNAKE_FILL_SAVING_IN_WINDOW";

struct Difference {
  int most = 0;      // the largest channel difference
  long pixels = 0;   // pixels that differ at all
  int x = 0, y = 0;  // where the largest is
};

Difference Compare(const RgbaImage& a, const RgbaImage& b) {
  Difference d;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const auto p = a.At(x, y), q = b.At(x, y);
      int most = 0;
      for (int i = 0; i < 3; ++i) most = std::max(most, std::abs(p[i] - q[i]));
      if (most > 0) ++d.pixels;
      if (most > d.most) d = {most, d.pixels, x, y};
    }
  return d;
}

class FillSavingWindowTest : public testing::GameFixture {
 protected:
  // The frame drawn whole and drawn saving, compared; the saving one must fill less.
  void ExpectTheSameFrame(const std::string& what) {
    SCOPED_TRACE(what);
    SdlRenderer& r = *renderer_;
    r.SetFillSaving(false);
    r.Draw(*world_);
    const std::optional<RgbaImage> whole = r.ReadFrame();
    const double wholeFill = r.overdraw();
    r.SetFillSaving(true);
    r.Draw(*world_);
    const std::optional<RgbaImage> saved = r.ReadFrame();
    ASSERT_TRUE(whole && saved);
    ASSERT_EQ(whole->width, saved->width);
    const Difference d = Compare(*whole, *saved);
    // Blends rounded in another order may differ by a level or two; nothing more.
    EXPECT_LE(d.most, 3) << d.pixels << " pixels differ, the most at (" << d.x << ", " << d.y << ")";
    EXPECT_LT(r.overdraw(), 0.8 * wholeFill) << "whole " << wholeFill;
  }
  void OpenWindow() {
    window_ = std::make_unique<SdlWindow>("fill saving", world_->screenWidth(), world_->screenHeight());
    renderer_ = std::make_unique<SdlRenderer>(*window_, world_->assets(), false);
  }
  void TearDown() override {
    renderer_.reset();
    world_.reset();
    window_.reset();
  }
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SdlRenderer> renderer_;
};

TEST_F(FillSavingWindowTest, SavingKeepsTheMenuAndThePlay) {
  if (!std::getenv(kInWindow)) {
    SNAKE_REQUIRE_XVFB();
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("snake-fill-saving-" + std::to_string(::getpid()) + ".txt");
    const std::string cmd = testing::WindowEnv() + " " + kInWindow + "=1 " + self.string() +
                            " --gtest_filter=FillSavingWindowTest.* >" + out.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(out);
    const std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(out);
    EXPECT_EQ(status, 0) << cmd << "\n" << shown;
    return;
  }
  for (int skin = 0; skin < 3; ++skin) {
    world_.reset();
    ResetClassWideState();
    prefs_ = std::make_unique<MemoryPrefsStore>();
    prefs_->SetInt(keys::ColorCount, skin);
    prefs_->SetInt(keys::SnakeId, skin);
    Start();
    OpenWindow();
    FramesFor(0.5);  // the light glows at full strength
    ExpectTheSameFrame("the menu, skin " + std::to_string(skin));
    if (skin == 0) {
      // The menu's dim over the field is drawn into the world's colours: it adds no fill.
      UiImage* dim = world_->Find("Menu")->GetComponent<UiImage>();
      ASSERT_NE(dim, nullptr);
      renderer_->Draw(*world_);
      const double dimmed = renderer_->overdraw();
      dim->enabled = false;
      renderer_->Draw(*world_);
      dim->enabled = true;
      EXPECT_NEAR(dimmed, renderer_->overdraw(), 0.01) << "the dim is blended over the frame";
      FramesFor(3);  // the light has faded
      ExpectTheSameFrame("the idle menu");
    }
    renderer_.reset();
    window_.reset();
  }
  world_.reset();
  ResetClassWideState();
  prefs_ = std::make_unique<MemoryPrefsStore>();
  StartStillGame(10);
  OpenWindow();
  FramesFor(1.5);  // rows of blocks come down; the light still glows
  ExpectTheSameFrame("a game in play");
}

}  // namespace
}  // namespace sc
