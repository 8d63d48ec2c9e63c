// The binary as scripts use it: bad input, repeatable headless runs, a whole scripted game
// and a screenshot from a real window under Xvfb.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "binary_run.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using sc::testing::CountPixels;
using sc::testing::Image;
using sc::testing::LoadRgba;
using sc::testing::WindowEnv;
using Result = sc::testing::RunResult;

class AppTest : public sc::testing::BinaryRunTest {};

TEST_F(AppTest, BadInputIsOneLineAndStatusTwo) {
  const fs::path badJson = Write("bad.json", "{ \"app\": ");
  std::string settings = Slurp(SNAKE_SOURCE_DIR "/assets/settings.json");
  settings.replace(settings.find("\"timer\": 10"), 11, "\"timer\": -3");
  const fs::path badValue = Write("value.json", settings);
  const fs::path badEvents = Write("events.txt", "frame 3 press 1 2\nframe 2 release\n");
  fs::create_directories(dir_ / "assets");
  fs::copy_file(SNAKE_SOURCE_DIR "/assets/settings.json", dir_ / "assets/settings.json");

  const struct {
    std::string args, env, mentions;
  } cases[] = {
      {"--no-such-flag", "", "--no-such-flag"},
      {"--frames many", "", "--frames"},
      {"--settings " + badJson.string(), "", "bad.json"},
      {"--settings " + badValue.string(), "", "controller.timer"},
      {"--events " + badEvents.string(), "", "events.txt:2"},
      {"--events " + (dir_ / "missing.txt").string(), "", "missing.txt"},
      {"", "SNAKE_ASSETS=" + (dir_ / "assets").string(), "missing asset: " + (dir_ / "assets").string()},
  };
  for (const auto& c : cases) {
    // Not headless: a window would open if the checks came too late; the dummy driver
    // keeps the test off the screen either way.
    const Result r =
        Run(c.args + " --frames 1 --prefs " + (dir_ / "p.json").string(), "SDL_VIDEODRIVER=dummy " + c.env);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.mentions)) << c.args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// A check that should refuse a run at start-up: one line with the game's prefix, exit 2.
void ExpectRefused(const Result& r, const std::vector<std::string>& mentions) {
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.err.rfind("snake-climb: ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  for (const auto& m : mentions) EXPECT_THAT(r.err, HasSubstr(m));
}

// Paths the run would write are checked before a window opens; nothing that is not a
// regular file is ever replaced (a FIFO, a socket and a folder stand in for /dev/null).
TEST_F(AppTest, OutputsThatAreNotRegularFilesAreRefused) {
  const fs::path fifo = dir_ / "fifo", folder = dir_ / "folder", sock = dir_ / "sock";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directories(folder);
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(sock.native().size(), sizeof(addr.sun_path));
    std::copy(sock.native().begin(), sock.native().end(), addr.sun_path);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    ::close(fd);
    ASSERT_EQ(bound, 0);
  }
  const std::string prefs = " --prefs " + (dir_ / "p.json").string();
  const struct {
    std::string args;
    std::vector<std::string> mentions;
  } cases[] = {
      {"--screenshot " + fifo.string() + prefs, {"--screenshot", fifo.string(), "is a FIFO"}},
      {"--screenshot " + sock.string() + prefs, {"--screenshot", sock.string(), "is a socket"}},
      {"--screenshot " + folder.string() + prefs, {"--screenshot", folder.string(), "is a folder"}},
      {"--screenshot " + folder.string() + "/" + prefs, {"--screenshot", "is a folder"}},
      {"--prefs " + fifo.string(), {"--prefs", fifo.string(), "is a FIFO"}},
      {"--prefs " + sock.string(), {"--prefs", sock.string(), "is a socket"}},
      {"--prefs " + folder.string(), {"--prefs", folder.string(), "is a folder"}},
      // Found now, not after the whole run.
      {"--screenshot " + (dir_ / "missing" / "a.png").string() + prefs, {"missing", "does not exist"}},
      {"--screenshot " + (dir_ / (std::string(300, 'n') + ".png")).string() + prefs, {"longer than"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // A window run (on the dummy driver): the refusal must come before it opens.
    ExpectRefused(Run("--frames 2 " + c.args, "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60"), c.mentions);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_socket(sock));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_FALSE(fs::exists(dir_ / "p.json"));
}

// A screenshot whose folder cannot take it is refused at start-up: a folder without write
// permission, and a "folder" that is a regular file. Root writes past permissions, so as
// root the game runs without the capabilities that let it (as any other user would).
TEST_F(AppTest, ScreenshotFolderThatIsNotWritableIsRefused) {
  fs::create_directories(dir_ / "locked");
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  Write("plain", "a file, not a folder");
  const std::string asUser = ::geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search --" : "";
  const struct {
    fs::path shot;
    std::string mentions;
  } cases[] = {{dir_ / "locked" / "a.png", "which is not writable"},
               {dir_ / "plain" / "a.png", "which is not a folder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot.string());
    ExpectRefused(Run(Headless("--frames 2 --screenshot " + c.shot.string()), asUser), {c.mentions});
  }
  fs::permissions(dir_ / "locked", fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(dir_ / "locked"));
}

// Links are followed: the target is replaced in its own folder and each link stays a link.
TEST_F(AppTest, LinkedOutputsAreWrittenThroughTheLink) {
  fs::create_directories(dir_ / "real");
  fs::create_symlink(dir_ / "real" / "prefs.json", dir_ / "prefs.json");
  fs::create_symlink(fs::path("real") / "shot.png", dir_ / "shot.png");
  const Result r = Run(Headless("--skip-splash --frames 3 --screenshot " + (dir_ / "shot.png").string()));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "prefs.json"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "shot.png"));
  EXPECT_TRUE(nlohmann::json::parse(Slurp(dir_ / "real" / "prefs.json")).contains("ints"));
  EXPECT_EQ(Slurp(dir_ / "real" / "shot.png").substr(1, 3), "PNG");
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ / "real")) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"prefs.json", "shot.png"}));
}

