// The built server with the game's own replay: a bot game's record is accepted and listed,
// and a record that claims one point more, is cut in half or names other rules is refused
// with a reason.
#include <gtest/gtest.h>

#include "bot_records.h"
#include "record/game_record.h"
#include "server_fixture.h"

namespace sc::testing {
namespace {

// Submits records of real bot games to the server program, run as a separate process, and checks
// its answers, its list and its log. The bot plays once for the suite; the fixture's tests share
// those games and only read them, while each test has its own server, database and log. A test
// must get the port from WaitForPort before it sends anything. The last test goes the whole way
// instead: the game program plays and sends its records itself.
class RealRecordsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { games_ = new std::vector<BotGame>(PlayBotGames(2, 9000)); }
  static void TearDownTestSuite() {
    delete games_;
    games_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so games_->back() is not reached
    // with an empty vector.
    ASSERT_FALSE(games_->empty()) << "the bot lost no game in 9000 frames";
    dir_ = TestFolder();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Meant for records the bot made: the parse has to succeed, as value() is taken without a check
  // and the reason is dropped.
  static GameRecord Parsed(const std::string& text) {
    std::string why;
    return ParseGameRecord(text, &why).value();
  }

  static inline std::vector<BotGame>* games_ = nullptr;
  fs::path dir_;
};

TEST_F(RealRecordsTest, AcceptsABotGameAndRefusesAlteredOnes) {
  const fs::path log = dir_ / "server.log";
  ServerProcess server({"--db", (dir_ / "scores.db").string(), "--port", "0", "--workers", "2"}, log);
  const int port = server.WaitForPort();
  ASSERT_GT(port, 0) << Slurp(log);
  Http http(port);
  const BotGame& game = games_->back();

  const Answer accepted = http.Submit("install-bot-2", "Bot", game.record);
  ASSERT_EQ(accepted.status, 201) << accepted.body.dump() << Slurp(log);
  EXPECT_EQ(accepted.body["rank"], 1);
  const Answer top = http.Get("/v1/top");
  ASSERT_EQ(top.body.size(), 1u);
  EXPECT_EQ(top.body[0]["score"], game.score);
  EXPECT_EQ(top.body[0]["length"], game.length);
  EXPECT_EQ(top.body[0]["name"], "Bot");
  EXPECT_EQ(http.Get("/v1/player/install-bot-2").body["best"], game.score);
  EXPECT_EQ(http.Submit("install-bot-2", "Bot", game.record).status, 200);

  // Both are changed as parsed values and serialized again, so they still read as records and get
  // 422. The halved text no longer reads as one and gets 400.
  GameRecord more = Parsed(game.record);
  ++more.claimedScore;
  GameRecord otherRules = Parsed(game.record);
  ++otherRules.rules;
  struct Case {
    const char* what;
    std::string record;
    int status;
  };
  const Case cases[] = {
      {"a point more", SerializeGameRecord(more), 422},
      {"other rules", SerializeGameRecord(otherRules), 422},
      {"cut in half", game.record.substr(0, game.record.size() / 2), 400},
  };
  for (const Case& c : cases) {
    const Answer a = http.Submit("install-bot-2", "Bot", c.record);
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body.dump();
    EXPECT_EQ(a.body["accepted"], false) << c.what;
    EXPECT_FALSE(a.body["reason"].get<std::string>().empty()) << c.what;
  }
  EXPECT_EQ(http.Get("/v1/top").body.size(), 1u) << "nothing refused was stored";
  // The row count alone would not show a refused claim replacing the player's best, as a player
  // has one row; the unchanged score does.
  EXPECT_EQ(http.Get("/v1/top").body[0]["score"], game.score);
}

// The same replay on the server's own threads (--replay-in threads), several at once.
TEST_F(RealRecordsTest, ReplaysOnThreadsToo) {
  const fs::path log = dir_ / "server.log";
  ServerProcess server(
      {"--db", (dir_ / "scores.db").string(), "--port", "0", "--workers", "3", "--replay-in", "threads"}, log);
  const int port = server.WaitForPort();
  ASSERT_GT(port, 0) << Slurp(log);
  std::vector<std::thread> clients;
  // Sized before the threads start, so each writes only its own element and no lock is needed; the
  // results are read after all have joined.
  std::vector<int> statuses(games_->size());
  for (std::size_t i = 0; i < games_->size(); ++i)
    clients.emplace_back([&, i] {
      // Each game goes in under its own install id, from install-bot-10 for game 0 upwards.
      statuses[i] = Http(port).Submit("install-bot-" + std::to_string(10 + i), "B", (*games_)[i].record).status;
    });
  for (std::thread& t : clients) t.join();
  for (std::size_t i = 0; i < statuses.size(); ++i) EXPECT_EQ(statuses[i], 201) << "game " << i << Slurp(log);
}

}  // namespace
}  // namespace sc::testing

namespace sc::testing {
namespace {

// The game and the server together: the game's own runs with --server send their games'
// records, the server replays and lists each once.
TEST(GameToServer, TheGamesOfARunAreListedOnceEach) {
  const fs::path dir = TestFolder(), log = dir / "server.log";
  ServerProcess server({"--db", (dir / "scores.db").string(), "--port", "0", "--workers", "2"}, log);
  const int port = server.WaitForPort();
  ASSERT_GT(port, 0) << Slurp(log);
  // All three runs use this command, and with it the same prefs file, so a later run can pick up
  // records an earlier one left waiting.
  const std::string game = std::string(SNAKE_BINARY) + " --headless --skip-splash --prefs " +
                           (dir / "prefs.json").string() + " --server http://127.0.0.1:" + std::to_string(port);
  const fs::path out = dir / "game.out";
  ASSERT_EQ(Shell(game + " --bot --seed 2 --frames 9000 --state --name Ada >" + out.string() + " 2>&1"), 0)
      << Slurp(out);
  const std::string state = Slurp(out);
  const auto at = state.find("\"games\":");
  ASSERT_NE(at, std::string::npos) << state;
  // Skips the 8 characters of "games": with its quotes and colon; stoi then stops at the first
  // character that is no digit.
  const int games = std::stoi(state.substr(at + 8));
  ASSERT_GT(games, 0) << state;
  // A run sends whatever still waits at its start; twice, so nothing is left waiting.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Shell(game + " --frames 1 >>" + out.string() + " 2>&1"), 0) << Slurp(out);

  const Answer top = Http(port).Get("/v1/top?n=100");
  ASSERT_EQ(top.status, 200);
  ASSERT_EQ(top.body.size(), 1u) << "one player: " << top.body.dump() << Slurp(log);
  EXPECT_EQ(top.body[0]["name"], "Ada");
  // The list shows one row however many games Ada played, so the number of accepted games is
  // counted from the server's log.
  const std::string text = Slurp(log);
  std::size_t accepted = 0;
  for (std::size_t p = 0; (p = text.find("accepted record", p)) != std::string::npos; ++p) ++accepted;
  EXPECT_EQ(accepted, static_cast<std::size_t>(games)) << text;
  EXPECT_EQ(text.find("refused"), std::string::npos) << text;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sc::testing
