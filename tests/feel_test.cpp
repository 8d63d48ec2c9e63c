// What a player sees of the field: block looks and their change at hits, the drawing order
// of labels and pickups, the HUD's bar and dimmed counts, the visible power tint, the hit
// effects, and screenshots of a few moments kept as test outputs (build/*/test-output/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "field/auto_destroy.h"
#include "field/block_flash.h"
#include "field/blocks_manager.h"
#include "field/food_manager.h"
#include "flow/power_kinds.h"
#include "game_fixture.h"
#include "menus/ui_manager.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "presentation/score_pop.h"
#include "snake/hit_box_behavior.h"

namespace sc::testing {
namespace {

namespace fs = std::filesystem;
using State = GameController::GameState;

class FeelTest : public GameFixture {
 protected:
  // A started block at (x, y) above the head, with the given life.
  AutoDestroy& Block(float x, float y, std::int64_t life) {
    GameObject& o = world().Instantiate(*gc().BM->BlockPrefab, Vec3{x, y, 0}, 0);
    Frame();
    auto& box = *o.GetComponent<AutoDestroy>();
    box.life = box.blockLife = box.blockLife1 = life;
    box.UpdateText();
    return box;
  }

  void Hit(AutoDestroy& box) {
    GameObject& head = *snake().BodyParts[0];
    head.GetComponent<HitBoxBehavior>()->OnCollisionEnter2D({&box.gameObject(), nullptr, {0, 0}});
  }

  static int Order(const GameObject& o) {
    if (auto* s = o.GetComponent<SpriteRenderer>()) return s->sortingOrder;
    if (auto* t = o.GetComponent<TextMesh>()) return t->sortingOrder;
    ADD_FAILURE() << o.name << " draws nothing";
    return 0;
  }

  FoodManager& food() { return *world().Find("Food Manager")->GetComponent<FoodManager>(); }

