// Command-line options of the snake-climb binary.
//
// A small hand-rolled parser: every option may be written as "--name value" or
// "--name=value". Anything the parser cannot use is reported as a UsageError whose
// message is a single line naming the option and what is wrong with it, so the
// app can print it under the usage text and exit with a failure status.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sc {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  bool headless = false;            // --headless: no window, no audio device
  std::optional<long long> frames;  // --frames N: stop after N frames (frames 0..N-1)
  std::uint64_t seed = 1;           // --seed N
  std::optional<double> dt;         // --dt S: fixed frame time; headless defaults to 1/60 (decided by the app)
  std::optional<std::filesystem::path> prefs, settings, events, screenshot, leaderboard;
  std::optional<std::filesystem::path> record;  // --record FILE: the run's input as an events script
  std::optional<long long> atFrame;  // --at-frame N: frame index (0-based) of the screenshot; unset = last frame
  bool bot = false, state = false, help = false;
  bool skipSplash = false;            // --skip-splash: open on the game scene, not the splash
  int width = 540, height = 960;      // --size WxH
  bool sizeGiven = false;             // --size was given (a window then ignores its remembered size)
  std::optional<std::string> ads;     // --ads: "fill", "nofill", "fail" or "skip"
  std::optional<std::string> server;  // --server URL: send each game's record to this world leaderboard
  std::optional<std::string> name;    // --name NAME: the player's name there (kept for later runs)
};

// Parses the arguments after argv[0]. Each option may be given once. With --help the
// checks between options (such as --at-frame needing --screenshot) are skipped, so
// help is shown even for an incomplete command line; malformed options still throw.
Options ParseCommandLine(std::span<const std::string_view> args);
Options ParseCommandLine(int argc, char** argv);

// The --help text: a usage line, then every option on a line of its own.
std::string UsageText();

}  // namespace sc
