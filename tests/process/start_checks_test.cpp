// The binary's start: the checks that refuse a run say so in one line, a recording names
// the run it was made of, and the data folder is named when it falls back to the current
// folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "binary_run.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Result = sc::testing::RunResult;

class StartChecks : public sc::testing::BinaryRunTest {
 protected:
  static long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }
};

// A recording names whether the splash was skipped; a replay that makes the other choice
// warns, as one with another seed does, and one that makes the same choice replays the run.
TEST_F(StartChecks, ARecordingNamesTheSplashChoice) {
  const struct {
    std::string recordedWith, replayedWith, line, warning;
  } cases[] = {
      {"--skip-splash", "--skip-splash", "# splash skipped\n", ""},
      {"--skip-splash", "", "# splash skipped\n",
       "recorded with the splash skipped (--skip-splash), replayed with the splash shown: the replay will differ"},
      {"", "", "# splash shown\n", ""},
      {"", "--skip-splash", "# splash shown\n", "recorded with the splash shown, replayed with the splash skipped"},
  };
  const fs::path taps = Write("taps.txt", "frame 20 press 270 685\nframe 21 release\n");
  for (const auto& c : cases) {
    SCOPED_TRACE("recorded with '" + c.recordedWith + "', replayed with '" + c.replayedWith + "'");
    const fs::path rec = dir_ / "rec.txt";
    fs::remove(rec);
    fs::remove(dir_ / "prefs.json");
    fs::remove(dir_ / "leaderboard.db");
    const Result recorded =
        Run(Headless(c.recordedWith + " --frames 40 --state --events " + taps.string() + " --record " + rec.string()));
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_THAT(Slurp(rec), HasSubstr("# settings ")) << "the header comes first";
    EXPECT_THAT(Slurp(rec).substr(0, 200), HasSubstr(c.line));
    fs::remove(dir_ / "prefs.json");
    fs::remove(dir_ / "leaderboard.db");
    const Result replay = Run(Headless(c.replayedWith + " --state --events " + rec.string()));
    ASSERT_EQ(replay.status, 0) << replay.err;
    if (c.warning.empty()) {
      EXPECT_THAT(replay.err, Not(HasSubstr("the replay will differ")));
      EXPECT_EQ(replay.out, recorded.out);
    } else {
      EXPECT_THAT(replay.err, HasSubstr(c.warning));
    }
  }
}

// Script frames are bounded, so the frame after the last one is still a count a run
// reaches: the largest number a line can hold used to overflow it.
TEST_F(StartChecks, AFrameBeyondTheLimitIsRefusedWithItsLine) {
  const fs::path script = Write("far.txt", "frame 0 dt 0.01\nframe 9223372036854775807 dt 0.01\n");
  const Result r = Run(Headless("--skip-splash --events " + script.string()));
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("far.txt:2: frame number must be at most 1099511627775"));
  EXPECT_EQ(Lines(r.err), 1) << r.err;
}

// A display that is named but gone: SDL falls back to a driver that draws nowhere, and the
// game used to run there unseen and unpaced. Asked for by SDL_VIDEODRIVER, such a driver
// still runs, as the tests' own hidden windows do.
TEST_F(StartChecks, AStaleDisplayIsRefused) {
  int number = 4321;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;  // no X server there
  const std::string stale =
      "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:" + std::to_string(number) +
      " SDL_AUDIODRIVER=dummy";
  const Result r = Run("--frames 2 --prefs " + (dir_ / "prefs.json").string(), stale + " timeout 60");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.err.rfind("snake-climb: no display could be opened (DISPLAY=':" + std::to_string(number) + "')", 0), 0u)
      << r.err;
  EXPECT_THAT(r.err, HasSubstr("shows nothing; use --headless"));
  EXPECT_EQ(Lines(r.err), 1) << "what the drivers SDL tried said is dropped: " << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "leaderboard.db")) << "refused before anything was made";

  for (const std::string driver : {"offscreen", "dummy", "x11,offscreen"}) {
    SCOPED_TRACE(driver);
    const Result asked = Run("--skip-splash --frames 2 --state --prefs " + (dir_ / "prefs.json").string(),
                             stale + " SDL_VIDEODRIVER=" + driver + " timeout 60");
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_THAT(asked.out, HasSubstr("\"frames\":2"));
  }
}

