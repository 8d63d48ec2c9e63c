// The skins on the real game scene: the menu's carousel, the scrolling background and the
// skin each snake segment wears.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "flow/pref_keys.h"
#include "game_fixture.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "scenes/skin_builder.h"
#include "snake/bg_scroller.h"
#include "snake/snack_selection.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;

class SkinsTest : public GameFixture {
 protected:
  // The scene with "ColorCount" and "snakeID" stored as `stored` (none when unset).
  void StartWith(int stored, Settings settings = DefaultSettings()) {
    prefs_->SetInt(keys::ColorCount, stored);
    prefs_->SetInt(keys::SnakeId, stored);
    Start(settings);
  }
  SnackSelection& carousel() { return *world().FindObjectOfType<SnackSelection>(); }
  BGScroller& background() { return *world().FindObjectOfType<BGScroller>(); }
  float panelX() { return carousel().countyFlagPanel->localPosition.x; }
  std::string backgroundTexture() {
    const Sprite* t = background().renderer->sharedMaterial->mainTexture();
    return t ? t->name : "";
  }
  float backgroundOffset() { return background().renderer->sharedMaterial->GetTextureOffset(Material::kMainTexture).y; }
  std::string previewSprite() { return carousel().snakeOnMainMenu->sprite->name; }
  static std::string Look(const GameObject& segment, std::size_t child) {
    const auto* sr = segment.child(child)->GetComponent<SpriteRenderer>();
    return sr && sr->sprite ? sr->sprite->name : "";
  }
  // Lets any slide run out (a slide is at most 25 frames at the shipped step).
  void Settle() { Frame(40); }
};

// One step a frame of 500 x 0.02 = 10 units: a position is 20 frames away.
Settings StepOf(float fixedStep, float imgSetSize = 200) {
  Settings s = DefaultSettings();
  s.physics.fixedStep = fixedStep;
  s.skins.imgSetSize = imgSetSize;
  return s;
}

TEST_F(SkinsTest, TheCarouselStartsAtTheStoredPosition) {
  const struct {
    int stored;
    int count;
    float x;
    const char* preview;
    bool back, next;
  } cases[] = {
      {0, 0, 0, "preview_0", false, true},
      {1, 1, -200, "preview_1", true, true},
      {2, 2, -400, "preview_2", true, false},
      {7, 0, 0, "preview_0", false, true},  // never written by the game: shows position 0
      {-1, 0, 0, "preview_0", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    prefs_ = std::make_unique<MemoryPrefsStore>();
    StartWith(c.stored);
    EXPECT_EQ(carousel().count, c.count);
    EXPECT_EQ(carousel().value, static_cast<int>(c.x));
    EXPECT_EQ(panelX(), c.x);
    EXPECT_EQ(previewSprite(), c.preview);
    EXPECT_EQ(carousel().BackBtn->interactable, c.back);
    EXPECT_EQ(carousel().NextBtn->interactable, c.next);
    EXPECT_EQ(backgroundTexture(), c.stored >= 0 && c.stored <= 2 ? "bg_" + std::to_string(c.stored) : "bg_0");
  }
}

// The start places the panel 200 units a position whatever imgSetSize is; the slides use
// imgSetSize and stop on the first frame at or past their target, without snapping to it.
TEST_F(SkinsTest, TheStartUses200AStepAndTheSlidesImgSetSize) {
  const struct {
    float imgSetSize;
    int stored;
    bool forward;
    float startX, endX;
  } cases[] = {
      {195, 1, true, -200, -390},  // from -200 to the target -390 in steps of 10
      {195, 0, true, 0, -200},     // overshoots the target -195 and stays there
      {190, 2, false, -400, -190},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.imgSetSize) + " from " + std::to_string(c.stored));
    prefs_ = std::make_unique<MemoryPrefsStore>();
    StartWith(c.stored, StepOf(0.02f, c.imgSetSize));
    EXPECT_EQ(panelX(), c.startX);
    ClickNamed(c.forward ? kSkinNextName : kSkinBackName);
    Settle();
    EXPECT_FLOAT_EQ(panelX(), c.endX);
  }
}