// Inputs are regular files only: a FIFO used to block the start for ever.
TEST_F(AppTest, InputsThatAreNotRegularFilesAreRefused) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string option : {"--events", "--settings"}) {
    for (const fs::path& p : {fifo, dir_}) {
      SCOPED_TRACE(option + " " + p.string());
      ExpectRefused(Run(Headless("--frames 2 " + option + " " + p.string()), "timeout 60"),
                    {p.string(), "not a regular file"});
    }
  }
}

// A settings number beyond the double range is a settings error naming file and key.
TEST_F(AppTest, SettingsNumbersBeyondDoubleRangeNameTheKey) {
  const std::string settings = Slurp(SNAKE_SOURCE_DIR "/assets/settings.json");
  const struct {
    std::string from, to, key;
  } cases[] = {
      {"\"timer\": 10", "\"timer\": 1e400", "controller.timer"},
      {"\"timer\": 10", "\"timer\": -1e400", "controller.timer"},
      {"\"timer\": 10", "\"timer\": " + std::string(400, '9'), "controller.timer"},
      {"\"initialAmount\": 4", "\"initialAmount\": " + std::string(400, '4'), "snake.initialAmount"},
      {"\"initialAmount\": 4", "\"initialAmount\": 18446744073709551615", "snake.initialAmount"},
      {"\"panel\": [\n      28,\n      34,", "\"panel\": [\n      28,\n      34e999,", "ui.panel[1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to.substr(0, 40));
    std::string text = settings;
    ASSERT_NE(text.find(c.from), std::string::npos);
    text.replace(text.find(c.from), c.from.size(), c.to);
    const fs::path file = Write("huge.json", text);
    ExpectRefused(Run(Headless("--frames 1 --settings " + file.string())), {file.string(), "'" + c.key + "'"});
  }
}

// Paths and values with control bytes are escaped: every message stays one line.
TEST_F(AppTest, ControlBytesInPathsAreEscaped) {
  // Single quotes keep the newline inside one shell word.
  const std::string odd = "'" + (dir_ / "a\nb").string();
  fs::create_directories(dir_ / "assets\nx");
  fs::copy_file(SNAKE_SOURCE_DIR "/assets/settings.json", dir_ / "assets\nx" / "settings.json");
  const struct {
    std::string args, env;
  } cases[] = {
      {"--settings " + odd + ".json'", ""},
      {"--events " + odd + ".txt'", ""},
      {"--screenshot " + odd + "/c.png'", ""},
      {"--prefs " + odd + "'", ""},  // missing, so accepted; the other checks still run
      {"", "SNAKE_ASSETS='" + (dir_ / "assets\nx").string() + "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args + c.env);
    const Result r = Run("--headless --frames 1 " + (c.args.starts_with("--prefs")
                                                         ? c.args + " --settings " + odd + ".json'"
                                                         : "--prefs " + (dir_ / "p.json").string() + " " + c.args),
                         c.env);
    ExpectRefused(r, {"\\x0a"});
  }
}

// A window run with no display at all says so instead of playing invisibly.
TEST_F(AppTest, NoDisplayIsAnErrorThatSuggestsHeadless) {
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 60";
  ExpectRefused(Run("--frames 2 --prefs " + (dir_ / "p.json").string(), noDisplay), {"no display found", "--headless"});
  const Result headless = Run(Headless("--frames 2"), noDisplay);
  EXPECT_EQ(headless.status, 0) << headless.err;
}

// SNAKE_LOG hides lines below its level; the default writes them all.
TEST_F(AppTest, LogThresholdFromTheEnvironment) {
  const struct {
    std::string env;
    bool info, warning, complaint;
  } cases[] = {
      {"", true, true, false},
      {"SNAKE_LOG=info", true, true, false},
      {"SNAKE_LOG=warning", false, true, false},
      {"SNAKE_LOG=error", false, false, false},
      {"SNAKE_LOG=loud", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    // One warning from the prefs file; the game itself writes info lines at start-up.
    std::ofstream(dir_ / "prefs.json") << R"({"ints": {"Bad": 1.5}})";
    const Result r = Run(Headless("--skip-splash --frames 2"), "env -u SNAKE_LOG " + c.env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("info: ") != std::string::npos, c.info) << r.err;
    EXPECT_EQ(r.err.find("warning: prefs file") != std::string::npos, c.warning) << r.err;
    EXPECT_EQ(r.err.find("SNAKE_LOG=loud is not") != std::string::npos, c.complaint) << r.err;
  }
}

TEST_F(AppTest, SameSeedAndEventsGiveTheSameState) {
  const fs::path events =
      Write("e.txt", "frame 10 press 270 685\nframe 11 release\nframe 40 press 200 700\nframe 41 hold 230 700\n");
  const std::string args = Headless("--skip-splash --frames 90 --seed 5 --state --events " + events.string());
  const Result a = Run(args);
  fs::remove(dir_ / "prefs.json");
  const Result b = Run(args);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_THAT(a.out, HasSubstr("\"state\":\"GAME\""));
}

// Menu -> start -> pause -> resume -> back key (pause) -> home, on a 540 x 960 screen:
// Start at (270, 600), Pause at (490, 50), Resume at (270, 490), Home at (270, 610).
TEST_F(AppTest, ScriptedGameFromMenuToHome) {
  const fs::path events = Write("game.txt",
                                "frame 10 press 270 685\nframe 11 release\n"
                                "frame 30 press 490 50\nframe 31 release\n"
                                "frame 50 press 270 490\nframe 51 release\n"
                                "frame 70 key back\n"
                                "frame 90 press 270 610\nframe 91 release\n");
  const struct {
    int frames;
    std::string state;
    bool paused;
  } stops[] = {{20, "GAME", false}, {40, "GAME", true}, {60, "GAME", false}, {80, "GAME", true}, {120, "MENU", false}};
  for (const auto& s : stops) {
    const Result r =
        Run(Headless("--skip-splash --state --events " + events.string() + " --frames " + std::to_string(s.frames)));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto state = nlohmann::json::parse(r.out);
    EXPECT_EQ(state["state"], s.state) << s.frames;
    EXPECT_EQ(state["paused"], s.paused) << s.frames;
    EXPECT_EQ(state["frames"], s.frames);
  }
  const auto prefs = nlohmann::json::parse(Slurp(dir_ / "prefs.json"));
  for (const char* key : {"Dpower", "DestroyerPower", "MagnetPower", "counter"})
    EXPECT_EQ(prefs["ints"][key], 0) << key;
}

// The bot plays a simulated minute from the start without losing.
// Depends on the seed: a change to the bot, the field's draws or the order of random
// draws can make seed 1 lose in the minute with nothing wrong; try a few seeds first.
TEST_F(AppTest, BotSurvivesAMinute) {
  const Result r = Run(Headless("--skip-splash --bot --seed 1 --frames 3600 --state"));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto state = nlohmann::json::parse(r.out);
  EXPECT_EQ(state["state"], "GAME") << r.out;
  EXPECT_GT(state["score"].get<long long>(), 20) << r.out;
  EXPECT_GT(state["segments"].get<long long>(), 0) << r.out;
}

// Whole games with the bot: with no ad ever filled a lost snake ends the game at once and
// the bot restarts; with every ad filled the revive is taken and the game goes on. The bot
// waits in game seconds, so it plays the same way at a thousand frames a second as at
// twenty (its waits once counted frames, 45 ms at 1 ms a frame, and it never took a
// revive). Depends on the seed: seed 4 loses a snake within the two minutes at 1/60 s and
// 1/20 s. At 1 ms it keeps its snake for about 90 s, so that run gets a snake of one
// segment and no pellets, lost in about 5 s and revived by 10 s. A change to the bot or
// the field's draws may need another seed or another stop.
TEST_F(AppTest, BotPlaysThroughGameOversAndRevives) {
  nlohmann::json settings = nlohmann::json::parse(Slurp(SNAKE_SOURCE_DIR "/assets/settings.json"));
  settings["snake"]["initialAmount"] = 1;
  settings["food"]["appearanceFrequency"] = 0;
  const fs::path shortLived = Write("short.json", settings.dump());
  const struct {
    const char* ads;
    const char* dt;
    int frames;
    bool gameOvers, revives, shortSnake;
  } cases[] = {{"nofill", "", 7200, true, false, false},      {"fill", "", 7200, false, true, false},  // 1/60 s
               {"nofill", "0.001", 12000, true, false, true}, {"fill", "0.001", 12000, false, true, true},
               {"nofill", "0.05", 2400, true, false, false},  {"fill", "0.05", 2400, false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ads) + " at dt " + c.dt);
    // A fresh player each case: the leaderboard beside the prefs would hand back the best.
    fs::remove(dir_ / "prefs.json");
    fs::remove(dir_ / "leaderboard.db");
    const std::string dt = *c.dt ? std::string(" --dt ") + c.dt : "";
    const std::string more = c.shortSnake ? " --settings " + shortLived.string() : "";
    const Result r = Run(Headless(std::string("--skip-splash --bot --seed 4 --state --ads ") + c.ads + dt + more +
                                  " --frames " + std::to_string(c.frames)));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto state = nlohmann::json::parse(r.out);
    EXPECT_EQ(state["games"].get<long long>() > 0, c.gameOvers) << r.out;
    EXPECT_EQ(state["revives"].get<long long>() > 0, c.revives) << r.out;
    if (!c.gameOvers) {  // still playing, or the snake's revive ad stands on screen
      EXPECT_TRUE(state["state"] == "GAME" || state["state"] == "REVIVE") << r.out;
    }
    const auto prefs = nlohmann::json::parse(Slurp(dir_ / "prefs.json"));
    if (c.gameOvers) {
      // Every game over stores the best; the quit notification sets "counter" back to 0.
      EXPECT_EQ(prefs["floats"]["BESTSCORE_NEW"].get<double>(), state["best"].get<double>()) << prefs.dump();
      EXPECT_EQ(prefs["ints"]["notLoad"], 1);
      EXPECT_EQ(prefs["ints"]["counter"], 0);
    } else {
      EXPECT_FALSE(prefs["floats"].contains("BESTSCORE_NEW")) << "no game over, nothing stored";
    }
  }
}

// An installed copy runs away from its source tree, on the assets installed beside it.
TEST_F(AppTest, InstalledCopyStartsOnItsOwnAssets) {
  const fs::path prefix = dir_ / "prefix";
  const std::string install = std::string(SNAKE_CMAKE) + " --install " + SNAKE_BUILD_DIR + " --prefix " +
                              prefix.string() + " >" + (dir_ / "install.log").string() + " 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << Slurp(dir_ / "install.log");
  for (const char* file :
       {"bin/snake-climb", "share/snake-climb/assets/settings.json", "share/snake-climb/assets/sprites/block.png",
        "share/applications/snake-climb.desktop", "share/icons/hicolor/64x64/apps/snake-climb.png"})
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;

  const std::string binary = (prefix / "bin" / "snake-climb").string();
  const std::string env = "cd " + dir_.string() + " && env -u SNAKE_ASSETS";
  Result r = RunBinary(binary, Headless("--frames 2 --state"), env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out).at("frames"), 2);

  // Its own assets, not the source tree's: a file taken from the install is missed.
  fs::remove(prefix / "share/snake-climb/assets/sprites/block.png");
  r = RunBinary(binary, Headless("--frames 2 --state"), env);
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("missing asset: " + (prefix / "share/snake-climb/assets").string()));
}

