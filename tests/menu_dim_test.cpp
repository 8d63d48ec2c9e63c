// The field behind the menu reads dimmed, as under a panel: the first pellet row, placed
// when the scene starts, never shows its colour around the start control, and the dim goes
// with the menu when a game starts. The menu drawn without and with its dim is kept as test
// outputs (build/*/test-output/menu_field_undimmed.png and menu_field_dimmed.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "game_fixture.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/ui/ui.h"
#include "scenes/control_names.h"

namespace sc::testing {
namespace {

namespace fs = std::filesystem;
using State = GameController::GameState;

class MenuDimTest : public GameFixture {
 protected:
  // The menu screen's own picture: the dim under everything on it.
  UiImage& Dim() {
    GameObject* menu = world().Find("Menu");
    EXPECT_NE(menu, nullptr);
    UiImage* dim = menu ? menu->GetComponent<UiImage>() : nullptr;
    EXPECT_NE(dim, nullptr) << "the menu has no dim";
    return *dim;
  }

  // The frame drawn headless, kept as a test output when `name` is given.
  RgbaImage Draw(const std::string& name = {}) {
    SdlRenderer renderer(world().screenWidth(), world().screenHeight(), world().assets());
    renderer.Draw(world());
    if (!name.empty()) {
      const fs::path dir = fs::path(SNAKE_BUILD_DIR) / "test-output";
      fs::create_directories(dir);
      EXPECT_TRUE(renderer.SaveScreenshot(dir / (name + ".png"))) << name;
    }
    std::optional<RgbaImage> frame = renderer.ReadFrame();
    EXPECT_TRUE(frame.has_value());
    return frame ? std::move(*frame) : RgbaImage{};
  }

  void Rect(std::string_view name, Vec2 size, float& x, float& y, float& w, float& h) {
    const GameObject* o = world().Find(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(UiSystem::ScreenRect(world(), *o, size, x, y, w, h)) << name;
  }

  // Pixels of a pellet's bright yellow in the band from the start control's top down to the
  // icon row's, the start control itself (yellow too) left out.
  int PelletPixels(const RgbaImage& frame) {
    float px, py, pw, ph, rx, ry, rw, rh;
    Rect(control::kStart, world().Find(control::kStart)->GetComponent<UiButton>()->size, px, py, pw, ph);
    Rect("Icon Row Back", world().Find("Icon Row Back")->GetComponent<UiImage>()->size, rx, ry, rw, rh);
    int n = 0;
    for (int y = static_cast<int>(py); y < static_cast<int>(ry); ++y)
      for (int x = 0; x < frame.width; ++x) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        if (fx >= px - 4 && fx <= px + pw + 4 && fy <= py + ph + 4) continue;
        const auto p = frame.At(x, y);
        if (p[0] > 180 && p[1] > 120 && p[2] < 100) ++n;
      }
    return n;
  }
};

TEST_F(MenuDimTest, ThePelletRowNeverShowsItsColourAroundThePlayControl) {
  Start();
  FramesFor(0.5);
  ASSERT_EQ(GameController::gameState, State::MENU);
  UiImage& dim = Dim();
  dim.enabled = false;
  const int undimmed = PelletPixels(Draw("menu_field_undimmed"));
  dim.enabled = true;
  const int dimmed = PelletPixels(Draw("menu_field_dimmed"));
  EXPECT_GT(undimmed, 50) << "without the dim the pellets peek out under the start control";
  EXPECT_EQ(dimmed, 0);
  EXPECT_FALSE(dim.raycastTarget) << "the dim takes no press";
}

// Drawn with and without the dim's picture, the frame is the same once a game runs: the
// menu's screen, faded out, draws nothing of it. On the menu the two differ.
TEST_F(MenuDimTest, TheDimGoesWhenAGameStarts) {
  Start();
  FramesFor(0.2);
  const auto differs = [&] {
    UiImage& dim = Dim();
    dim.enabled = false;
    const RgbaImage without = Draw();
    dim.enabled = true;
    return Draw().pixels != without.pixels;
  };
  EXPECT_TRUE(differs()) << "the menu is dimmed";
  ClickNamed(control::kStart);
  ASSERT_EQ(GameController::gameState, State::GAME);
  EXPECT_FALSE(differs()) << "the field is dimmed in play";
}

}  // namespace
}  // namespace sc::testing
