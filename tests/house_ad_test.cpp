// What the player meets outside play: the ad stand-in's house ad card, the menu's own icon
// for the other game, and the splash sting under the sound switch. Headless, fixed clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "flow/pref_keys.h"
#include "game/layers.h"
#include "game_fixture.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/ui/ui.h"
#include "recording_audio.h"
#include "scenes/settings.h"
#include "scenes/splash_scene.h"
#include "services/ad_controls.h"
#include "services/local_ad_service.h"
#include "world_fixture.h"

namespace sc::testing {
namespace {

Settings GameSettings() { return LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json"); }

// Every text under `root`, in build order.
void Texts(const GameObject& root, std::vector<std::string>& out) {
  if (const UiText* t = root.GetComponent<UiText>()) out.push_back(t->text);
  for (const GameObject* child : root.children()) Texts(*child, out);
}

class HouseAdTest : public WorldFixture {
 protected:
  static LocalAdService::Config Filling(float cardLength) {
    LocalAdService::Config c;
    c.ids = {"7000001", "7000002", "7000003", "vidvid", "rewardedVideo", "banban"};
    c.cardLength = cardLength;
    c.mode = AdMode::Fill;
    return c;
  }
  // A world whose ad service is the stand-in made from `c`, started and one frame on.
  LocalAdService& StartAds(const LocalAdService::Config& c, bool test) {
    auto ads = std::make_unique<LocalAdService>(c);
    LocalAdService& service = *ads;
    WorldServices services;
    services.ads = std::move(ads);
    services.assets = GameAssets();
    MakeWorld(std::move(services));
    service.initialize("7000001", test);
    Frame();
    return service;
  }
};

TEST_F(HouseAdTest, TheCardIsAHouseAdThatNeverShowsAnId) {
  for (const bool test : {false, true})
    for (const char* placement : {"vidvid", "rewardedVideo"}) {
      SCOPED_TRACE(std::string(placement) + (test ? " test mode" : ""));
      const LocalAdService::Config c = Filling(3);
      LocalAdService& service = StartAds(c, test);
      ASSERT_TRUE(service.isReady(placement));
      service.show(placement);
      ASSERT_NE(service.card(), nullptr);
      std::vector<std::string> texts;
      Texts(*service.card(), texts);
      const auto has = [&](const std::string& s) { return std::find(texts.begin(), texts.end(), s) != texts.end(); };
      EXPECT_TRUE(has(c.houseAd.title));
      EXPECT_TRUE(has(test ? "Sponsored (test ad)" : "Sponsored"));
      for (const std::string& text : texts)
        for (const char* id : {"7000001", "7000002", "7000003", "vidvid", "rewardedVideo", "banban"})
          EXPECT_EQ(text.find(id), std::string::npos) << text;
      const GameObject* art = service.card()->FindChild("Ad Art");
      ASSERT_NE(art, nullptr);
      const UiImage* image = art->GetComponent<UiImage>();
      ASSERT_NE(image->sprite, nullptr);
      EXPECT_EQ(image->sprite->name, c.houseAd.art);
      EXPECT_NE(service.card()->FindChild(adcard::kCountdown), nullptr);
      EXPECT_NE(service.card()->FindChild(adcard::kClose), nullptr);
    }
}

TEST_F(HouseAdTest, ACardWithoutItsArtStillShowsAndEnds) {
  LocalAdService::Config c = Filling(1);
  c.houseAd.art = "no_such_sprite";
  LocalAdService& service = StartAds(c, false);
  service.show("vidvid");
  ASSERT_NE(service.card(), nullptr);
  EXPECT_EQ(service.card()->FindChild("Ad Art")->GetComponent<UiImage>()->sprite, nullptr);
  FramesFor(2);
  EXPECT_EQ(service.card(), nullptr);
}

// The sting starts once as the splash is built, and not at all with the sound switched off.
TEST_F(HouseAdTest, TheSplashStingObeysTheSoundSwitch) {
  const Settings settings = GameSettings();
  for (const int sound : {1, 0}) {
    SCOPED_TRACE("Sound " + std::to_string(sound));
    auto audio = std::make_unique<RecordingAudio>();
    RecordingAudio& heard = *audio;
    WorldServices services;
    services.audio = std::move(audio);
    services.assets = GameAssets();
    services.prefs = std::make_unique<MemoryPrefsStore>();
    services.prefs->SetInt(keys::Sound.name, sound);
    MakeWorld(std::move(services));
    world_->SetSceneBuilder(kSplashScene, [&settings](World& w) { BuildSplashScene(w, settings); });
    world_->LoadScene(kSplashScene);
    FramesFor(1.0);
    EXPECT_EQ(heard.Started("sting"), sound);
  }
}

class MenuIconTest : public GameFixture {};

// The other game's button wears its own icon (a grid of games), no longer a play triangle.
TEST_F(MenuIconTest, TheOtherGameButtonHasItsOwnIcon) {
  Start();
  const GameObject* button = world().Find("Other Game Icon");
  ASSERT_NE(button, nullptr);
  const UiImage* image = button->GetComponent<UiImage>();
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->shownSprite(), nullptr);
  EXPECT_EQ(image->shownSprite()->name, "icon_games");
}

}  // namespace
}  // namespace sc::testing