// A missing asset stops the start with its one line: the scene's log lines of a start
// that never ran are dropped, on the splash's path and the game scene's, headless or not.
TEST_F(StartChecks, AMissingAssetIsTheOnlyLine) {
  const fs::path assets = dir_ / "assets";
  fs::copy(SNAKE_SOURCE_DIR "/assets", assets, fs::copy_options::recursive);
  fs::remove(assets / "sprites" / "bg_0.png");
  const std::string env = "env -u SNAKE_LOG SNAKE_ASSETS=" + assets.string() + " SDL_AUDIODRIVER=dummy";
  for (const std::string args : {"--headless", "--headless --skip-splash", "--skip-splash"}) {
    SCOPED_TRACE(args);
    const Result r =
        Run(args + " --frames 3 --prefs " + (dir_ / "prefs.json").string(),
            env + (args.find("headless") == std::string::npos ? " SDL_VIDEODRIVER=dummy" : "") + " timeout 60");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, "snake-climb: missing asset: " + (assets / "sprites" / "bg_0.png").string() + "\n");
  }
  // A start that goes on still writes its lines, in order.
  const Result ok = Run(Headless("--skip-splash --frames 3"), "env -u SNAKE_LOG");
  ASSERT_EQ(ok.status, 0) << ok.err;
  EXPECT_THAT(ok.err, HasSubstr("info: FB.init\n"));
  EXPECT_LT(ok.err.find("info: FB.init"), ok.err.find("info: leaderboard: "));
}

// With HOME and XDG_DATA_HOME unset the data files go in the current folder, and the one
// warning line says which.
TEST_F(StartChecks, DataFilesInTheCurrentFolderAreNamed) {
  const fs::path home = dir_ / "home";
  const struct {
    std::string env;
    fs::path prefs;
    bool warns;
  } cases[] = {
      {"env -u HOME -u XDG_DATA_HOME", dir_ / "prefs.json", true},
      {"env -u XDG_DATA_HOME HOME= ", dir_ / "prefs.json", true},
      {"env -u XDG_DATA_HOME HOME=" + home.string(), home / ".local/share/snake-climb/prefs.json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    const Result r = Run("--headless --skip-splash --frames 2", "cd " + dir_.string() + " && " + c.env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(c.prefs));
    EXPECT_TRUE(fs::is_regular_file(c.prefs.parent_path() / "leaderboard.db"));
    const std::string warning =
        "warning: HOME and XDG_DATA_HOME give no absolute data folder: the preferences and "
        "the leaderboard are kept in '" +
        dir_.string() + "', under the current folder (--prefs FILE puts them elsewhere)\n";
    EXPECT_EQ(r.err.find(warning) != std::string::npos, c.warns) << r.err;
    if (!c.warns) {
      EXPECT_THAT(r.err, Not(HasSubstr("warning: HOME"))) << "no warning with a home";
    }
    fs::remove(dir_ / "prefs.json");
    fs::remove(dir_ / "leaderboard.db");
  }
  const Result given =
      Run("--headless --frames 2 --prefs " + (dir_ / "p.json").string(), "env -u HOME -u XDG_DATA_HOME");
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_THAT(given.err, Not(HasSubstr("warning: HOME"))) << "--prefs names the place";
}

// A window run under the sanitizers with leaks checked, as a developer runs it: no GL
// driver kept loaded by the test (the game keeps it itself), only tests/lsan.supp.
TEST_F(StartChecks, AWindowRunHasNoLeaks) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "leaks are checked in the asan build";
#endif
  SNAKE_REQUIRE_XVFB();
  const std::string env =
      "SDL_AUDIODRIVER=dummy SNAKE_VSYNC=off xvfb-run -a env ASAN_OPTIONS=detect_leaks=1 "
      "LSAN_OPTIONS=suppressions=" SNAKE_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
  const Result r = Run("--skip-splash --frames 60 --prefs " + (dir_ / "prefs.json").string(), env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("LeakSanitizer")));
}

}  // namespace