// Mid-game in a real window: numbered blocks and the snake are on the screen. It is the
// window picture of the GL path's own drawing, which cuts sprites along their coverage and
// clips the world off rows the UI covers (the offscreen renderer does neither).
// The pixel counts depend on the sprites' colours (blocks in saturated colours other than
// the snake's green, green snake, dark digits, as tools/make_assets draws them) and on
// where the bot, by its seed, has steered: new sprites need new colour tests.
TEST_F(AppTest, WindowScreenshotMidGame) {
  SNAKE_REQUIRE_XVFB();
  const fs::path shot = dir_ / "game.png";
  const Result r = Run("--skip-splash --bot --dt 0.0166667 --frames 260 --at-frame 250 --prefs " +
                           (dir_ / "prefs.json").string() + " --screenshot " + shot.string(),
                       WindowEnv());
  ASSERT_EQ(r.status, 0) << r.err;
  const Image image = LoadRgba(shot);
  ASSERT_NE(image, nullptr) << IMG_GetError();
  const int blocks = CountPixels(*image, [](int r, int g, int b) {
    const int top = std::max({r, g, b}), low = std::min({r, g, b});
    return top > 180 && top - low > 80 && !(g > r + 60 && g > b + 60);
  });
  const int snake = CountPixels(*image, [](int r, int g, int b) { return g > r + 60 && g > b + 60; });
  const int digits =
      CountPixels(*image, [](int r, int g, int b) { return r < 70 && g < 70 && b < 90 && r + g + b > 0; });
  EXPECT_GT(blocks, 20000) << "a row of blocks fills a fifth of the width";
  EXPECT_GT(snake, 2000) << "the snake's segments";
  EXPECT_GT(digits, 100) << "the numbers on the blocks";
}

