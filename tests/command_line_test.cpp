/*
 * Checks the command-line parser through two tables, one of argument lists that must parse and one
 * of lists that must throw UsageError. An accepted list is compared with a default Options changed
 * by its case, so options it leaves out are checked too. A refused list must give a one-line
 * message containing the case's fragments. Further tests cover a huge junk value, the argc/argv
 * entry point, and agreement between the usage text and the parser.
 */
#include "platform/io/command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace sc {
namespace {

// Takes a vector so that cases can be written as brace lists. The program name is not part of the
// list; only the argv form has one to skip.
Options Parse(const std::vector<std::string_view>& args) {
  return ParseCommandLine(std::span<const std::string_view>(args));
}

// `a` is the parsed result and `e` the expected one. Fields are compared one by one so a failure
// names the field that differs; a field missing from this list goes unchecked, so a new option
// needs a line here.
void ExpectSame(const Options& a, const Options& e) {
  EXPECT_EQ(a.headless, e.headless);
  EXPECT_EQ(a.frames, e.frames);
  EXPECT_EQ(a.seed, e.seed);
  EXPECT_EQ(a.dt, e.dt);
  EXPECT_EQ(a.prefs, e.prefs);
  EXPECT_EQ(a.settings, e.settings);
  EXPECT_EQ(a.events, e.events);
  EXPECT_EQ(a.screenshot, e.screenshot);
  EXPECT_EQ(a.atFrame, e.atFrame);
  EXPECT_EQ(a.bot, e.bot);
  EXPECT_EQ(a.state, e.state);
  EXPECT_EQ(a.help, e.help);
  EXPECT_EQ(a.width, e.width);
  EXPECT_EQ(a.height, e.height);
  EXPECT_EQ(a.ads, e.ads);
}

struct GoodCase {
  std::vector<std::string_view> args;
  // Applied to a fresh Options, so it sets only what the arguments change. An empty body, as for
  // the empty argument list, demands the defaults throughout.
  std::function<void(Options&)> expect;  // changes from the defaults
};

TEST(CommandLine, AcceptsGoodCommandLines) {
  // Several rows sit exactly on a limit, such as the largest long long for --frames, the largest
  // 64-bit seed and 1 for --dt. The values just past these limits are in the table of refused
  // lists.
  const std::vector<GoodCase> cases = {
      {{}, [](Options&) {}},
      {{"--headless", "--bot", "--state"}, [](Options& o) { o.headless = o.bot = o.state = true; }},
      {{"--frames", "10"}, [](Options& o) { o.frames = 10; }},
      {{"--frames=10"}, [](Options& o) { o.frames = 10; }},
      {{"--frames", "9223372036854775807"}, [](Options& o) { o.frames = std::numeric_limits<long long>::max(); }},
      {{"--seed", "0"}, [](Options& o) { o.seed = 0; }},
      {{"--seed=18446744073709551615"}, [](Options& o) { o.seed = std::numeric_limits<std::uint64_t>::max(); }},
      {{"--dt", "0.5"}, [](Options& o) { o.dt = 0.5; }},
      {{"--dt=1"}, [](Options& o) { o.dt = 1.0; }},
      {{"--dt", "1e-3"}, [](Options& o) { o.dt = 0.001; }},
      {{"--prefs", "p.json", "--settings=s.json", "--events", "dir/ev ents.txt"},
       [](Options& o) {
         // Both ways of giving a value are mixed in one list. The space in the events path must
         // survive, because each argument arrives whole and is not split again.
         o.prefs = "p.json";
         o.settings = "s.json";
         o.events = "dir/ev ents.txt";
       }},
      // A file name that looks like an option can still be given with '='.
      {{"--prefs=--odd"}, [](Options& o) { o.prefs = "--odd"; }},
      {{"--size", "1x16384"},
       [](Options& o) {
         // The smallest width and the largest height accepted; 0 and 16385 are refused in the
         // other table.
         o.width = 1;
         o.height = 16384;
       }},
      {{"--size=720X1280"},
       [](Options& o) {
         // A capital X separates width and height as well as a small one.
         o.width = 720;
         o.height = 1280;
       }},
      {{"--screenshot", "out.png"}, [](Options& o) { o.screenshot = "out.png"; }},
      {{"--screenshot", "out.png", "--at-frame", "0"},
       [](Options& o) {
         o.screenshot = "out.png";
         o.atFrame = 0;
       }},
      {{"--at-frame=99", "--frames=100", "--screenshot=a.png"},
       [](Options& o) {
         // Frames count from 0, so 99 is the last frame of a 100-frame run; 10 with --frames 10 is
         // refused as never reached. --at-frame also comes before the --screenshot it depends on,
         // so that check cannot depend on order.
         o.screenshot = "a.png";
         o.atFrame = 99;
         o.frames = 100;
       }},
      {{"--ads", "fill"}, [](Options& o) { o.ads = "fill"; }},
      {{"--ads=nofill"}, [](Options& o) { o.ads = "nofill"; }},
      {{"--ads", "fail"}, [](Options& o) { o.ads = "fail"; }},
      {{"--ads", "skip"}, [](Options& o) { o.ads = "skip"; }},
      {{"--help"}, [](Options& o) { o.help = true; }},
      {{"-h"}, [](Options& o) { o.help = true; }},
      // Help is shown even when the rest would not make a complete run.
      {{"--at-frame", "3", "--help"},
       [](Options& o) {
         o.atFrame = 3;
         o.help = true;
       }},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (auto a : c.args) shown += std::string(a) + " ";
    // Names the failing row, since all rows share the same assertion lines.
    SCOPED_TRACE("args: " + shown);
    Options expected;
    c.expect(expected);
    ExpectSame(Parse(c.args), expected);
  }
}

struct BadCase {
  std::vector<std::string_view> args;
  // The fragments are searched for separately, in no set order. A full sentence pins the wording,
  // while a pair such as "--dt:" and "'nan'" pins only the option and the quoted value.
  std::vector<std::string_view> inMessage;  // each must appear in the message
};

TEST(CommandLine, RejectsBadCommandLinesWithOneLineNamingTheOption) {
  const std::vector<BadCase> cases = {
      {{"--fram"}, {"unknown option '--fram'"}},
      {{"--fram=3"}, {"unknown option '--fram'"}},
      {{"-x"}, {"unknown option '-x'"}},
      {{"frames"}, {"unexpected argument 'frames'"}},
      {{""}, {"unexpected argument ''"}},
      {{"--"}, {"unexpected argument '--'"}},
      {{"--frames"}, {"--frames: missing value"}},
      {{"--frames="}, {"--frames: missing value"}},
      {{"--frames", "--headless"}, {"--frames: missing value"}},
      {{"--frames", "abc"}, {"--frames: expected a whole number >= 1, got 'abc'"}},
      {{"--frames", "0"}, {"--frames:", "'0'"}},
      {{"--frames", "-5"}, {"--frames:", "'-5'"}},
      {{"--frames", "+5"}, {"--frames:", "'+5'"}},
      {{"--frames", "10x"}, {"--frames:", "'10x'"}},
      {{"--frames", " 10"}, {"--frames:", "' 10'"}},
      {{"--frames", "1.5"}, {"--frames:", "'1.5'"}},
      {{"--frames", "9223372036854775808"}, {"--frames:", "9223372036854775808"}},
      {{"--frames=1", "--frames=2"}, {"--frames: given more than once"}},
      {{"--seed", "-1"}, {"--seed:", "'-1'"}},
      {{"--seed", "18446744073709551616"}, {"--seed:", "18446744073709551616"}},
      {{"--seed", "0x10"}, {"--seed:", "'0x10'"}},
      {{"--dt", "0"}, {"--dt:", "'0'"}},
      {{"--dt", "-0.1"}, {"--dt:", "'-0.1'"}},
      {{"--dt", "1.0001"}, {"--dt:", "'1.0001'"}},
      {{"--dt", "nan"}, {"--dt:", "'nan'"}},
      {{"--dt", "inf"}, {"--dt:", "'inf'"}},
      {{"--dt", "+0.5"}, {"--dt:", "'+0.5'"}},
      {{"--dt", "0.5s"}, {"--dt:", "'0.5s'"}},
      {{"--dt", "1e-400"}, {"--dt:", "'1e-400'"}},
      {{"--size", "540"}, {"--size: expected WxH like 540x960, got '540'"}},
      {{"--size", "540x"}, {"--size:", "'540x'"}},
      {{"--size", "x960"}, {"--size:", "'x960'"}},
      {{"--size", "540x960x2"}, {"--size:", "'540x960x2'"}},
      {{"--size", "-540x960"}, {"--size:", "'-540x960'"}},
      {{"--size", "0x960"}, {"--size:", "'0x960'"}},
      {{"--size", "540x16385"}, {"--size:", "'540x16385'"}},
      {{"--size", "99999999999x1"}, {"--size:", "'99999999999x1'"}},
      {{"--ads", "maybe"}, {"--ads:", "'maybe'"}},
      {{"--ads", "FILL"}, {"--ads:", "'FILL'"}},
      {{"--headless=yes"}, {"--headless: takes no value"}},
      {{"--at-frame", "5"}, {"--at-frame needs --screenshot"}},
      {{"--at-frame", "-1", "--screenshot", "a.png"}, {"--at-frame:", "'-1'"}},
      // A frame the run never reaches would end with no screenshot and no error.
      {{"--frames", "10", "--screenshot", "a.png", "--at-frame", "10"}, {"--at-frame:", "never reached"}},
      // Junk bytes are shown escaped so the message stays on one line.
      {{"--frames", "1\n2"}, {"--frames:", "'1\\x0a2'"}},
      {{"--help=1"}, {"--help: takes no value"}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (auto a : c.args) shown += std::string(a) + " ";
    SCOPED_TRACE("args: " + shown);
    try {
      Parse(c.args);
      // Records the failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << "no UsageError";
    } catch (const UsageError& e) {
      const std::string msg = e.what();
      for (auto part : c.inMessage) EXPECT_NE(msg.find(part), std::string::npos) << msg;
      // Matters most for the row whose value holds a real newline: it must appear as the four
      // characters \x0a, not break the message.
      EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    }
  }
}

TEST(CommandLine, LongJunkValueGivesShortMessage) {
  // Each byte is unprintable, so escaping in the style of \x0a would make the value four times
  // longer, about 400,000 characters. The limit of 400 below therefore holds only if the message
  // cuts the value short.
  const std::string junk(100000, '\x01');
  const std::vector<std::string_view> args = {"--seed", junk};
  try {
    Parse(args);
    FAIL() << "no UsageError";
  } catch (const UsageError& e) {
    EXPECT_LT(std::string(e.what()).size(), 400u);
  }
}

TEST(CommandLine, ArgvFormSkipsProgramName) {
  std::string a0 = "snake-climb", a1 = "--frames", a2 = "7", a3 = "--headless";
  // argv needs pointers to writable characters, which string literals do not give, hence the named
  // strings. As in main, the count of 4 leaves out the closing null.
  std::vector<char*> argv = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  const Options o = ParseCommandLine(4, argv.data());
  EXPECT_EQ(o.frames, 7);
  EXPECT_TRUE(o.headless);

  std::vector<char*> onlyName = {a0.data(), nullptr};
  EXPECT_FALSE(ParseCommandLine(1, onlyName.data()).frames.has_value());
  // Here --frames is the last argument counted, so its value is missing; the null after it must
  // not be taken for one. The temporary vector lives until the call has ended.
  EXPECT_THROW(ParseCommandLine(2, std::vector<char*>{a0.data(), a1.data(), nullptr}.data()), UsageError);
}

TEST(CommandLine, UsageTextListsEveryOptionOnItsOwnLine) {
  const std::string text = UsageText();
  for (std::string_view opt : {"--headless", "--frames", "--seed", "--dt", "--prefs", "--settings", "--events", "--bot",
                               "--size", "--screenshot", "--at-frame", "--state", "--ads", "--help"}) {
    SCOPED_TRACE(std::string(opt));
    int lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      const auto first = line.find_first_not_of(' ');
      // The option must be the first thing on its line and end there, or be followed by a space or
      // comma. For "  --ads MODE", first is 2, five characters match and position 7 holds a space,
      // so it counts. Mentions inside another option's description do not, nor would a line
      // beginning "-h, --help".
      if (first != std::string::npos && line.compare(first, opt.size(), opt) == 0 &&
          (line.size() == first + opt.size() || line[first + opt.size()] == ' ' || line[first + opt.size()] == ',')) {
        ++lines;
      }
    }
    // Zero means the option is undocumented, two that it is listed twice.
    EXPECT_EQ(lines, 1) << text;
    // Every listed option is one the parser accepts.
    if (opt == "--headless" || opt == "--bot" || opt == "--state" || opt == "--help") {
      // Only these four are complete on their own; the others need a value and would throw for
      // lack of it.
      EXPECT_NO_THROW(Parse({opt}));
    }
  }
}

}  // namespace
}  // namespace sc