// Each button press from each position: the new position, what is stored (both keys, the
// same value), the background at once, the preview, and the slide of 10 units a frame.
TEST_F(SkinsTest, EachStepStoresTheSkinAndSlidesThePanel) {
  const struct {
    int stored;
    std::string_view button;
    int count;  // after the press; also what both keys hold
    float endX;
    int framesMoving;  // frames in which the panel moved
  } cases[] = {
      {0, kSkinNextName, 1, -200, 20}, {1, kSkinNextName, 2, -400, 20}, {2, kSkinNextName, 2, -400, 0},
      {1, kSkinBackName, 0, 0, 20},    {2, kSkinBackName, 1, -200, 20}, {0, kSkinBackName, 0, 0, 0},
      {7, kSkinNextName, 1, -200, 20}, {7, kSkinBackName, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " " + std::string(c.button));
    prefs_ = std::make_unique<MemoryPrefsStore>();
    StartWith(c.stored, StepOf(0.02f));
    const float before = panelX();
    GameObject* button = world().Find(c.button);
    ASSERT_NE(button, nullptr);
    float x, y, w, h;
    ASSERT_TRUE(UiSystem::ScreenRect(world(), *button, button->GetComponent<UiButton>()->size, x, y, w, h));
    world().input().Press({x + w / 2, y + h / 2});
    Frame();
    world().input().Release();
    Frame();  // pressed here: the first step of the slide follows in the same frame
    EXPECT_EQ(carousel().count, c.count);
    const int stored = c.framesMoving ? c.count : c.stored;  // a press that does nothing stores nothing
    EXPECT_EQ(prefs().GetInt(keys::ColorCount, -99), stored);
    EXPECT_EQ(prefs().GetInt(keys::SnakeId, -99), stored);
    if (c.framesMoving) {
      EXPECT_EQ(backgroundTexture(), "bg_" + std::to_string(c.count)) << "the background changes at once";
      EXPECT_EQ(previewSprite(), "preview_" + std::to_string(c.count));
    }
    int moving = panelX() != before ? 1 : 0;
    for (int i = 0; i < 40; ++i) {
      const float x0 = panelX();
      Frame();
      if (panelX() != x0) {
        EXPECT_FLOAT_EQ(std::abs(panelX() - x0), 10);
        ++moving;
      }
    }
    EXPECT_EQ(moving, c.framesMoving);
    EXPECT_FLOAT_EQ(panelX(), c.endX);
    EXPECT_FALSE(carousel().isMoving);
    EXPECT_FALSE(carousel().isMovingBack);
  }
}

TEST_F(SkinsTest, ButtonsFollowThePositionAsItChanges) {
  StartWith(0);
  const struct {
    std::string_view press;
    bool back, next;
  } steps[] = {{kSkinNextName, true, true},
               {kSkinNextName, true, false},
               {kSkinBackName, true, true},
               {kSkinBackName, false, true}};
  for (const auto& s : steps) {
    ClickNamed(s.press);
    Settle();
    EXPECT_EQ(carousel().BackBtn->interactable, s.back) << carousel().count;
    EXPECT_EQ(carousel().NextBtn->interactable, s.next) << carousel().count;
  }
  // A press on a button that is not interactable does nothing.
  ClickNamed(kSkinBackName);
  EXPECT_EQ(carousel().count, 0);
  EXPECT_EQ(prefs().GetInt(keys::ColorCount, -99), 0);
}