// The scenery mid-game, at two moments of the same run: the backdrop (the commonest
// colour) has moved on in its colour cycle, and faint motes and tiles lie over it. Taken
// headless: the scenery is the same in a window, and the window's own drawing is
// WindowScreenshotMidGame's.
// Depends on the settings' scenery colours (dark backdrops, pale low-alpha motes and tiles).
TEST_F(AppTest, ScreenshotsShowTheScenery) {
  std::array<std::uint8_t, 3> backdrops[2];
  const int frames[2] = {250, 560};
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(frames[n]);
    const fs::path shot = dir_ / ("scenery" + std::to_string(n) + ".png");
    const Result r = Run(Headless("--skip-splash --bot --dt 0.0166667 --frames " + std::to_string(frames[n] + 1) +
                                  " --at-frame " + std::to_string(frames[n]) + " --screenshot " + shot.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    const Image image = LoadRgba(shot);
    ASSERT_NE(image, nullptr) << IMG_GetError();
    std::map<std::uint32_t, int> counts;
    CountPixels(*image, [&](int r, int g, int b) { return ++counts[r << 16 | g << 8 | b] < 0; });
    const auto mode = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const int br = mode->first >> 16, bg = (mode->first >> 8) & 255, bb = mode->first & 255;
    backdrops[n] = {static_cast<std::uint8_t>(br), static_cast<std::uint8_t>(bg), static_cast<std::uint8_t>(bb)};
    EXPECT_LT(br + bg + bb, 200) << "a dark backdrop";
    // Scenery: a little lighter than the backdrop and pale, not a block's, a pellet's or the snake's colour.
    const int scenery = CountPixels(*image, [&](int r, int g, int b) {
      const int lift = (r - br) + (g - bg) + (b - bb);
      return lift > 6 && lift < 150 && std::abs((r - br) - (b - bb)) < 40 && std::abs((g - bg) - (b - bb)) < 40;
    });
    EXPECT_GT(scenery, 20000) << "motes and tiles over the backdrop";
  }
  const int change = std::abs(backdrops[0][0] - backdrops[1][0]) + std::abs(backdrops[0][1] - backdrops[1][1]) +
                     std::abs(backdrops[0][2] - backdrops[1][2]);
  EXPECT_GT(change, 4) << "the backdrop cycles its colours";
}

// The end screens: a one-segment snake climbs into the first block; with no video it is
// the game-over screen, with one ready the revive offer. Taken headless, as a window
// draws the same screens only slower.
// The pixel counts depend on the settings' screen colours (light texts, yellow buttons).
TEST_F(AppTest, ScreenshotsOfTheEndScreens) {
  std::string settings = Slurp(SNAKE_SOURCE_DIR "/assets/settings.json");
  settings.replace(settings.find("\"initialAmount\": 4"), 18, "\"initialAmount\": 1");
  const fs::path file = Write("one.json", settings);
  const fs::path events = Write("start.txt", "frame 20 press 270 685\nframe 21 release\n");
  const struct {
    const char* ads;
    const char* title;
  } cases[] = {{"nofill", "game over"}, {"fill", "revive offer"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const fs::path shot = dir_ / (std::string(c.ads) + ".png");
    const fs::path prefs = dir_ / (std::string(c.ads) + ".json");
    const Result r = Run("--headless --skip-splash --dt 0.0166667 --frames 900 --state --ads " + std::string(c.ads) +
                         " --settings " + file.string() + " --events " + events.string() + " --prefs " +
                         prefs.string() + " --screenshot " + shot.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(c.ads == std::string("fill") ? "\"state\":\"REVIVE\"" : "\"state\":\"GAMEOVER\""));
    const Image image = LoadRgba(shot);
    ASSERT_NE(image, nullptr) << IMG_GetError();
    const int light = CountPixels(*image, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
    const int buttons = CountPixels(*image, [](int r, int g, int b) { return r > 200 && g > 150 && b < 90; });
    EXPECT_GT(light, 500) << "the screen's texts";
    EXPECT_GT(buttons, 10000) << "its controls";
  }
}

// A real window under Xvfb: the menu must be drawn, not blank.
// The counts depend on the menu's colours and texts (light text on a dark field).
TEST_F(AppTest, WindowScreenshotOfTheMenu) {
  SNAKE_REQUIRE_XVFB();
  const fs::path shot = dir_ / "menu.png";
  const Result r =
      Run("--skip-splash --frames 20 --prefs " + (dir_ / "prefs.json").string() + " --screenshot " + shot.string(),
          WindowEnv());
  ASSERT_EQ(r.status, 0) << r.err;
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(shot.string().c_str()), SDL_FreeSurface);
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> image(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->w, 540);
  EXPECT_EQ(image->h, 960);
  std::set<std::uint32_t> colours;
  int light = 0;  // text is drawn near white on the dark field
  for (int y = 0; y < image->h; ++y)
    for (int x = 0; x < image->w; ++x) {
      const auto* p = static_cast<const std::uint8_t*>(image->pixels) + y * image->pitch + x * 4;
      colours.insert(std::uint32_t(p[0] >> 4) << 8 | std::uint32_t(p[1] >> 4) << 4 | (p[2] >> 4));
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light;
    }
  EXPECT_GE(colours.size(), 8u);
  EXPECT_GT(light, 200);
}

// The app opens on the splash in every mode and then loads the game scene; --state names
// the scene. A tap does not skip the splash; --skip-splash starts on the game scene.
TEST_F(AppTest, TheSplashOpensTheAppThenTheGameSceneLoads) {
  const fs::path taps =
      Write("taps.txt", "frame 5 press 270 480\nframe 6 release\nframe 30 press 270 685\nframe 31 release\n");
  const struct {
    std::string args;
    int scene;
    std::string state;
  } cases[] = {
      {"--frames 2", 0, "MENU"},
      {"--frames 100 --events " + taps.string(), 0, "MENU"},
      {"--frames 200", 1, "MENU"},
      {"--frames 2 --skip-splash", 1, "MENU"},
      {"--frames 40 --skip-splash --events " + taps.string(), 1, "GAME"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove(dir_ / "prefs.json");
    const Result r = Run(Headless("--state " + c.args));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto state = nlohmann::json::parse(r.out);
    EXPECT_EQ(state["scene"], c.scene) << r.out;
    EXPECT_EQ(state["state"], c.state) << r.out;
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("warning:")));
  }
}

// A splash video that cannot play ends the splash with one warning line; the game goes on.
TEST_F(AppTest, ABrokenSplashVideoIsOneWarningAndTheGameGoesOn) {
  const fs::path assets = dir_ / "assets";
  fs::copy(SNAKE_SOURCE_DIR "/assets", assets, fs::copy_options::recursive);
  const struct {
    std::string name;
    std::string bytes;  // empty: no file at all
  } cases[] = {{"missing", ""}, {"corrupt", std::string(4096, '\x5a')}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(assets / "video" / "splash.mp4");
    if (!c.bytes.empty()) std::ofstream(assets / "video" / "splash.mp4", std::ios::binary) << c.bytes;
    const Result r = Run(Headless("--frames 3 --state"), "SNAKE_ASSETS=" + assets.string() + " SNAKE_LOG=warning");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["scene"], 1);
    // The background's size is an error-level trace line of the game scene's start; only
    // that one may join the warning.
    std::string lines = r.err;
    for (std::size_t at; (at = lines.find("error: 5.625000 : 10.000000\n")) != std::string::npos;)
      lines.erase(at, std::string("error: 5.625000 : 10.000000\n").size());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr("warning: splash video " + (assets / "video" / "splash.mp4").string()));
  }
}

