// The TOP 10 panel's world page: there only with a world leaderboard, filled from its answer
// in a later frame with rank, name, score and date and the player's own rank, and saying
// plainly when the server cannot be reached. And the answers of the server as read.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "menus/ui_manager.h"
#include "platform/services/world_board.h"
#include "services/http_world_board.h"

namespace sc::testing {
namespace {

// A world leaderboard that answers what the test says, when the test says.
class HeldAnswers final : public WorldBoard {
 public:
  void Request() override { ++requests; }
  std::optional<WorldStanding> Poll() override { return std::exchange(answer, std::nullopt); }
  int requests = 0;
  std::optional<WorldStanding> answer;
};

class WorldPageTest : public GameFixture {
 protected:
  void Configure(WorldServices& services) override {
    if (!withBoard_) return;
    auto board = std::make_unique<HeldAnswers>();
    board_ = board.get();
    services.external.Set(std::unique_ptr<WorldBoard>(std::move(board)));
  }
  UIManager& menu() { return *UIManager::_instace; }
  bool withBoard_ = true;
  HeldAnswers* board_ = nullptr;
};

TEST_F(WorldPageTest, TheWorldPageShowsTheServersBestAndThePlayersRank) {
  Start();
  ClickNamed("Top 10");
  EXPECT_TRUE(menu().worldPageButton->activeSelf());
  ClickNamed("World Page");
  EXPECT_EQ(board_->requests, 1);
  EXPECT_EQ(menu().thirdHead->text, "NAME");
  EXPECT_EQ(menu().worldStatus->text, "Asking the world leaderboard...");
  EXPECT_FALSE(menu().leaderboardRows[0].root->activeSelf());

  WorldStanding s;
  s.reached = true;
  s.top = {{1, "Ada", 900, 40, "2026-12-30"}, {2, "Bo", 700, 31, "2026-12-29"}};
  s.best = 120;
  s.rank = 57;
  board_->answer = s;
  Frame();
  EXPECT_TRUE(menu().leaderboardRows[1].root->activeSelf());
  EXPECT_FALSE(menu().leaderboardRows[2].root->activeSelf());
  EXPECT_EQ(menu().leaderboardRows[0].rank->text, "1");
  EXPECT_EQ(menu().leaderboardRows[0].length->text, "Ada");
  EXPECT_EQ(menu().leaderboardRows[0].score->text, "900");
  EXPECT_EQ(menu().leaderboardRows[1].date->text, "2026-12-29");
  EXPECT_EQ(menu().worldStatus->text, "You: #57 with 120");

  // Back to the player's own page: the local heads and rows again.
  ClickNamed("Local Page");
  EXPECT_FALSE(menu().worldPage());
  EXPECT_EQ(menu().thirdHead->text, "LENGTH");
  EXPECT_FALSE(menu().worldStatus->gameObject().activeSelf());
}

TEST_F(WorldPageTest, AServerThatCannotBeReachedIsSaidSo) {
  Start();
  ClickNamed("Top 10");
  ClickNamed("World Page");
  board_->answer = WorldStanding{};
  Frame();
  EXPECT_EQ(menu().worldStatus->text, "The world leaderboard cannot be reached");
  for (const UIManager::LeaderboardRow& row : menu().leaderboardRows) EXPECT_FALSE(row.root->activeSelf());
}

TEST_F(WorldPageTest, WithoutAWorldLeaderboardThePanelIsAsBefore) {
  withBoard_ = false;
  Start();
  EXPECT_FALSE(menu().worldPageButton);
  EXPECT_EQ(world_->Find("World Page"), nullptr);
}

TEST(WorldBoardReadTest, AnswersAreReadOrCountAsNotReached) {
  const HttpResponse top{200,
                         R"([{"rank":1,"name":"Ada","score":900,"length":40,"date":"2026-12-30"},
                                  {"rank":2,"name":"bad\u200bname","score":800,"length":3,"date":"2026-12-29"}])",
                         {},
                         {}};
  const HttpResponse me{200, R"({"best":120,"rank":57})", {}, {}};
  const WorldStanding s = HttpWorldBoard::Read(top, me);
  ASSERT_TRUE(s.reached);
  ASSERT_EQ(s.top.size(), 2u);
  EXPECT_EQ(s.top[0].name, "Ada");
  EXPECT_EQ(s.top[1].name, "?") << "a name the game would refuse is not shown";
  EXPECT_EQ(s.best, 120);
  EXPECT_EQ(s.rank, 57);
  const HttpResponse broken[] = {{0, "", {}, "Connection"},
                                 {503, "", 5, ""},
                                 {200, "not json", {}, ""},
                                 {200, R"([{"rank":"one","score":1}])", {}, ""}};
  for (const HttpResponse& r : broken) EXPECT_FALSE(HttpWorldBoard::Read(r, me).reached) << r.body;
  // No player entry yet: reached, without a rank.
  const WorldStanding fresh = HttpWorldBoard::Read(top, HttpResponse{404, "{}", {}, {}});
  EXPECT_TRUE(fresh.reached);
  EXPECT_FALSE(fresh.rank);
}

}  // namespace
}  // namespace sc::testing
