// An open panel covers everything under it: each modal panel of the game (the top 10, the
// quit question, the pause, revive and game-over screens, an ad card) is drawn after every
// control under it, and a press at any of those controls, or a focus key, reaches none.
// Headless, on the fixed clock.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flow/game_controller.h"
#include "game_fixture.h"
#include "platform/ui/focus.h"
#include "platform/ui/ui.h"
#include "scenes/control_names.h"
#include "scenes/skin_builder.h"
#include "services/ad_controls.h"
#include "services/local_ad_service.h"

namespace sc::testing {
namespace {

bool Inside(const GameObject& object, const GameObject& root) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

class ModalPanelTest : public GameFixture {
 protected:
  void Configure(WorldServices& services) override {
    if (!withAds_) return;
    LocalAdService::Config c;
    c.ids = DefaultSettings().ads.ids();
    c.readyDelay = 1;
    c.cardLength = 5;
    c.mode = AdMode::Fill;
    auto ads = std::make_unique<LocalAdService>(c);
    ads_ = ads.get();
    services.ads = std::move(ads);
  }

  // Where each UI object is drawn, as the renderer walks the drawing order.
  std::map<const GameObject*, int> DrawnAt() {
    std::vector<UiSystem::DrawRoot> order;
    UiSystem::DrawOrder(world(), order);
    std::map<const GameObject*, int> at;
    int next = 0;
    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
      if (!o.activeSelf()) return;
      at[&o] = next++;
      for (const GameObject* c : o.children())
        if (!UiSystem::DrawnApart(*c)) walk(*c);
    };
    for (const UiSystem::DrawRoot& r : order) walk(*r.object);
    return at;
  }

  // Every control shown on the screen outside `panel`, by name.
  std::vector<const UiButton*> ControlsBeneath(const GameObject& panel) {
    std::vector<const UiButton*> out;
    for (const auto& o : world().objects()) {
      const auto* b = o->GetComponent<UiButton>();
      if (!b || o->isTemplate() || !o->activeInHierarchy() || Inside(*o, panel)) continue;
      if (Vec2 c = Centre(*b); c.x >= 0 && c.y >= 0 && c.x <= world().screenWidth() && c.y <= world().screenHeight())
        out.push_back(b);
    }
    return out;
  }

  Vec2 Centre(const UiButton& b) {
    float x, y, w, h;
    UiSystem::ScreenRect(world(), b.gameObject(), b.size, x, y, w, h);
    return {x + w / 2, y + h / 2};
  }

  bool withAds_ = false;
  LocalAdService* ads_ = nullptr;
};

TEST_F(ModalPanelTest, NoControlUnderAnOpenPanelReactsToAPress) {
  struct Case {
    const char* panel;
    bool ads;
    std::function<GameObject*()> open;  // opens the panel the game's way
    std::vector<std::string> beneath;   // controls that must be among those under it
  };
  const std::vector<Case> cases = {
      {"top 10",
       false,
       [this] {
         Start();
         ClickNamed("Top 10");
         return world().Find("Leaderboard Panel");
       },
       {"Start", std::string(kSkinNextName), std::string(kSkinBackName), "Music Switch", "Sound Switch", "Rate"}},
      {"quit",
       false,
       [this] {
         Start();
         BackKey();
         return world().Find("Quit Panel");
       },
       {"Start", std::string(kSkinNextName), "Top 10"}},
      {"pause",
       false,
       [this] {
         StartStillGame(4);
         ClickNamed("Pause");
         return world().Find("Pause Indicator");
       },
       {"Pause"}},
      {"revive",
       false,
       [this] {
         StartStillGame(4);
         SetSegments(0);
         gc().OpenRevieveScreen();
         Frame();
         return world().Find("Revive Canvas");
       },
       {"Pause"}},
      {"game over",
       false,
       [this] {
         StartStillGame(4);
         gc().SetGameover();
         Frame();
         return world().Find("Game Over Canvas");
       },
       {"Pause"}},
      {"ad card over the game over",
       true,
       [this] {
         StartStillGame(4);
         FramesFor(2);  // the interstitial has loaded
         gc().SetGameover();
         Frame();
         return ads_->card();
       },
       {std::string(control::kContinue), std::string(control::kRestart), std::string(control::kWatchVideo)}},
      {"ad card over the quit question",
       true,
       [this] {
         Start();
         FramesFor(2);
         BackKey();
         return ads_->card();
       },
       {"Quit Yes", "Quit No", "Start"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    world_.reset();
    ResetClassWideState();
    withAds_ = c.ads;
    GameObject* panel = c.open();
    ASSERT_NE(panel, nullptr);
    const Ref<GameObject> open(panel);
    std::vector<std::string> clicked;
    world().SetButtonClickListener([&](const UiButton& b) { clicked.push_back(b.gameObject().name); });
    const std::vector<const UiButton*> beneath = ControlsBeneath(*panel);
    std::vector<std::string> names;
    for (const UiButton* b : beneath) names.push_back(b->gameObject().name);
    for (const std::string& name : c.beneath)
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " is under the panel";

    const std::map<const GameObject*, int> drawn = DrawnAt();
    for (const UiButton* b : beneath) {
      SCOPED_TRACE(b->gameObject().name);
      ASSERT_TRUE(drawn.count(panel));
      if (drawn.count(&b->gameObject())) {
        EXPECT_LT(drawn.at(&b->gameObject()), drawn.at(panel)) << "drawn over";
      }
      const Vec2 at = Centre(*b);
      if (const UiButton* hit = UiSystem::ButtonAt(world(), at); hit && Inside(hit->gameObject(), *panel))
        continue;  // the panel's own control lies there: a press is the panel's
      world().input().Press(at);
      Frame();
      world().input().Release();
      Frame();
      EXPECT_TRUE(clicked.empty()) << clicked.front();
      clicked.clear();
      ASSERT_TRUE(open && open->activeInHierarchy()) << "the panel is still open";
    }
    // The keyboard reaches only the panel's controls too.
    for (const UiButton* b : Focus::Order(world()))
      EXPECT_TRUE(Inside(b->gameObject(), *panel)) << b->gameObject().name;
  }
}

}  // namespace
}  // namespace sc::testing