// A real window under Xvfb one second into the splash: the video's picture is on the
// screen (the field's navy, the green snake climbing in), not the black background.
// The counts depend on the colours the asset tool draws the splash in.
TEST_F(AppTest, WindowScreenshotOfTheSplash) {
  SNAKE_REQUIRE_XVFB();
  const fs::path shot = dir_ / "splash.png";
  const Result r = Run(
      "--dt 0.0166667 --frames 70 --state --prefs " + (dir_ / "prefs.json").string() + " --screenshot " + shot.string(),
      WindowEnv());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["scene"], 0);
  const Image image = LoadRgba(shot);
  ASSERT_NE(image, nullptr) << IMG_GetError();
  const int black = CountPixels(*image, [](int r, int g, int b) { return r + g + b < 12; });
  const int navy = CountPixels(*image, [](int r, int g, int b) { return b > 30 && b > r + 10 && b > g + 5; });
  const int snake = CountPixels(*image, [](int r, int g, int b) { return g > r + 60 && g > b + 60; });
  EXPECT_LT(black, image->w * image->h / 20) << "the black background is gone";
  EXPECT_GT(navy, image->w * image->h / 2) << "the video's field";
  EXPECT_GT(snake, 3000) << "the snake climbing in";
}

// A whole game played with the keyboard only, through the script's key lines: the menu's
// only control takes Enter, Escape pauses, Enter presses the focused RESUME, the snake of
// one segment runs into a block, Down and Enter press RESTART, held Right steers, Escape,
// Down and Enter go HOME, Escape and Enter quit. Depends on the seed and the field: the
// one-segment snake of seed 1 is lost before frame 440 (the stop there says so).
TEST_F(AppTest, AWholeGameByKeysAlone) {
  std::string settings = Slurp(SNAKE_SOURCE_DIR "/assets/settings.json");
  settings.replace(settings.find("\"initialAmount\": 4"), 18, "\"initialAmount\": 1");
  const fs::path file = Write("one.json", settings);
  const fs::path events = Write("keys.txt",
                                "frame 20 key return\n"                       // PLAY
                                "frame 100 key back\n"                        // pause
                                "frame 102 key return\n"                      // RESUME
                                "frame 450 key down\nframe 460 key return\n"  // RESTART
                                "frame 500 keydown right\nframe 520 keyup right\n"
                                "frame 550 key back\n"                          // pause
                                "frame 560 key down\nframe 570 key return\n"    // HOME
                                "frame 600 key back\nframe 610 key return\n");  // quit: YES
  const struct {
    int frames;
    const char* state;
    bool paused;
    int games;
  } stops[] = {{50, "GAME", false, 0},  {101, "GAME", true, 0}, {110, "GAME", false, 0}, {440, "GAMEOVER", false, 1},
               {470, "GAME", false, 1}, {555, "GAME", true, 1}, {580, "MENU", false, 1}, {605, "MENU", false, 1}};
  const std::string common =
      "--skip-splash --settings " + file.string() + " --ads nofill --state --events " + events.string();
  for (const auto& s : stops) {
    SCOPED_TRACE(s.frames);
    fs::remove(dir_ / "prefs.json");
    const Result r = Run(Headless(common + " --frames " + std::to_string(s.frames)));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto state = nlohmann::json::parse(r.out);
    EXPECT_EQ(state["state"], s.state) << r.out;
    EXPECT_EQ(state["paused"], s.paused) << r.out;
    EXPECT_EQ(state["games"], s.games) << r.out;
    if (s.frames == 470) {
      EXPECT_EQ(state["score"], 0) << "a restart starts from 0";
    }
  }
  fs::remove(dir_ / "prefs.json");
  const Result r = Run(Headless(common + " --frames 2000"));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto state = nlohmann::json::parse(r.out);
  EXPECT_EQ(state["frames"], 611) << "YES on the quit panel ends the run: " << r.out;
  EXPECT_EQ(nlohmann::json::parse(Slurp(dir_ / "prefs.json"))["ints"]["homepressed"], 1);
}

