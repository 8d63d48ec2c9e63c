// The server's parts on their own: what a name and an install id may be, the rate limits,
// the bounded replay queue and the child process that replays.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "server/child_verifier.h"
#include "server/rate_limiter.h"
#include "server/replay_pool.h"
#include "server/submission_checks.h"

namespace sc::server {
namespace {

TEST(PlayerName, ShownOnlyWhenPrintableAndShort) {
  struct Case {
    std::string name;
    bool ok;
  };
  const Case cases[] = {
      {"Ann", true},
      {"sixteen chars ok", true},
      {"seventeen chars x", false},
      {"Zoë Ünal", true},                        // letters outside ASCII count as one character each
      {"日本語の名前は十六文字までです", true},  // 15 characters, 45 bytes
      {"", false},
      {"   ", false},
      {" Ann", false},
      {"Ann\xe3\x80\x80", false},              // an ideographic space at the end
      {"I \xe2\x9d\xa4\xef\xb8\x8f U", true},  // an emoji's colour form (U+FE0F after U+2764)
      {"\xef\xb8\x8f", false},                 // the selector alone
      {"\xe3\x85\xa4", false},                 // U+3164, a Hangul filler that draws nothing
      {"tab\there", false},
      {"new\nline", false},
      {std::string("nul\0x", 5), false},
      {"del\x7f", false},
      {"c1\xc2\x85", false},             // NEL, a C1 control
      {"zero\xe2\x80\x8bwidth", false},  // U+200B
      {"rtl\xe2\x80\xae", false},        // U+202E, reorders what follows
      {"soft\xc2\xadhyphen", false},     // U+00AD
      {"bom\xef\xbb\xbf", false},        // U+FEFF
      {"tag\xf3\xa0\x80\x81", false},    // U+E0001
      {"bad\xff", false},                // not UTF-8
      {"over\xc0\xaflong", false},       // an overlong '/'
      {"cut\xe6\x97", false},            // a sequence cut short
      {"sur\xed\xa0\x80", false},        // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(NameProblem(c.name).empty(), c.ok) << c.name << ": " << NameProblem(c.name);
}

TEST(InstallId, LettersDigitsDashUnderscore) {
  EXPECT_EQ(InstallIdProblem("a1b2c3d4-e5f6_A"), "");
  for (const std::string& bad :
       std::vector<std::string>{"short", std::string(65, 'a'), "has space x", "semi;colon", "slash/abc", "dot.dot"})
    EXPECT_NE(InstallIdProblem(bad), "") << bad;
  // What is kept and logged of an id is its hash, never the id.
  EXPECT_EQ(InstallHash("a1b2c3d4").size(), 64u);
  EXPECT_EQ(InstallTag("a1b2c3d4"), InstallHash("a1b2c3d4").substr(0, 12));
}

TEST(RateLimiter, BurstThenRefillPerKey) {
  RateLimiter limiter(60, 3, 2);  // one a second, bursts of 3, 2 keys at most
  const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
  double wait = 0;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("a", t0, wait));
  EXPECT_FALSE(limiter.Allow("a", t0, wait));
  EXPECT_NEAR(wait, 1.0, 1e-9);
  EXPECT_TRUE(limiter.Allow("b", t0, wait)) << "keys are counted apart";
  EXPECT_FALSE(limiter.Allow("c", t0, wait)) << "a third key while both are busy would grow the table";
  EXPECT_TRUE(limiter.Allow("a", t0 + std::chrono::seconds(1), wait));
  // Once a key's bucket is full again, it is idle and makes room for a new key.
  EXPECT_TRUE(limiter.Allow("c", t0 + std::chrono::seconds(10), wait));
}

// A verifier that waits until the test lets it go, so the queue can be seen filling.
class GatedVerifier : public RecordVerifier {
 public:
  explicit GatedVerifier(std::shared_future<void> gate) : gate_(std::move(gate)) {}
  Verdict Verify(const std::string& record) override {
    gate_.wait();
    return {.accepted = true, .reason = record};
  }

