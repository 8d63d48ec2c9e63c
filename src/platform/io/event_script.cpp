/*
 * Reads timed input scripts into a list of InputEvent and plays the list back frame by frame.
 * LoadEventScript reads the file and ParseEventScript runs a ScriptParser over its text. The
 * parser checks a line's grammar first and then whether it fits the pointer and key state left by
 * earlier lines, throwing an EventScriptError at the first fault. EventPlayer then moves a cursor
 * through the finished list as frames are asked for in increasing order.
 */
#include "platform/io/event_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "platform/core/number_text.h"
#include "platform/core/text_escape.h"
#include "platform/io/file_checks.h"

namespace sc {
namespace {

// Script text goes into error messages escaped, and long tokens are cut, so a junk file
// still gives one readable line.
std::string Quote(std::string_view value) { return QuoteText(value, 40); }

// '\r' counts as a separator, so files with CRLF line ends parse like the others. '\n' is absent
// because Parse has already split on it.
constexpr std::string_view kSeparators = " \t\r\v\f";
constexpr std::string_view kExpectedActions =
    "(expected press, hold, release, key, keydown, keyup, dt, size or window)";

// Changes ASCII letters only and does not depend on the locale.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

// Expects lower case: "F3" is refused here, which is why ParseLine lowers the name before asking.
bool IsScriptKeyName(std::string_view k) {
  if (k.size() == 1) return (k[0] >= 'a' && k[0] <= 'z') || (k[0] >= '0' && k[0] <= '9');
  for (std::string_view named : {"space", "return", "escape", "tab", "left", "right", "up", "down", "back"}) {
    if (k == named) return true;
  }
  // f1 .. f12, no leading zeros
  if (k.size() >= 2 && k.size() <= 3 && k[0] == 'f' && k[1] >= '1' && k[1] <= '9') {
    if (k.size() == 2) return true;
    // Three characters can only be f10 to f12: "f13" fails on its last digit, "f20" on its first.
    return k[1] == '1' && k[2] >= '0' && k[2] <= '2';
  }
  return false;
}

namespace {

// Used for frame numbers and for the sides of a size line. The digit check keeps out a '-', and a
// number too large for long long gives nothing.
std::optional<long long> ParseFrame(std::string_view s) {
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Also reads the dt value. Text such as "inf" or "nan" must not get into an event, hence the
// finiteness check.
std::optional<float> ParseCoordinate(std::string_view s) {
  const std::optional<float> v = ParseFloat(s);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// Holds the state carried from line to line. It serves one script: Parse moves the events out and
// does not reset the line count or the held keys.
class ScriptParser {
 public:
  explicit ScriptParser(std::string_view fileName) : fileName_(EscapeText(fileName)) {}

  std::vector<InputEvent> Parse(std::string_view text) {
    if (text.size() > kMaxEventScriptBytes) {
      throw EventScriptError(fileName_ + ": file is larger than 16 MiB");
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // UTF-8 byte order mark

    std::size_t pos = 0;
    while (pos < text.size()) {
      // Counted before parsing, so the first line is 1 and blank lines count too. That leaves 0
      // free for pressLine_ to mean "up".
      ++line_;
      const std::size_t nl = text.find('\n', pos);
      const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
      ParseLine(text.substr(pos, end - pos));
      // Steps past the newline. For a last line without one this lands beyond the end and stops
      // the loop; a final newline does not produce an extra empty line.
      pos = end + 1;
    }
    // The move is needed: returning a member by name would copy the whole list.
    return std::move(events_);
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EventScriptError(fileName_ + ":" + std::to_string(line_) + ": " + what);
  }

  void ParseLine(std::string_view line) {
    // Measured before the comment is cut off, so a long comment can break the limit as well.
    if (line.size() > kMaxEventScriptLine) {
      Fail("line is longer than " + std::to_string(kMaxEventScriptLine) + " characters");
    }
    // A '#' needs no space before it: "release#x" reads as "release".
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);

    // A line holds at most 5 tokens; one more is kept so that extras can be named.
    std::array<std::string_view, 6> tok{};
    std::size_t count = 0;
    for (std::size_t p = line.find_first_not_of(kSeparators); p != std::string_view::npos && count < tok.size();
         p = line.find_first_not_of(kSeparators, p)) {
      // find_first_of gives npos for the last token; min turns that into the line's end.
      const std::size_t q = std::min(line.find_first_of(kSeparators, p), line.size());
      tok[count++] = line.substr(p, q - p);
      p = q;
    }
    if (count == 0) return;

    if (tok[0] != "frame") Fail("expected 'frame N ACTION ...', got " + Quote(tok[0]));
    if (count < 2) Fail("frame needs a frame number");
    const auto frame = ParseFrame(tok[1]);
    if (!frame) Fail("frame number must be a whole number >= 0, got " + Quote(tok[1]));
    if (*frame > kMaxScriptFrame)
      Fail("frame number must be at most " + std::to_string(kMaxScriptFrame) + " (2^40 - 1), got " + Quote(tok[1]));
    // Equal frames pass, so several events can share one. lastFrame_ starts at 0, so the first
    // event may be on any frame.
    if (*frame < lastFrame_) {
      Fail("frame " + std::to_string(*frame) + " comes before frame " + std::to_string(lastFrame_));
    }
    if (count < 3) Fail("frame " + std::to_string(*frame) + " needs an action " + std::string(kExpectedActions));

    InputEvent ev;
    ev.frame = *frame;
    const std::string_view action = tok[2];
    // Set by the action's branch and used below to spot extra tokens. The branches test count
    // before reading tok[3] or tok[4], which would otherwise be empty.
    std::size_t wanted = 0;  // tokens after the action
    if (action == "press" || action == "hold") {
      ev.kind = action == "press" ? InputEvent::Kind::Press : InputEvent::Kind::Hold;
      wanted = 2;
      if (count < 5) Fail(std::string(action) + " needs x and y");
      const auto x = ParseCoordinate(tok[3]);
      if (!x) Fail(std::string(action) + ": x must be a finite number, got " + Quote(tok[3]));
      const auto y = ParseCoordinate(tok[4]);
      if (!y) Fail(std::string(action) + ": y must be a finite number, got " + Quote(tok[4]));
      ev.x = *x;
      ev.y = *y;
    } else if (action == "release") {
      ev.kind = InputEvent::Kind::Release;
    } else if (action == "key" || action == "keydown" || action == "keyup") {
      ev.kind = action == "key"       ? InputEvent::Kind::Key
                : action == "keydown" ? InputEvent::Kind::KeyDown
                                      : InputEvent::Kind::KeyUp;
      wanted = 1;
      if (count < 4) Fail(std::string(action) + " needs a key name");
      ev.key = Lower(tok[3]);
      // The lowered name is checked and stored, while the message quotes the script's own
      // spelling.
      if (!IsScriptKeyName(ev.key)) Fail("unknown key " + Quote(tok[3]));
      if (ev.kind != InputEvent::Kind::Key && ev.key == "back")
        Fail("the back key is pressed, never held: use key back");
    } else if (action == "dt") {
      ev.kind = InputEvent::Kind::Dt;
      wanted = 1;
      if (count < 4) Fail("dt needs a time step in seconds");
      const auto dt = ParseCoordinate(tok[3]);
      // Zero is allowed. The lower limit is tested as !(>= 0), which would refuse a NaN too.
      if (!dt || !(*dt >= 0) || *dt > kMaxScriptDt) Fail("dt must be a number from 0 to 1, got " + Quote(tok[3]));
      ev.x = *dt;
    } else if (action == "size") {
      ev.kind = InputEvent::Kind::Size;
      wanted = 2;
      if (count < 5) Fail("size needs a width and a height");
      for (int i = 0; i < 2; ++i) {
        // Sides go through the whole-number parser, so "540.5" is refused; values up to 16384 are
        // exact in a float.
        const auto v = ParseFrame(tok[3 + i]);
        if (!v || *v < 1 || *v > 16384) Fail("size: a whole number from 1 to 16384 expected, got " + Quote(tok[3 + i]));
        (i == 0 ? ev.x : ev.y) = static_cast<float>(*v);
      }
    } else if (action == "window") {
      ev.kind = InputEvent::Kind::Window;
    } else {
      Fail("unknown action " + Quote(action) + " " + std::string(kExpectedActions));
    }
    // "frame 40 release now" has 4 tokens against 3 + 0, so tok[3], "now", is named. For "size 1 2
    // 3" it is tok[5], the sixth slot kept for this.
    if (count > 3 + wanted) {
      Fail(std::string(action) + " takes " +
           (wanted == 0        ? "nothing"
            : action == "dt"   ? "one time step"
            : wanted == 1      ? "one key name"
            : action == "size" ? "only a width and a height"
                               : "only x and y") +
           ", got extra " + Quote(tok[3 + wanted]));
    }

    // The line is well formed by now; this part checks it against the earlier lines and updates
    // the pointer and held keys.
    switch (ev.kind) {
      case InputEvent::Kind::Press:
        if (pressLine_ != 0) {
          Fail("press while the pointer is already down (pressed on line " + std::to_string(pressLine_) + ")");
        }
        pressLine_ = line_;
        break;
      case InputEvent::Kind::Hold:
        if (pressLine_ == 0) Fail("hold while the pointer is up (press it first)");
        break;
      case InputEvent::Kind::Release:
        if (pressLine_ == 0) Fail("release while the pointer is up");
        pressLine_ = 0;
        break;
      case InputEvent::Kind::KeyDown:
        if (std::find(held_.begin(), held_.end(), ev.key) != held_.end())
          Fail("keydown " + ev.key + " while it is held");
        held_.push_back(ev.key);
        break;
      case InputEvent::Kind::KeyUp:
        // erase returns how many it removed. keydown refuses a key already held, so that is 0 or
        // 1.
        if (std::erase(held_, ev.key) == 0) Fail("keyup " + ev.key + " while it is not held");
        break;
      case InputEvent::Kind::Key:
      case InputEvent::Kind::Dt:
      case InputEvent::Kind::Size:
      case InputEvent::Kind::Window:
        break;
    }

    lastFrame_ = *frame;
    events_.push_back(std::move(ev));
  }

  std::string fileName_;  // escaped for messages
  std::size_t line_ = 0;
  long long lastFrame_ = 0;
  std::size_t pressLine_ = 0;      // line of the press that holds the pointer down, 0 when up
  std::vector<std::string> held_;  // keys held by keydown lines
  std::vector<InputEvent> events_;
};

}  // namespace

std::vector<InputEvent> ParseEventScript(std::string_view text, std::string_view fileName) {
  return ScriptParser(fileName).Parse(text);
}

std::vector<InputEvent> LoadEventScript(const std::filesystem::path& file) {
  // Regular files only: a FIFO or a device would block the start or never end.
  FileText read = ReadRegularFile(file, kMaxEventScriptBytes);
  // Tested before the general error so that an oversized file gets its own message.
  if (read.tooLarge) throw EventScriptError(EscapePath(file) + ": file is larger than 16 MiB");
  if (!read.error.empty()) throw EventScriptError(EscapePath(file) + ": " + read.error);
  // The name is passed unescaped because ScriptParser escapes it; doing it here would escape it
  // twice.
  return ParseEventScript(read.text, file.native());
}

// The sort must be stable: events of the same frame are played in the order they were given.
EventPlayer::EventPlayer(std::vector<InputEvent> events) : events_(std::move(events)) {
  // Parsed scripts are already in order; events built by hand may not be.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
}

// With events on frames 0, 30, 30 and 40, asking for 0 gives one, 30 gives two, 35 none and 40
// one. The cursor never moves back, so asking for 30 again gives nothing.
std::span<const InputEvent> EventPlayer::EventsFor(long long frame) {
  while (next_ < events_.size() && events_[next_].frame < frame) ++next_;  // frames never asked for
  const std::size_t first = next_;
  while (next_ < events_.size() && events_[next_].frame == frame) ++next_;
  // A view into events_, valid while the player keeps that list; it is empty when no event
  // matched.
  return std::span<const InputEvent>(events_).subspan(first, next_ - first);
}

}  // namespace sc