// The steps' own guards: Next at the last skin and Back at the first change nothing. The
// buttons are off there, but a click and Enter in one frame reach the operation twice.
TEST_F(SkinsTest, NextAtTheLastSkinAndBackAtTheFirstChangeNothing) {
  const struct {
    int stored;
    void (SnackSelection::*step)();
    const char* what;
  } cases[] = {{2, &SnackSelection::Next, "Next at the last"}, {0, &SnackSelection::Back, "Back at the first"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prefs_ = std::make_unique<MemoryPrefsStore>();
    StartWith(c.stored, StepOf(0.02f));
    Settle();
    const float x = panelX();
    const std::string preview = previewSprite(), texture = backgroundTexture();
    const std::uint64_t revision = prefs().revision();
    (carousel().*c.step)();
    EXPECT_EQ(carousel().count, c.stored);
    EXPECT_FALSE(carousel().isMoving);
    EXPECT_FALSE(carousel().isMovingBack);
    EXPECT_EQ(prefs().revision(), revision) << "nothing stored";
    EXPECT_EQ(previewSprite(), preview);
    EXPECT_EQ(backgroundTexture(), texture);
    Settle();
    EXPECT_EQ(panelX(), x);
    EXPECT_EQ(carousel().count, c.stored);
  }
  // One step and a second call in the same frame: the second meets the edge.
  prefs_ = std::make_unique<MemoryPrefsStore>();
  StartWith(1, StepOf(0.02f));
  carousel().Next();
  carousel().Next();
  Settle();
  EXPECT_EQ(carousel().count, 2);
  EXPECT_FLOAT_EQ(panelX(), -400);
  EXPECT_EQ(prefs().GetInt(keys::ColorCount, -99), 2);
}

// The cards stand one slide (imgSetSize) apart on the panel: at every position the chosen
// card is centred in the window and its neighbours lie wholly outside it.
TEST_F(SkinsTest, EachPositionCentresItsCardInTheWindowAlone) {
  const struct {
    float imgSetSize;
    int stored;
    int forward;  // Next presses after the start
  } cases[] = {{200, 0, 0}, {200, 1, 0}, {200, 2, 0}, {200, 0, 2}, {240, 0, 1}, {240, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.imgSetSize) + " from " + std::to_string(c.stored) + " +" + std::to_string(c.forward));
    prefs_ = std::make_unique<MemoryPrefsStore>();
    StartWith(c.stored, StepOf(0.02f, c.imgSetSize));
    for (int i = 0; i < c.forward; ++i) {
      ClickNamed(kSkinNextName);
      Settle();
    }
    const int shown = c.stored + c.forward;
    ASSERT_EQ(carousel().count, shown);
    const GameObject& window = *world().Find("Skin Window");
    const float halfWindow = window.GetComponent<UiRectMask>()->size.x / 2;
    EXPECT_EQ(halfWindow, c.imgSetSize / 2);
    for (int card = 0; card < kSkinCount; ++card) {
      const GameObject* o = world().Find("Skin Card " + std::to_string(card));
      ASSERT_NE(o, nullptr);
      const float dx = o->position().x - window.position().x;
      const float halfCard = o->GetComponent<UiImage>()->size.x / 2;
      if (card == shown) {
        EXPECT_NEAR(dx, 0, 1e-3f) << "card " << card << " centred";
        EXPECT_LE(halfCard, halfWindow) << "and whole";
      } else {
        EXPECT_GE(std::abs(dx) - halfCard, halfWindow) << "card " << card << " outside the window";
      }
    }
  }
}

// The snake wears the skin its segments loaded: at creation, when hidden on the menu and
// when the game starts.
TEST_F(SkinsTest, SegmentsWearTheSkinStoredWhenTheyLoadedIt) {
  StartWith(0);
  FramesFor(0.2f);  // the first body, hidden on the menu with skin 0
  ASSERT_EQ(snake().BodyParts.size(), 4u);
  ClickNamed(kSkinNextName);
  ClickNamed(kSkinNextName);
  EXPECT_EQ(Look(*snake().BodyParts[0], 1), "head_0") << "the menu's snake keeps its skin until the game starts";
  ClickNamed("Start");
  ASSERT_EQ(GameController::gameState, State::GAME);
  for (const auto& segment : snake().BodyParts) {
    EXPECT_EQ(Look(*segment, 1), "head_2");
    EXPECT_EQ(Look(*segment, 2), "body_2");
  }
  const struct {
    int storedBefore;  // "snakeID" when the segment is made
    const char* head;
    const char* body;
  } made[] = {{2, "head_2", "body_2"}, {1, "head_1", "body_1"}, {9, "head_1", "body_1"}};
  // Food adds segments with the skin stored then; one outside the skins keeps the template's.
  for (const auto& m : made) {
    prefs().SetInt(keys::SnakeId, m.storedBefore);
    snake().AddBodyPart();
    const GameObject& tail = *snake().BodyParts.back();
    EXPECT_EQ(Look(tail, 2), m.storedBefore == 9 ? "body_0" : m.body) << m.storedBefore;
    EXPECT_EQ(Look(tail, 1), m.storedBefore == 9 ? "head_0" : m.head) << m.storedBefore;
  }
  EXPECT_EQ(Look(*snake().BodyParts[0], 1), "head_2") << "older segments keep theirs";

  // A revive grows a new snake with the stored skin.
  prefs().SetInt(keys::SnakeId, 1);
  for (const auto& s : snake().BodyParts) world().Destroy(*s);
  snake().BodyParts.clear();
  gc().OpenRevieveScreen();
  gc().CheckForRevive();
  FramesFor(0.3f);
  ASSERT_EQ(GameController::gameState, State::GAME);
  ASSERT_EQ(snake().BodyParts.size(), 4u);
  EXPECT_EQ(Look(*snake().BodyParts[0], 1), "head_1");
  EXPECT_EQ(Look(*snake().BodyParts[3], 2), "body_1");
}

