/*
 * Turns the program's arguments into an Options value, or throws a UsageError at the first thing
 * it cannot use. The argc/argv overload gathers the arguments and passes them to the span
 * overload, which walks them left to right. There a name is looked up in kOptions, its value comes
 * from behind the '=' or from the next argument, and a switch on the Id stores the parsed result.
 * Checks that compare two options wait until the loop is done, since options may come in any
 * order. UsageText lays the same table out as help.
 */
#include "platform/io/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/core/number_text.h"
#include "platform/core/text_escape.h"

namespace sc {
namespace {

// Puts a user-supplied value into a message, escaped and cut when long, so the message
// always stays one readable line.
std::string Quote(std::string_view value) { return QuoteText(value, 80); }

// Does not return, so ParseAds can end in a call to it, and code after a failed check can
// dereference the optional.
[[noreturn]] void Fail(std::string_view option, std::string_view what) {
  throw UsageError(std::string(option) + ": " + std::string(what));
}

// False for empty text, which is how ParseSize refuses "x960" and "540x".
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Plain decimal digits only: no sign, no spaces, no trailing characters. Returns
// nothing when the text is not such a number or does not fit in [lo, hi].
template <typename T>
std::optional<T> ParseWhole(std::string_view s, T lo, T hi) {
  // from_chars alone would take a leading '-' for signed types; "-5" is stopped here.
  if (!AllDigits(s)) return std::nullopt;
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Digits too many for T come back as an error in ec rather than a wrapped number, so they end as
  // nothing too.
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

// lo is 1 for --frames and 0 for --at-frame. A number too large for long long gets the same
// message as text that is no number.
long long ParseFrameNumber(std::string_view option, std::string_view value, long long lo) {
  const auto v = ParseWhole<long long>(value, lo, std::numeric_limits<long long>::max());
  if (!v) {
    Fail(option, "expected a whole number >= " + std::to_string(lo) + ", got " + Quote(value));
  }
  return *v;
}

// The whole unsigned 64-bit range is accepted, so 18446744073709551615 passes and one more is
// refused.
std::uint64_t ParseSeed(std::string_view value) {
  const auto v = ParseWhole<std::uint64_t>(value, 0, std::numeric_limits<std::uint64_t>::max());
  if (!v) {
    Fail("--seed", "expected a whole number from 0 to " + std::to_string(std::numeric_limits<std::uint64_t>::max()) +
                       ", got " + Quote(value));
  }
  return *v;
}

double ParseDt(std::string_view value) {
  const auto bad = [&] { Fail("--dt", "expected seconds, a number > 0 and <= 1, got " + Quote(value)); };
  // from_chars takes no leading '+' or spaces but does take "inf" and "nan"; those
  // are caught by the finiteness check below.
  const double v = ParseDouble(value).value_or(0.0);  // 0: not a number, refused below
  // bad() throws, so the return is reached only with 0 < v <= 1. Text that is no number arrives as
  // 0.0 and fails the same test as a typed 0.
  if (!std::isfinite(v) || !(v > 0.0) || v > 1.0) bad();
  return v;
}

// Splits at the first 'x' or 'X'. "540x960x2" leaves "960x2" as the height, which is not all
// digits and is refused. The outputs are written only after both sides pass.
void ParseSize(std::string_view value, int& width, int& height) {
  const auto split = value.find_first_of("xX");
  if (split == std::string_view::npos || !AllDigits(value.substr(0, split)) || !AllDigits(value.substr(split + 1))) {
    Fail("--size", "expected WxH like 540x960, got " + Quote(value));
  }
  constexpr int kMaxSide = 16384;
  const auto w = ParseWhole<int>(value.substr(0, split), 1, kMaxSide);
  const auto h = ParseWhole<int>(value.substr(split + 1), 1, kMaxSide);
  // The shape was checked above, so a failure here is about range: "0x960" and a side too big for
  // int both get this message.
  if (!w || !h) {
    Fail("--size", "width and height must each be 1 to " + std::to_string(kMaxSide) + ", got " + Quote(value));
  }
  width = *w;
  height = *h;
}

// The match is exact and case-sensitive: "Fill" is refused.
std::string ParseAds(std::string_view value) {
  for (std::string_view choice : {"fill", "nofill", "fail", "skip"}) {
    if (value == choice) return std::string(choice);
  }
  Fail("--ads", "expected fill, nofill, fail or skip, got " + Quote(value));
}

std::filesystem::path ParsePath(std::string_view value) { return std::filesystem::path(std::string(value)); }

// An option needs a value here, a row in kOptions and a case in ParseCommandLine's switch; a row
// without a case would be accepted and do nothing.
enum class Id {
  Headless,
  Frames,
  Seed,
  Dt,
  Prefs,
  Settings,
  Events,
  Bot,
  Size,
  Screenshot,
  AtFrame,
  State,
  Ads,
  Leaderboard,
  SkipSplash,
  Record,
  Server,
  Name,
  Help
};

// valueName does two jobs: it is shown in the help, and being empty is what tells the parser that
// the option takes no value.
struct OptionInfo {
  std::string_view name;
  Id id;
  std::string_view valueName;  // empty for switches
  std::string_view help;
};

// The one list of options: parsing and the usage text both read it.
constexpr OptionInfo kOptions[] = {
    {"--headless", Id::Headless, "", "run without a window or audio device"},
    {"--frames", Id::Frames, "N", "stop after N frames (N >= 1)"},
    {"--seed", Id::Seed, "N", "random seed, 0 to 2^64-1 (default 1)"},
    {"--dt", Id::Dt, "S", "fixed frame time in seconds, 0 < S <= 1 (headless default 1/60)"},
    {"--prefs", Id::Prefs, "FILE", "use FILE for the player preferences"},
    {"--settings", Id::Settings, "FILE", "read game settings from FILE"},
    {"--events", Id::Events, "FILE", "play the timed input script in FILE"},
    {"--record", Id::Record, "FILE", "write the run's input to FILE as a timed input script"},
    {"--bot", Id::Bot, "", "let the autoplay bot steer the snake"},
    {"--size", Id::Size, "WxH", "screen size in pixels, each 1 to 16384 (default 540x960)"},
    {"--screenshot", Id::Screenshot, "FILE", "save a frame as PNG to FILE"},
    {"--at-frame", Id::AtFrame, "N", "frame (from 0) to save with --screenshot (default: the last)"},
    {"--state", Id::State, "", "print a one-line JSON summary at exit"},
    {"--ads", Id::Ads, "MODE", "force every ad outcome: fill, nofill, fail or skip"},
    {"--leaderboard", Id::Leaderboard, "FILE", "keep the local leaderboard in FILE (default: beside the prefs file)"},
    {"--skip-splash", Id::SkipSplash, "", "open on the game scene instead of the splash video"},
    {"--server", Id::Server, "URL", "send each game's record to the world leaderboard at URL (http:// or https://)"},
    {"--name", Id::Name, "NAME", "the player's name on the world leaderboard (kept for later runs)"},
    {"--help", Id::Help, "", "show this help and exit"},
};

// Returns a pointer into the constant table, or null for an unknown name. "-h" is rewritten first,
// so callers see "--help". Names must match in full; abbreviations are not found.
const OptionInfo* FindOption(std::string_view name) {
  if (name == "-h") name = "--help";
  for (const auto& o : kOptions) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

}  // namespace

// The views in args need to live only for the call, since paths and strings are copied into the
// result.
Options ParseCommandLine(std::span<const std::string_view> args) {
  Options opt;
  std::vector<Id> seen;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Refuses empty text, a lone "-", a bare "--" and plain words. Something like "-x" gets past
    // this and is reported below as an unknown option.
    if (arg.size() < 2 || arg[0] != '-' || arg == "--") {
      throw UsageError("unexpected argument " + Quote(arg) + " (options start with --)");
    }

    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // Only the first '=' splits, so "--prefs=a=b" names the file "a=b".
    if (const auto eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }

    const OptionInfo* info = FindOption(name);
    if (info == nullptr) throw UsageError("unknown option " + Quote(name));
    // From here on the table's spelling is used, and repeats are compared by Id, so "-h --help"
    // counts as the same option given twice.
    name = info->name;

    for (Id s : seen) {
      if (s == info->id) Fail(name, "given more than once");
    }
    seen.push_back(info->id);

    std::string_view value;
    // An inline value is refused even when empty, as in "--headless=". In "--headless yes" the
    // second word is left for the next pass, which rejects it as an unexpected argument.
    if (info->valueName.empty()) {
      if (inlineValue) Fail(name, "takes no value, got " + Quote(*inlineValue));
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
      // A following "--something" is taken as a forgotten value rather than a file
      // called "--something"; such a file can still be given as --name=--something.
      value = args[++i];
    } else {
      Fail(name, "missing value");
    }
    // Catches "--prefs=" and an empty next argument, so no path or text option is ever set to an
    // empty value.
    if (!info->valueName.empty() && value.empty()) Fail(name, "missing value");

    switch (info->id) {
      case Id::Headless:
        opt.headless = true;
        break;
      case Id::Frames:
        // The lower limit of 1 also keeps the "frames 0 to N-1" message below from naming frame
        // -1.
        opt.frames = ParseFrameNumber(name, value, 1);
        break;
      case Id::Seed:
        opt.seed = ParseSeed(value);
        break;
      case Id::Dt:
        opt.dt = ParseDt(value);
        break;
      case Id::Prefs:
        opt.prefs = ParsePath(value);
        break;
      case Id::Leaderboard:
        opt.leaderboard = ParsePath(value);
        break;
      case Id::Settings:
        opt.settings = ParsePath(value);
        break;
      case Id::Events:
        opt.events = ParsePath(value);
        break;
      case Id::Bot:
        opt.bot = true;
        break;
      case Id::Size:
        ParseSize(value, opt.width, opt.height);
        // Needed because "--size 540x960" leaves the same width and height as the defaults; the
        // flag tells the two apart.
        opt.sizeGiven = true;
        break;
      case Id::Screenshot:
        opt.screenshot = ParsePath(value);
        break;
      case Id::AtFrame:
        opt.atFrame = ParseFrameNumber(name, value, 0);
        break;
      case Id::State:
        opt.state = true;
        break;
      case Id::Ads:
        opt.ads = ParseAds(value);
        break;
      case Id::SkipSplash:
        opt.skipSplash = true;
        break;
      case Id::Record:
        opt.record = ParsePath(value);
        break;
      case Id::Server:
        // Looks at the prefix alone, in lower case; the rest of the text is kept as given.
        if (!value.starts_with("http://") && !value.starts_with("https://"))
          Fail(name, "expected an address starting with http:// or https://, got " + Quote(value));
        opt.server = std::string(value);
        break;
      case Id::Name:
        opt.name = std::string(value);  // checked where it is kept
        break;
      case Id::Help:
        opt.help = true;
        break;
    }
  }

  if (!opt.help) {
    // The optionals are tested for being set, not for their number, so "--at-frame 0" counts as
    // given.
    if (opt.atFrame && !opt.screenshot) throw UsageError("--at-frame needs --screenshot");
    // Reading a script while writing over it would lose the recording being replayed.
    if (opt.record && opt.events && *opt.record == *opt.events)
      Fail("--record", "is the --events file: the script would be overwritten while it is read");
    // Frames are counted from 0, so a run of N frames never reaches frame N; saying
    // so here beats a run that ends "successfully" without the screenshot.
    if (opt.atFrame && opt.frames && *opt.atFrame >= *opt.frames) {
      // With --frames 100, frame 99 is accepted and frame 100 ends here, with "runs frames 0 to
      // 99" in the message.
      Fail("--at-frame", "frame " + std::to_string(*opt.atFrame) + " is never reached: --frames " +
                             std::to_string(*opt.frames) + " runs frames 0 to " + std::to_string(*opt.frames - 1));
    }
  }
  return opt;
}

// Skips argv[0] and tolerates a null argv or null entries. The views point into the argv strings,
// which outlast the call.
Options ParseCommandLine(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc && argv != nullptr; ++i) {
    if (argv[i] != nullptr) args.emplace_back(argv[i]);
  }
  return ParseCommandLine(std::span<const std::string_view>(args));
}

// Works in two passes: the first finds the widest left column, the second pads to it.
// "--leaderboard FILE" is the widest at 18 characters, so help texts start after 2 + 20
// characters.
std::string UsageText() {
  std::string text = "usage: snake-climb [options]\n";
  std::size_t width = 0;
  const auto left = [](const OptionInfo& o) {
    std::string s(o.name);
    if (!o.valueName.empty()) s.append(" ").append(o.valueName);
    // The short form is not in kOptions, as FindOption handles it by itself, so it is added to the
    // text by hand.
    if (o.id == Id::Help) s.append(", -h");
    return s;
  };
  for (const auto& o : kOptions) width = std::max(width, left(o).size());
  for (const auto& o : kOptions) {
    std::string l = left(o);
    // width is the maximum over the same rows, so this resize only pads and never cuts a name.
    l.resize(width + 2, ' ');
    text.append("  ").append(l).append(o.help).append("\n");
  }
  text += "Options take their value as '--name value' or '--name=value'.\n";
  return text;
}

}  // namespace sc