// The revive by keys: the offer's first control, REVIVE, takes the focus and Enter; the
// filled video plays out and the game goes on. Same one-segment snake and seed as above.
TEST_F(AppTest, TheReviveIsTakenWithEnter) {
  std::string settings = Slurp(SNAKE_SOURCE_DIR "/assets/settings.json");
  settings.replace(settings.find("\"initialAmount\": 4"), 18, "\"initialAmount\": 1");
  const fs::path file = Write("one.json", settings);
  const fs::path events = Write("keys.txt", "frame 20 key return\nframe 420 key return\n");
  const Result r = Run(Headless("--skip-splash --settings " + file.string() +
                                " --ads fill --state --frames 790 --events " + events.string()));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto state = nlohmann::json::parse(r.out);
  EXPECT_EQ(state["revives"], 1) << r.out;
  EXPECT_EQ(state["state"], "GAME") << r.out;
}

// A window run with the bot, recorded, then replayed headless: the same state line. The
// window's clock is the wall clock, so only the recorded time steps make the frames the
// same. The replay ends where the recording did.
TEST_F(AppTest, ARecordedWindowRunReplaysHeadless) {
  SNAKE_REQUIRE_XVFB();
  const fs::path rec = dir_ / "run.txt";
  const Result window =
      Run("--bot --seed 4 --frames 1200 --state --prefs " + (dir_ / "w.json").string() + " --record " + rec.string(),
          WindowEnv());
  ASSERT_EQ(window.status, 0) << window.err;
  const std::string script = Slurp(rec);
  EXPECT_THAT(script, HasSubstr("# seed 4\n"));
  EXPECT_THAT(script, HasSubstr("frame 1199 dt "));
  EXPECT_THAT(script, HasSubstr(" press ")) << "the bot's input is recorded like a player's";
  const Result replay =
      Run("--headless --seed 4 --state --prefs " + (dir_ / "h.json").string() + " --events " + rec.string());
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(replay.out, window.out);
  EXPECT_THAT(replay.err, ::testing::Not(HasSubstr("replay will differ")));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "window.json")) << "the window's place is kept beside the preferences";

  // Another seed or another settings file: the replay warns.
  std::string settings = Slurp(SNAKE_SOURCE_DIR "/assets/settings.json");
  settings.replace(settings.find("\"timer\": 10"), 11, "\"timer\": 11");
  const fs::path other = Write("other.json", settings);
  const struct {
    std::string args, want;
  } cases[] = {{"--seed 5", "recorded with --seed 4, replayed with 5"},
               {"--seed 4 --settings " + other.string(), "recorded with another settings file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Run(Headless(c.args + " --frames 5 --events " + rec.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.want));
  }
}

// Recordings never overwrite what they should not: the script being replayed, a folder.
TEST_F(AppTest, RecordRefusesItsOwnScriptAndAFolder) {
  const fs::path events = Write("e.txt", "frame 1 key a\n");
  fs::create_directories(dir_ / "folder");
  for (const std::string& args :
       {"--record " + events.string() + " --events " + events.string(), "--record " + (dir_ / "folder").string()}) {
    SCOPED_TRACE(args);
    const Result r = Run(Headless("--frames 2 " + args));
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("--record"));
  }
  EXPECT_EQ(Slurp(events), "frame 1 key a\n");
}

}  // namespace
