// The food spawner and the pellets on the real game scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "field/blocks_manager.h"
#include "field/food_manager.h"
#include "game_fixture.h"
#include "platform/render/sprite_renderer.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;

class FoodTest : public GameFixture {
 protected:
  void SetUp() override {
    Start();
    FramesFor(0.2f);
    food_ = world().FindObjectOfType<FoodManager>();
    ASSERT_NE(food_, nullptr);
    u_ = BlocksManager::ColumnUnit(5, world().screenWidth(), world().screenHeight());
  }

  // The spawner's live children of a tag (pellets and pickups are made under it).
  std::vector<GameObject*> Made(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* c : food_->gameObject().children())
      if (c->tag == tag && !c->destroyPending()) out.push_back(c);
    return out;
  }
  void Clear() {
    for (GameObject* c : food_->gameObject().children()) world().Destroy(*c);
    Frame();
  }
  GameObject& Head() { return *snake().gameObject().child(0); }

  FoodManager* food_ = nullptr;
  float u_ = 0;
};

TEST_F(FoodTest, PelletChancePerColumn) {
  const struct {
    int frequency;
    int low, high;  // pellets expected in 200 rows of 5 columns
  } cases[] = {{0, 2, 25}, {98, 430, 570}, {99, 0, 0}, {100, 1000, 1000}, {150, 1000, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frequency);
    Clear();
    food_->appearanceFrequency = c.frequency;
    int placed = 0;
    for (int row = 0; row < 200; ++row) {
      food_->SpawnFood();
      placed += static_cast<int>(Made("Food").size());
      for (GameObject* p : Made("Food")) world().Destroy(*p);
      Frame();
    }
    EXPECT_GE(placed, c.low);
    EXPECT_LE(placed, c.high);
  }
}

TEST_F(FoodTest, PelletsStandTenUnitsAndTwoColumnUnitsAboveTheWholeHeadHeight) {
  Clear();
  Head().SetPosition({0, 7.9f, 0});
  food_->appearanceFrequency = 100;
  food_->SpawnFood();
  const auto pellets = Made("Food");
  ASSERT_EQ(pellets.size(), 5u);
  for (std::size_t i = 0; i < pellets.size(); ++i) {
    EXPECT_EQ(pellets[i]->position().y, (2 * u_ + 7.0f) + 10.0f);
    EXPECT_FLOAT_EQ(pellets[i]->position().x, 2.0f * (static_cast<float>(i) - 2) * u_);
  }
}

TEST_F(FoodTest, PelletOnARowBlockGoesAndDoubleSpeedStays) {
  Clear();
  food_->appearanceFrequency = 100;
  // A row block under every slot of the next placement.
  BlocksManager& blocks = *gc().BM;
  const float h = (2 * u_ + std::trunc(Head().position().y)) + 10.0f;
  for (int c = -2; c <= 2; ++c) {
    GameObject& b = world().CreateObject("SimpleBox", &blocks.gameObject());
    b.localPosition = {2.0f * c * u_, h, 0};
    blocks.BodyParts.emplace_back(&b);
  }
  food_->SpawnFood();
  EXPECT_TRUE(Made("Food").empty());
  food_->Spawn2xPower();
  EXPECT_EQ(Made("Speed").size(), 1u);
  EXPECT_EQ(Made("Speed")[0]->name, "2xSpeed");
  food_->SpawnPower();
  EXPECT_TRUE(Made("Dpower").empty());
}

TEST_F(FoodTest, PickupIntervalFollowsTheBaseTimer) {
  ClickNamed("Start");
  snake().speed = 0;
  float lo = 1e9f, hi = -1e9f;
  // Enough draws that both ends of the six-second range are approached within 0.1 s
  // (one draw in 60 lands in each tenth; the seed fixes which).
  for (int i = 0; i < 600; ++i) {
    food_->timeToSpawnDPower = 0.001f;
    Frame();
    lo = std::min(lo, food_->timeToSpawnDPower);
    hi = std::max(hi, food_->timeToSpawnDPower);
    if (i % 50 == 49) Clear();
  }
  EXPECT_GE(lo, FoodManager::DspawnTimer - 1);
  EXPECT_LE(hi, FoodManager::DspawnTimer + 5);
  EXPECT_GT(hi - lo, 3) << "drawn over the whole range";
  EXPECT_LT(lo, FoodManager::DspawnTimer - 0.9f) << "the bottom of the range is reached";
  EXPECT_GT(hi, FoodManager::DspawnTimer + 4.9f) << "the top of the range is reached";
}