TEST(BGScrollerOffsetTest, FollowsTheAbsoluteTimeWrapped) {
  const struct {
    double time;
    float speed, offset;
  } cases[] = {{12.5, 0.1f, 0.25f},  {0, 0.1f, 0}, {10, 0.1f, 0}, {15, 0.1f, 0.5f},
               {12.5, -0.1f, 0.75f}, {3, 0, 0},    {1e300, 1, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(BGScroller::OffsetAt(c.time, c.speed), c.offset, 1e-5) << c.time << " x " << c.speed;
}

TEST_F(SkinsTest, TheBackgroundScrollsWithTimeAndStandsStillWhilePaused) {
  StartWith(0);
  FramesFor(0.2f);
  ClickNamed("Start");
  FramesFor(2);
  const float speed = background().scrollSpeed;
  ASSERT_GT(speed, 0);
  EXPECT_FLOAT_EQ(backgroundOffset(), BGScroller::OffsetAt(world().time().time, speed));
  ClickNamed("Pause");
  const float paused = backgroundOffset();
  FramesFor(3);
  EXPECT_EQ(backgroundOffset(), paused) << "stands still while paused";
  ClickNamed("Resume");
  // It jumps to the value for the time now, as if it had never stopped.
  EXPECT_FLOAT_EQ(backgroundOffset(), BGScroller::OffsetAt(world().time().time, speed));
  EXPECT_GT(backgroundOffset() - paused, 0.9f * 3 * speed);
}

TEST_F(SkinsTest, TheBackgroundCoversTheViewAndKeepsAStoredSkinItCannotShow) {
  StartWith(1);
  GameObject& quad = background().gameObject();
  EXPECT_FLOAT_EQ(quad.lossyScale().x, 10.0f * 540 / 960);
  EXPECT_FLOAT_EQ(quad.lossyScale().y, 10.0f);
  EXPECT_EQ(quad.parent(), &world().mainCamera()->gameObject()) << "it moves with the view";
  world().SetScreenSize(960, 960);
  Frame();
  EXPECT_FLOAT_EQ(quad.lossyScale().x, 10.0f) << "a resized window is covered again";

  background().SetNewTexture(5);
  EXPECT_EQ(Get(prefs(), keys::SnakeId), 5) << "stored even outside the textures";
  EXPECT_EQ(backgroundTexture(), "bg_1");
}

// The rest of the menu is laid out around the carousel: it stays in its band.
TEST_F(SkinsTest, TheCarouselStaysInItsBand) {
  StartWith(0);
  GameObject* root = world().Find("Skin Carousel");
  ASSERT_NE(root, nullptr);
  std::vector<const GameObject*> pending{root};
  int checked = 0;
  while (!pending.empty()) {
    const GameObject* o = pending.back();
    pending.pop_back();
    for (const GameObject* c : o->children()) pending.push_back(c);
    Vec2 size{};
    if (auto* i = o->GetComponent<UiImage>()) size = i->size;
    if (auto* m = o->GetComponent<UiRectMask>()) size = m->size;
    if (size.y == 0) continue;
    const float y = o->position().y;
    // Pictures on the sliding panel show only through the window, whose rectangle counts.
    if (o->parent() && o->parent()->name == "Skin Panel") continue;
    EXPECT_GE(y - size.y / 2, kSkinBandBottom) << o->name;
    EXPECT_LE(y + size.y / 2, kSkinBandTop) << o->name;
    ++checked;
  }
  EXPECT_GE(checked, 4);
}

}  // namespace
}  // namespace sc::testing