  // Draws the current frame offscreen and keeps it as a test output.
  void Screenshot(const std::string& name) {
    SdlRenderer renderer(world().screenWidth(), world().screenHeight(), world().assets());
    renderer.Draw(world());
    const fs::path dir = fs::path(SNAKE_BUILD_DIR) / "test-output";
    fs::create_directories(dir);
    EXPECT_TRUE(renderer.SaveScreenshot(dir / (name + ".png"))) << name;
  }
};

// Six distinct looks, none of them the food's; a block starts with any of them and every
// hit draws again, so each look turns up both at start and after hits.
TEST_F(FeelTest, BlocksShowEveryLookOfThePaletteAtStartAndAfterHits) {
  StartStillGame(40);
  const auto& looks = gc().BM->BlockPrefab->GetComponent<AutoDestroy>()->blockSprt;
  const std::set<const Sprite*> distinct(looks.begin(), looks.end());
  EXPECT_EQ(distinct.size(), 6u);
  const Sprite* pellet = food().FoodPrefab->GetComponent<SpriteRenderer>()->sprite;
  EXPECT_EQ(distinct.count(pellet), 0u) << "a block looks like food";
  std::set<const Sprite*> atStart, afterHits;
  for (int i = 0; i < 60; ++i) {
    AutoDestroy& box = Block(0, 20 + 2.0f * static_cast<float>(i), 30);
    atStart.insert(box.mySpr->sprite);
    Hit(box);
    EXPECT_EQ(box.life, 29);
    afterHits.insert(box.mySpr->sprite);
    Frame();
    world().Destroy(box.gameObject());
    SetSegments(40);
  }
  EXPECT_EQ(atStart, distinct);
  EXPECT_EQ(afterHits, distinct);
}

// Back to front: bars, blocks, the hit flash, pellets and pickups, the food's digit, the
// snake (tint halo, body, head), the block's digit, bursts, the length label. So a pickup
// never hides a block's number.
TEST_F(FeelTest, DrawingOrderKeepsEveryNumberOnTop) {
  StartStillGame(4);
  const GameObject& block = *gc().BM->BlockPrefab;
  const GameObject& segment = *snake().BodyPrefab;
  const GameObject& pellet = *food().FoodPrefab;
  const struct {
    const char* below;
    int belowOrder;
    const char* above;
    int aboveOrder;
  } cases[] = {
      {"bar", Order(*block.child(5)), "block", Order(block)},
      {"block", Order(block), "hit flash", Order(*block.child(7))},
      {"hit flash", Order(*block.child(7)), "pellet", Order(pellet)},
      {"pellet", Order(pellet), "pellet digit", Order(*pellet.child(0))},
      {"pickup", Order(*food().PowerPrefab), "block digit", Order(*block.child(0))},
      {"pellet digit", Order(*pellet.child(0)), "tint halo", Order(segment)},
      {"tint halo", Order(segment), "body look", Order(*segment.child(2))},
      {"body look", Order(*segment.child(2)), "head look", Order(*segment.child(1))},
      {"head look", Order(*segment.child(1)), "block digit", Order(*block.child(0))},
      {"block digit", Order(*block.child(0)), "length label", Order(snake().PartsAmountTextMesh->gameObject())},
  };
  for (const auto& c : cases) EXPECT_LT(c.belowOrder, c.aboveOrder) << c.below << " under " << c.above;
  const TextMesh& label = *snake().PartsAmountTextMesh;
  EXPECT_NE(label.backing, nullptr) << "the length label has its pill";
  EXPECT_GT(label.outlineWidth, 0);
  EXPECT_GT(block.child(0)->GetComponent<TextMesh>()->outlineWidth, 0);
}

// While the head grinds a block's lower edge, its length label (0.7 above it) and the
// block's digit stand apart: the label's pill ends below the digit's glyphs.
TEST_F(FeelTest, LengthLabelAndBlockDigitDoNotOverlapDuringAHit) {
  StartStillGame(12);
  const float blockSize = DefaultSettings().field.blockSize;
  const float headRadius = DefaultSettings().snake.segmentRadius;
  AutoDestroy& box = Block(0, 30, 20);
  const TextMesh& digit = *box.thisTextMesh;
  const TextMesh& label = *snake().PartsAmountTextMesh;
  // The head touching the block's bottom edge.
  const float headY = 30 - blockSize / 2 - headRadius;
  const float labelTop = headY + SnakeMovement::kLabelLift + label.characterSize * 0.375f + label.backingPadding.y;
  // Digits stand about 0.7 of a line high, centred on the line.
  const float digitBottom = digit.gameObject().position().y - digit.characterSize * 0.35f;
  EXPECT_LT(labelTop, digitBottom);
  EXPECT_LT(digit.gameObject().position().y + digit.characterSize * 0.35f, 30 + blockSize / 2) << "inside the block";
}

// Counts at 0 read dimmed, held ones in full, for each kind in the row.
TEST_F(FeelTest, InventoryCountsAtZeroAreDimmed) {
  StartStillGame(4);
  const struct {
    int count;
    bool dimmed;
  } cases[] = {{0, true}, {1, false}, {2, false}, {0, true}};
  for (const auto& c : cases)
    for (const PowerKind& kind : kPowerKinds) {
      SCOPED_TRACE(::testing::Message() << kind.displayName << " count " << c.count);
      prefs().SetInt(kind.countKey, c.count);
      Frame();
      const UiImage* icon = world().Find(std::string(kind.displayName) + " Icon")->GetComponent<UiImage>();
      EXPECT_EQ(icon->color.a < 0.5f, c.dimmed);
      if (kind.countText) {
        EXPECT_EQ((gc().*kind.countText)->color.a < 0.5f, c.dimmed);
      }
      prefs().SetInt(kind.countKey, 0);
    }
}

// Every game start deletes the counts: no count stored at all reads as none held, dimmed,
// as does one deleted after it was held.
TEST_F(FeelTest, InventoryIconsAreDimmedWhileNoCountIsStored) {
  StartStillGame(4);
  const auto dimmed = [&](const PowerKind& kind) {
    const UiImage* icon = world().Find(std::string(kind.displayName) + " Icon")->GetComponent<UiImage>();
    const bool iconDim = icon->color.a < 0.5f;
    if (kind.countText) {
      EXPECT_EQ((gc().*kind.countText)->color.a < 0.5f, iconDim) << "the count reads as its icon";
    }
    return iconDim;
  };
  for (const PowerKind& kind : kPowerKinds) {
    SCOPED_TRACE(kind.displayName);
    ASSERT_FALSE(prefs().HasKey(kind.countKey.name)) << "the start deleted it";
    EXPECT_TRUE(dimmed(kind)) << "none stored";
    prefs().SetInt(kind.countKey, 1);
    Frame();
    EXPECT_FALSE(dimmed(kind)) << "one held";
    prefs().DeleteKey(kind.countKey.name);
    Frame();
    EXPECT_TRUE(dimmed(kind)) << "deleted again";
  }
}

// The HUD bar is opaque and holds the score, the best score, the pause control and the
// whole inventory row.
TEST_F(FeelTest, HudBarBacksTheScoresAndTheInventoryRow) {
  StartStillGame(4);
  const GameObject& bar = *world().Find("HUD Bar");
  const UiImage& image = *bar.GetComponent<UiImage>();
  EXPECT_EQ(image.color.a, 1.0f);
  float bx, by, bw, bh;
  ASSERT_TRUE(UiSystem::ScreenRect(world(), bar, image.size, bx, by, bw, bh));
  EXPECT_LE(bx, 0);
  EXPECT_GE(bx + bw, static_cast<float>(world().screenWidth()));
  std::vector<std::string> inside = {"Score", "Best Score", "Best Label", "Pause"};
  for (const PowerKind& kind : kPowerKinds) {
    inside.push_back(std::string(kind.displayName));
    inside.push_back(std::string(kind.displayName) + " Icon");
  }
  const GameObject& screen = gc().GAME_CG->gameObject();
  for (const std::string& name : inside) {
    const auto& children = screen.children();
    const auto it =
        std::find_if(children.begin(), children.end(), [&](const GameObject* c) { return c->name == name; });
    const GameObject* o = it == children.end() ? nullptr : *it;
    ASSERT_NE(o, nullptr) << name;
    Vec2 size{0, 0};
    if (auto* t = o->GetComponent<UiText>())
      size = t->size;
    else if (auto* i = o->GetComponent<UiImage>())
      size = i->size;
    float x, y, w, h;
    ASSERT_TRUE(UiSystem::ScreenRect(world(), *o, size, x, y, w, h)) << name;
    EXPECT_GE(y, by - 0.5f) << name;
    EXPECT_LE(y + h, by + bh + 0.5f) << name;
  }
}

// A hit lights the block's flash, which fades within 0.12 s; a spent block throws its
// burst; a rising score pops and settles. Nothing of it runs while nothing happens.
TEST_F(FeelTest, HitsFlashSpentBlocksBurstAndTheScorePops) {
  StartStillGame(10);
  AutoDestroy& box = Block(0, 30, 2);
  const SpriteRenderer& flash = *box.gameObject().child(7)->GetComponent<SpriteRenderer>();
  const GameObject& scoreText = gc().ScoreText->gameObject();
  FramesFor(0.3f);  // the life set above may have flashed it
  EXPECT_FALSE(flash.enabled);
  EXPECT_EQ(scoreText.localScale.x, 1);

  Hit(box);
  Frame();
  EXPECT_TRUE(flash.enabled);
  EXPECT_GT(scoreText.localScale.x, 1.1f) << "the score pops";
  FramesFor(0.2f);
  EXPECT_FALSE(flash.enabled) << "the flash is over";
  EXPECT_EQ(scoreText.localScale.x, 1) << "the score settles";

  Hit(box);
  Frame();
  EXPECT_LE(box.life, 0);
  EXPECT_FALSE(flash.enabled) << "a spent block hides at once";
  const auto* burst = box.gameObject().child(1)->GetComponent<ParticleBurst>();
  EXPECT_GT(burst->alive(), 20) << "the spent block bursts";
  EXPECT_EQ(ScorePop::ScaleAt(0, 0.18f, 0.3f), 1);
  EXPECT_EQ(ScorePop::ScaleAt(0.18f, 0.18f, 0.3f), 1.3f);
}

// A running power colours each segment's halo, which reaches well beyond the head and body
// looks: visible around any skin.
TEST_F(FeelTest, PowerTintGlowsAroundEverySkin) {
  for (int skin = 0; skin < 3; ++skin) {
    SCOPED_TRACE(skin);
    world_.reset();
    ResetClassWideState();
    prefs_ = std::make_unique<MemoryPrefsStore>();
    prefs_->SetInt("snakeID", skin);
    StartStillGame(5);
    prefs().SetInt(Power(PowerId::DoubleSpeed).countKey, 1);
    Frame();
    for (const auto& segment : snake().BodyParts) {
      const auto* glow = segment->GetComponent<SpriteRenderer>();
      EXPECT_EQ(glow->color, Power(PowerId::DoubleSpeed).tint);
      for (std::size_t look : {1u, 2u}) {
        const auto* sprite = segment->child(look)->GetComponent<SpriteRenderer>();
        EXPECT_GT(glow->worldSize().x, 1.5f * sprite->worldSize().x) << "the halo shows around look " << look;
      }
    }
  }
}

// Three moments as a player sees them, kept as pictures: a row of blocks in several looks,
// a hit in progress with both numbers showing, and a power running with its timer.
TEST_F(FeelTest, ScreenshotsOfTheFieldAtAGlance) {
  StartStillGame(14);
  const float head = snake().BodyParts[0]->position().y;
  for (std::size_t i = 1; i < snake().BodyParts.size(); ++i)  // laid out along a climb
    snake().BodyParts[i]->SetPosition(
        {0.3f * std::sin(0.5f * static_cast<float>(i)), head - 0.26f * static_cast<float>(i), 0});
  const float u = BlocksManager::ColumnUnit(5, world().screenWidth(), world().screenHeight());
  for (int c = -2; c <= 2; ++c) Block(2 * static_cast<float>(c) * u, head + 4, 3 + 7 * (c + 2));
  world().Instantiate(*food().MPowerPrefab, Vec3{2 * u, head + 4.2f, 0}, 0);
  Frame();
  Screenshot("field_block_looks");

  // The head right under a block, mid-hit.
  AutoDestroy& box = Block(0, head + 0.55f + 0.24f + 0.01f, 25);
  Hit(box);
  Frame();
  Screenshot("field_hit_in_progress");
  EXPECT_EQ(box.life, 24);

  // A magnet and a double score running: their rings fill down, the countdown shows its look.
  prefs().SetInt(Power(PowerId::Magnet).countKey, 1);
  gc().SM->PowerUpTimer = 7.5f;
  UIManager::_instace->purchaseMagnetPower();
  prefs().SetInt(Power(PowerId::DoubleScore).countKey, 1);
  FramesFor(2.5f);
  Screenshot("field_power_running");
  EXPECT_TRUE(gc().MagnetPowerSliderImge->activeSelf());
  EXPECT_FALSE(world().Find("Power Countdown")->GetComponent<UiText>()->text.empty());
  EXPECT_TRUE(world().Find("Power Countdown Icon")->GetComponent<UiImage>()->enabled);
}

}  // namespace
}  // namespace sc::testing
