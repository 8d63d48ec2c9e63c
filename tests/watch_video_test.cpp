// The game-over screen's rewarded-video offer: its countdown, fill and text. Headless, on
// the fixed clock.
#include "menus/watch_video.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/ui.h"
#include "world_fixture.h"

namespace sc::testing {
namespace {

class WatchVideoTest : public WorldFixture {
 protected:
  void SetUp() override {
    MakeWorld();
    screen_ = &world_->CreateObject("Screen");
    GameObject& button = world_->CreateObject("Video Button", screen_);
    image_ = &button.AddComponent<UiImage>();
    image_->radialFill = true;
    text_ = &world_->CreateObject("Countdown", screen_).AddComponent<UiText>();
    text_->text.assign(1, '?');  // not = "?": GCC 12 at -O3 warns (-Wrestrict, wrongly) on that
    offer_ = &world_->CreateObject("Offer", screen_).AddComponent<WatchVideo>();
    offer_->watchVideoBtn = &button;
    offer_->remainingTime = text_;
    offer_->baseValue = offer_->timeToDisapear = 10;
    button.SetActive(false);
  }
  GameObject& button() { return image_->gameObject(); }

  GameObject* screen_ = nullptr;
  UiImage* image_ = nullptr;
  UiText* text_ = nullptr;
  WatchVideo* offer_ = nullptr;
};

TEST_F(WatchVideoTest, FirstEnableComesBeforeTheStart) {
  Frame();
  EXPECT_EQ(text_->text, "10");
  EXPECT_EQ(image_->fillAmount, 1);
  EXPECT_EQ(offer_->baseValue, 10);
  EXPECT_EQ(offer_->timeToDisapear, 10);
  EXPECT_EQ(WatchVideo::_instance.get(), offer_);
  EXPECT_EQ(offer_->count, 0);  // the button is hidden: nothing armed
}

// "10", then "9" ... "5"; fill 0.5 at 7.5; gone 10 s after the countdown began, 0.8 s after
// the button showed; the next showing counts from 10 again.
TEST_F(WatchVideoTest, CountdownFromShowToGone) {
  Frame();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    screen_->SetActive(false);  // the screen goes and comes back: enabled again
    screen_->SetActive(true);
    EXPECT_EQ(text_->text, "10");
    EXPECT_EQ(image_->fillAmount, 1);
    button().SetActive(true);
    const double shown = Now();
    Frame();
    EXPECT_EQ(offer_->count, 1);
    std::vector<std::string> texts{text_->text};
    double began = -1, gone = -1;
    bool checkedHalf = false;
    while (Now() - shown < 15 && gone < 0) {
      Frame();
      if (offer_->isRenew && began < 0) began = Now();
      if (!button().activeSelf()) {
        gone = Now();
        break;
      }
      if (texts.back() != text_->text) texts.push_back(text_->text);
      if (!checkedHalf && offer_->timeToDisapear <= 7.5f) {
        EXPECT_NEAR(image_->fillAmount, 0.5f, 0.01f);
        EXPECT_NEAR(image_->fillAmount, (offer_->timeToDisapear - 5) / 5, 1e-5);
        checkedHalf = true;
      }
    }
    EXPECT_TRUE(checkedHalf);
    EXPECT_EQ(texts, (std::vector<std::string>{"10", "9", "8", "7", "6", "5"}));
    EXPECT_NEAR(began - shown, 0.8 + kDt, 2 * kDt);  // armed on the first frame after showing
    EXPECT_NEAR(gone - began, 10.0, 2 * kDt);
    EXPECT_LE(image_->fillAmount, 0.01f);  // just emptied
    EXPECT_FALSE(offer_->isRenew);
    EXPECT_EQ(offer_->count, 0);
    EXPECT_EQ(offer_->timeToDisapear, 10);
    // Still hidden: no new countdown until the button shows again.
    Frame(120);
    EXPECT_EQ(offer_->count, 0);
    EXPECT_EQ(offer_->timeToDisapear, 10);
  }
}

TEST_F(WatchVideoTest, HidingTheButtonFromOutsideDoesNotStopTheCountdown) {
  Frame();
  button().SetActive(true);
  Frame(static_cast<int>(2.0f / kDt));
  ASSERT_TRUE(offer_->isRenew);
  button().SetActive(false);
  const float before = offer_->timeToDisapear;
  Frame(60);
  EXPECT_NEAR(offer_->timeToDisapear, before - 0.5f, 1e-3);
  EXPECT_TRUE(offer_->isRenew);
}

TEST_F(WatchVideoTest, AZeroStartValueNeverFillsWithNaN) {
  offer_->baseValue = offer_->timeToDisapear = 0;
  Frame();
  button().SetActive(true);
  Frame(60);
  EXPECT_FALSE(std::isnan(image_->fillAmount));
  EXPECT_FALSE(button().activeSelf());  // below 5 at its first step
}

}  // namespace
}  // namespace sc::testing
