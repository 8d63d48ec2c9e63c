// Game records: the bot's games, recorded as the app records them, replay alone to the
// same game over with the same score and length, side by side on several threads; a
// record that claims more, is cut, names other rules or is damaged is refused with a
// reason.
#include "record/game_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bot_records.h"

namespace sc {
namespace {

using testing::BotGame;
using testing::PlayBotGames;

const char* const kAssets = SNAKE_SOURCE_DIR "/assets";
const char* const kSettings = SNAKE_SOURCE_DIR "/assets/settings.json";

class GameRecordTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ground_ = std::make_unique<ReplayGround>(LoadReplayGround(kAssets, kSettings)); }
  static void TearDownTestSuite() { ground_.reset(); }
  static VerifyLimits Limits() {
    VerifyLimits limits;
    limits.allowForcedAds = true;
    return limits;
  }
  static GameRecord Parsed(const std::string& text) {
    std::string why;
    std::optional<GameRecord> r = ParseGameRecord(text, &why);
    EXPECT_TRUE(r) << why;
    return r.value_or(GameRecord{});
  }
  static inline std::unique_ptr<ReplayGround> ground_;
};

// Several seeds, ads that never fill and ads left to chance (revives, bought length): every
// game over's record replays to its row, and its text reads back as it was written.
TEST_F(GameRecordTest, EveryBotGameReplaysToItsRow) {
  struct Case {
    std::uint64_t seed;
    AdMode ads;
  };
  const Case cases[] = {{1, AdMode::NoFill}, {2, AdMode::Chance}, {3, AdMode::NoFill}, {6, AdMode::Chance}};
  int revived = 0, games = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const std::vector<BotGame> rows = PlayBotGames(c.seed, 9000, {.ads = c.ads, .revives = &revived});
    ASSERT_FALSE(rows.empty());
    for (const BotGame& row : rows) {
      ASSERT_FALSE(row.record.empty());
      const GameRecord record = Parsed(row.record);
      EXPECT_EQ(SerializeGameRecord(record), row.record);
      EXPECT_EQ(record.claimedScore, row.score);
      EXPECT_EQ(record.claimedLength, row.length);
      if (record.events.find("press") != std::string::npos) ++games;
      const VerifyResult result = VerifyGameRecord(record, Limits(), *ground_);
      EXPECT_TRUE(result.accepted) << result.reason;
      EXPECT_EQ(result.score, row.score);
      EXPECT_EQ(result.length, row.length);
      EXPECT_EQ(result.frames, record.frames);
    }
  }
  EXPECT_GT(games, 0);
  EXPECT_GT(revived, 0);
}

// A game after going home starts at the second load of the scene: its record holds only
// that load on, and replays in a world that never ran the first.
TEST_F(GameRecordTest, AGameAfterGoingHomeReplaysFromTheNewLoad) {
  const std::vector<BotGame> rows = PlayBotGames(4, 9000, {.ads = AdMode::NoFill, .homeAfter = 1});
  ASSERT_GE(rows.size(), 2u);
  const GameRecord first = Parsed(rows[0].record), second = Parsed(rows[1].record);
  EXPECT_GT(second.clockTime, 0);
  EXPECT_LT(second.frames, first.frames + 9000);
  const VerifyResult result = VerifyGameRecord(second, Limits(), *ground_);
  EXPECT_TRUE(result.accepted) << result.reason;
  EXPECT_EQ(result.score, rows[1].score);
}

// Replays on several threads at once each keep their own game (the class-wide fields are
// per thread).
TEST_F(GameRecordTest, RecordsVerifySideBySide) {
  std::vector<GameRecord> records;
  for (std::uint64_t seed : {6, 7, 8})
    for (const BotGame& row : PlayBotGames(seed, 9000, {.ads = AdMode::NoFill})) records.push_back(Parsed(row.record));
  ASSERT_GE(records.size(), 3u);
  std::vector<VerifyResult> results(records.size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < records.size(); ++i)
      threads.emplace_back([&, i] { results[i] = VerifyGameRecord(records[i], Limits(), *ground_); });
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_TRUE(results[i].accepted) << i << ": " << results[i].reason;
    EXPECT_EQ(results[i].score, records[i].claimedScore) << i;
  }
}