TEST_F(FoodTest, PendingKindsPlaceNothingAndBombsAlwaysCome) {
  ClickNamed("Start");
  snake().speed = 0;
  Clear();
  FoodManager::isSpawnMegnet1 = FoodManager::isSpawnShield = FoodManager::isxSpeed = FoodManager::isxScore = true;
  for (int i = 0; i < 40; ++i) {
    food_->timeToSpawnDPower = 0.001f;
    Frame();
  }
  for (const char* tag : {"Mpower", "Spower", "Speed", "Score"}) EXPECT_TRUE(Made(tag).empty()) << tag;
  EXPECT_GE(Made("Dpower").size(), 2u) << "a bomb may come while another waits in the field";
}

TEST_F(FoodTest, TimersStandStillOutsideAGameAndResetAtGameOver) {
  const float pellet = food_->thisTime, pickup = food_->timeToSpawnDPower;
  FramesFor(1);
  EXPECT_EQ(food_->thisTime, pellet);
  EXPECT_EQ(food_->timeToSpawnDPower, pickup);
  ClickNamed("Start");
  FramesFor(1);
  EXPECT_LT(food_->timeToSpawnDPower, pickup);
  gc().SetGameover();
  Frame();
  EXPECT_EQ(food_->timeToSpawnDPower, FoodManager::DspawnTimer);
}

// A pellet is worth a whole number from 1 to 9: 200 draws show every value and never a
// 0 or a 10 (each value is missed by 200 draws once in about 10^10).
TEST_F(FoodTest, PelletValuesCoverOneToNine) {
  Clear();
  food_->appearanceFrequency = 100;
  std::set<int> seen;
  for (int row = 0; row < 40; ++row) {
    food_->SpawnFood();
    Frame();  // the pellets start and draw their values
    for (GameObject* p : Made("Food")) {
      seen.insert(p->GetComponent<FoodBehavior>()->foodAmount);
      world().Destroy(*p);
    }
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(FoodTest, PelletGoesOnAnyTriggerAndWhenLeftBehind) {
  Clear();
  food_->appearanceFrequency = 100;
  food_->SpawnFood();
  Frame();  // the pellets start: value and label
  auto pellets = Made("Food");
  ASSERT_EQ(pellets.size(), 5u);
  for (GameObject* p : pellets) {
    const int amount = p->GetComponent<FoodBehavior>()->foodAmount;
    EXPECT_GE(amount, 1);
    EXPECT_LE(amount, 9);
    EXPECT_EQ(p->child(0)->GetComponent<TextMesh>()->text, std::to_string(amount));
  }
  GameObject& bar = world().CreateObject("Bar");
  pellets[0]->GetComponent<FoodBehavior>()->OnTriggerEnter2D({&bar, nullptr, {}});
  EXPECT_TRUE(pellets[0]->destroyPending());
  // In lanes of their own, far from the snake and each other.
  pellets[1]->SetPosition({-4 * u_, Head().position().y - 10.0f, 0});
  pellets[2]->SetPosition({4 * u_, Head().position().y - 10.05f, 0});
  const Ref<GameObject> kept(pellets[1]), gone(pellets[2]);
  Frame();
  EXPECT_TRUE(kept);
  EXPECT_FALSE(gone);
}

// Placed pellets run no frame routine while ahead; the head coming near wakes them in time
// to go once they are left behind, and a pellet that moves (the magnet pulls it) checks
// every frame from then on, wherever it went.
TEST_F(FoodTest, PlacedPelletsSleepUntilTheHeadComesNearOrTheyMove) {
  Clear();
  food_->appearanceFrequency = 100;
  food_->SpawnFood();
  Frame(2);  // started, then asleep
  const auto pellets = Made("Food");
  ASSERT_EQ(pellets.size(), 5u);
  for (GameObject* p : pellets) EXPECT_FALSE(p->GetComponent<FoodBehavior>()->wantsUpdate());

  const float rowY = pellets[0]->position().y;
  const Ref<GameObject> moved(pellets[0]);
  pellets[0]->SetPosition({pellets[0]->position().x, Head().position().y - 10.5f, 0});
  Frame();
  EXPECT_FALSE(moved) << "moved behind the head while asleep";

  const std::vector<Ref<GameObject>> row(pellets.begin() + 1, pellets.end());
  for (const float ahead : {5.0f, 9.8f}) {
    Head().SetPosition({Head().position().x, rowY + ahead, 0});
    Frame();
  }
  for (const auto& p : row) EXPECT_TRUE(p);
  Head().SetPosition({Head().position().x, rowY + 10.2f, 0});
  Frame();
  for (const auto& p : row) EXPECT_FALSE(p);
}

}  // namespace
}  // namespace sc::testing