 private:
  std::shared_future<void> gate_;
};

TEST(ReplayPool, RefusesPastItsQueueAndAnswersEveryJob) {
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::vector<std::future<Verdict>> verdicts;
  {
    ReplayPool pool(2, 3, [&] { return std::make_unique<GatedVerifier>(gate); });
    // Two are taken by the workers (eventually), three wait; a sixth finds the queue full
    // once the workers hold theirs.
    for (int i = 0; i < 5;) {
      if (auto v = pool.Submit("r" + std::to_string(i))) {
        verdicts.push_back(std::move(*v));
        ++i;
      }
    }
    EXPECT_FALSE(pool.Submit("one too many").has_value());
    open.set_value();
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
      const Verdict v = verdicts[i].get();
      EXPECT_TRUE(v.accepted);
      EXPECT_EQ(v.reason, "r" + std::to_string(i));
    }
  }
}

TEST(ReplayPool, AJobQueuedAtShutdownIsRefusedNotLost) {
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::optional<std::future<Verdict>> waiting;
  std::future<Verdict> running;
  {
    auto pool = std::make_unique<ReplayPool>(1, 4, [&] { return std::make_unique<GatedVerifier>(gate); });
    running = std::move(*pool->Submit("first"));
    while (pool->queued() != 0) {
    }
    waiting = pool->Submit("second");
    ASSERT_TRUE(waiting);
    // The pool's destructor refuses the queued job first, then waits for the running one:
    // the gate opens once the refusal is seen.
    std::thread opener([&] {
      waiting->wait();
      open.set_value();
    });
    pool.reset();
    opener.join();
  }
  EXPECT_TRUE(running.get().accepted);
  const Verdict second = waiting->get();
  EXPECT_FALSE(second.accepted);
}

// The server's own binary as the replay child, with the test records.
std::vector<std::string> WorkerCommand() { return {SERVER_BINARY, "--verify-worker", "--fake-verifier"}; }

TEST(ChildProcessVerifier, ReplacesAChildThatCrashesOrHangs) {
  ChildProcessVerifier verifier(WorkerCommand(), std::chrono::milliseconds(2000));
  const pid_t first = verifier.pid();
  Verdict v = verifier.Verify("fake-record score=41 length=7 frames=900");
  EXPECT_TRUE(v.accepted) << v.reason;
  EXPECT_EQ(v.score, 41);
  EXPECT_EQ(v.length, 7);
  EXPECT_EQ(v.frames, 900);
  EXPECT_EQ(verifier.pid(), first) << "one child serves record after record";
  v = verifier.Verify("fake-record refuse=forged");
  EXPECT_FALSE(v.accepted);
  EXPECT_EQ(v.reason, "refused: forged");

  v = verifier.Verify("fake-record crash");
  EXPECT_FALSE(v.accepted);
  EXPECT_EQ(v.reason, "the replay stopped before it ended");
  v = verifier.Verify("fake-record hang");
  EXPECT_FALSE(v.accepted);
  EXPECT_EQ(v.reason, "the replay ran past its time limit");
  // A new child takes the next record.
  v = verifier.Verify("fake-record score=3 length=4");
  EXPECT_TRUE(v.accepted) << v.reason;
  EXPECT_NE(verifier.pid(), first);
}

TEST(ChildProcessVerifier, TheVerdictLineRoundTrips) {
  const Verdict v{.accepted = false, .reason = "a \"quoted\"\nreason", .score = 1LL << 40, .length = 12, .frames = 77};
  const std::string line = VerdictLine(v);
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one line on the pipe";
  const Verdict back = ParseVerdictLine(line);
  EXPECT_EQ(back.reason, v.reason);
  EXPECT_EQ(back.score, v.score);
  EXPECT_EQ(back.frames, v.frames);
  EXPECT_EQ(ParseVerdictLine("not json").reason, "the replay gave no verdict");
}

}  // namespace
}  // namespace sc::server