// What is refused, and why.
TEST_F(GameRecordTest, AFalseOrDamagedRecordIsRefusedWithAReason) {
  const std::vector<BotGame> rows = PlayBotGames(2, 9000, {.ads = AdMode::NoFill});
  ASSERT_FALSE(rows.empty());
  const std::string text = rows.front().record;
  const GameRecord good = Parsed(text);
  ASSERT_TRUE(VerifyGameRecord(good, Limits(), *ground_).accepted);

  struct Claim {
    const char* what;
    void (*change)(GameRecord&);
    const char* reason;  // a part of the reason given
  };
  const Claim claims[] = {
      {"a point more", [](GameRecord& r) { ++r.claimedScore; }, "not the claimed"},
      {"a longer snake", [](GameRecord& r) { ++r.claimedLength; }, "longest length"},
      {"other rules", [](GameRecord& r) { ++r.rules; }, "rules"},
      {"other settings", [](GameRecord& r) { r.settingsHash = "0123456789abcdef"; }, "other settings"},
      {"frames past the game over",
       [](GameRecord& r) {
         for (int i = 0; i < 30; ++i) r.events += "frame " + std::to_string(r.frames++) + " dt 0.016666668\n";
       },
       "not on the record's last frame"},
      {"a power on at the start",
       [](GameRecord& r) {
         r.classWide.push_back({"UIManager.isSpower", "1"});
       },
       "power switched on"},
      {"an unknown field",
       [](GameRecord& r) {
         r.classWide.push_back({"Nobody.field", "1"});
       },
       "unknown"},
      {"length bought beyond the offer",
       [](GameRecord& r) {
         r.prefs.push_back({.key = "SnakeLength", .isFloat = false, .intValue = 5000, .floatValue = 0});
       },
       "bought length"},
  };
  for (const Claim& c : claims) {
    GameRecord r = good;
    c.change(r);
    const VerifyResult result = VerifyGameRecord(r, Limits(), *ground_);
    EXPECT_FALSE(result.accepted) << c.what;
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.what << ": " << result.reason;
  }
  // Forced ad outcomes are refused unless allowed.
  EXPECT_NE(VerifyGameRecord(good, VerifyLimits{}, *ground_).reason.find("forced"), std::string::npos);
  VerifyLimits few = Limits();
  few.maxFrames = good.frames - 1;
  EXPECT_NE(VerifyGameRecord(good, few, *ground_).reason.find("allowed"), std::string::npos);

  // Damaged texts never parse.
  std::string flipped = text;
  flipped[flipped.find("score ")] = 'S';
  std::string badEvent = text;
  badEvent.replace(badEvent.find(" dt "), 4, " dx ");
  const std::string texts[] = {
      text.substr(0, text.size() / 2),            // cut in half
      text.substr(0, text.size() - 1),            // the last newline gone
      text + "more\n",                            // something after the end
      flipped,                                    // a keyword damaged
      badEvent,                                   // an event damaged
      "snake-climb-record 99\n",                  // a later format
      std::string(kMaxGameRecordBytes + 1, 'x'),  // oversized
  };
  for (const std::string& t : texts) {
    std::string why;
    EXPECT_FALSE(ParseGameRecord(t, &why)) << t.substr(0, 40);
    EXPECT_FALSE(why.empty());
  }
}

TEST(GameRecordHashTest, IsSha256OfTheText) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex(std::string(1000, 'a')), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
  GameRecord r;
  r.frames = 1;
  r.events = "frame 0 dt 0.016666668\n";
  EXPECT_EQ(GameRecordHash(r), Sha256Hex(SerializeGameRecord(r)));
}

}  // namespace
}  // namespace sc
