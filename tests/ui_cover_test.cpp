#include "platform/ui/ui_cover.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/ui.h"
#include "world_fixture.h"

namespace sc {
namespace {

constexpr int kW = 540, kH = 960;

class UiCoverTest : public testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldServices services;
    services.screenWidth = kW;
    services.screenHeight = kH;
    services.assets = GameAssets();
    MakeWorld(std::move(services));
  }
  // A plain rectangle of the canvas, `top` pixels down from its top edge, opaque unless said.
  UiImage& Band(const std::string& name, float top, float height, float width = 600, GameObject* parent = nullptr) {
    GameObject& o = world_->CreateObject(name, parent);
    o.localPosition = {0, kH / 2.0f - top - height / 2, 0};
    auto& image = o.AddComponent<UiImage>();
    image.size = {width, height};
    image.color = {0.1f, 0.1f, 0.2f, 1};
    return image;
  }
  std::optional<PixelRect> Shown() { return WorldShownRect(*world_, kW, kH); }
};

// An opaque bar along the top or bottom keeps the world off its rows but one; both at once
// leave the rows between them.
TEST_F(UiCoverTest, OpaqueBandsAlongTheTopOrBottomTakeTheirRows) {
  EXPECT_FALSE(Shown().has_value()) << "no UI: the whole window";
  Band("HUD Bar", -10, 188);  // reaches above the window: rows 0..177 painted
  std::optional<PixelRect> shown = Shown();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->x, 0);
  EXPECT_EQ(shown->w, kW);
  EXPECT_EQ(shown->y, 177);
  EXPECT_EQ(shown->y + shown->h, kH);

  Band("Footer", 900, 80);
  shown = Shown();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->y, 177);
  EXPECT_EQ(shown->y + shown->h, 901);

  // A band far larger than the window leaves no row to the world.
  Band("Curtain", -1e30f, 2e30f);
  shown = Shown();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->h, 0);
}

// Whatever may leave a pixel of the band unpainted, or paints it translucently, covers
// nothing.
TEST_F(UiCoverTest, OnlyUnmaskedFullyOpaquePlainBandsCover) {
  struct Case {
    const char* what;
    std::function<void(UiImage&)> change;
  };
  const Case cases[] = {
      {"narrower than the window", [](UiImage& i) { i.size.x = 500; }},
      {"away from the edges",
       [](UiImage& i) {
         i.gameObject().localPosition = {0, 0, 0};
       }},
      {"a colour below full alpha", [](UiImage& i) { i.color.a = 0.99f; }},
      {"a picture", [&](UiImage& i) { i.sprite = &world_->assets().GetSprite("panel"); }},
      {"a radial fill part-way", [](UiImage& i) { i.radialFill = true, i.fillAmount = 0.5f; }},
      {"switched off", [](UiImage& i) { i.enabled = false; }},
      {"an inactive object", [](UiImage& i) { i.gameObject().SetActive(false); }},
      {"under a faded canvas group",
       [](UiImage& i) { i.gameObject().parent()->AddComponent<CanvasGroup>().alpha = 0.5f; }},
      {"under a mask",
       [](UiImage& i) {
         i.gameObject().parent()->AddComponent<UiRectMask>().size = {600, 1000};
       }},
      {"under a control that cannot be pressed",
       [](UiImage& i) { i.gameObject().parent()->AddComponent<UiButton>().interactable = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    GameObject& screen = world_->CreateObject("Screen");
    UiImage& bar = Band("HUD Bar", 0, 178, 600, &screen);
    ASSERT_TRUE(Shown().has_value());
    c.change(bar);
    EXPECT_FALSE(Shown().has_value());
  }
}

}  // namespace
}  // namespace sc
