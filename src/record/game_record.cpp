/*
 * Turns a game record into line-based text and back, and hashes that text as the record's id.
 * SerializeGameRecord writes the lines in a fixed order and ParseGameRecord reads them through
 * Reader in the same order, so a change to one needs its match in the other. Floating-point values
 * travel as the hex of their bits, which keeps them exact. Parsing gives up at the first problem
 * and, as its last step, has RecordedEvents check that the events form a script.
 */
#include "record/game_record.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>

#include "platform/core/sha256.h"
#include "platform/io/event_script.h"

namespace sc {

namespace {

constexpr std::string_view kMagic = "snake-climb-record";
constexpr std::size_t kMaxEntries = 256;  // prefs and class-wide fields, each

// Pads with zeros to `digits`, which is a minimum width: a longer value is not cut. The buffer
// holds the 16 digits of a full 64-bit value and the terminator.
std::string Hex(std::uint64_t v, int digits) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%0*llx", digits, static_cast<unsigned long long>(v));
  return buf;
}

// A name in the record: printable, no spaces, not empty, short.
bool PlainWord(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  // Bytes from 0x80 up are refused whether char is signed or not: as negative values by the first
  // test, or as large ones by the second.
  for (char c : s)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

// Reads the record line by line, each a keyword and its values separated by one space.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The next line split at spaces; false at the end of the text or on a line without its
  // newline (a cut record).
  bool Next(std::vector<std::string_view>& words) {
    words.clear();
    const std::size_t end = text_.find('\n', at_);
    // A failed read leaves the position and line count alone, so the reason for a refusal names
    // the last complete line.
    if (end == std::string_view::npos) return false;
    std::string_view line = text_.substr(at_, end - at_);
    at_ = end + 1;
    ++line_;
    // Doubled spaces are not merged: two spaces between "a" and "b" give the words "a", "" and
    // "b", which upsets the word count. An empty line gives no words, yet the read succeeds.
    while (!line.empty()) {
      const std::size_t space = line.find(' ');
      words.push_back(line.substr(0, space));
      if (space == std::string_view::npos) break;
      line.remove_prefix(space + 1);
      if (line.empty()) words.push_back({});  // a trailing space: an empty word, refused below
    }
    return true;
  }
  // The next `n` bytes as they stand.
  bool Take(std::size_t n, std::string_view& out) {
    // Compared by subtraction because at_ + n could wrap for a huge n. at_ never passes the end of
    // the text, so the subtraction cannot wrap.
    if (text_.size() - at_ < n) return false;
    out = text_.substr(at_, n);
    at_ += n;
    return true;
  }
  bool AtEnd() const { return at_ == text_.size(); }
  int line() const { return line_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 0;
};

// The whole word must be the number: for "12x" the conversion stops at the x and the result is
// false, though `out` may already hold 12. A value too large for T comes back as an error in ec.
template <class T>
bool ParseNumber(std::string_view s, T& out, int base = 10) {
  if (s.empty() || (base == 16 && s.size() > 16)) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  return ec == std::errc() && end == s.data() + s.size();
}

// The exact width matters to the callers: 8 digits cannot exceed 32 bits, so their casts to
// std::uint32_t lose nothing.
bool ParseHexBits(std::string_view s, std::size_t digits, std::uint64_t& out) {
  return s.size() == digits && ParseNumber(s, out, 16);
}

}  // namespace

// Nothing is validated here. A key, name or hash that is empty or holds a space still gets
// written, but yields text that ParseGameRecord refuses.
std::string SerializeGameRecord(const GameRecord& r) {
  std::string out;
  out.reserve(r.events.size() + 1024);
  const auto line = [&out](std::string text) {
    out += text;
    out += '\n';
  };
  line(std::string(kMagic) + " " + std::to_string(kGameRecordFormat));
  line("rules " + std::to_string(r.rules));
  line("settings " + r.settingsHash);
  line("random " + Hex(r.randomState[0], 16) + " " + Hex(r.randomState[1], 16));
  // The bits are written, not a decimal value: 1.0 becomes 3ff0000000000000 as a double and
  // 3f800000 as a float.
  line("clock " + Hex(std::bit_cast<std::uint64_t>(r.clockTime), 16) + " " +
       Hex(std::bit_cast<std::uint32_t>(r.smoothDeltaTime), 8) + " " + std::to_string(r.frameCount));
  line("screen " + std::to_string(r.screenWidth) + " " + std::to_string(r.screenHeight));
  line("leaderboard " + (r.leaderboardBest ? std::to_string(*r.leaderboardBest) : std::string("none")));
  line("ads " + r.adMode + (r.window ? " window" : " nowindow"));
  {
    const GameRecord::HeldInput& h = r.heldAtLoad;
    std::string held = std::string("input ") + (h.pointerHeld ? "1 " : "0 ") + (h.virtualPointer ? "1 " : "0 ") +
                       Hex(std::bit_cast<std::uint32_t>(h.x), 8) + " " + Hex(std::bit_cast<std::uint32_t>(h.y), 8);
    for (const std::string& k : h.keys) held += " " + k;
    line(held);
  }
  for (const RecordedPref& p : r.prefs)
    line(p.isFloat ? "pref float " + p.key + " " + Hex(std::bit_cast<std::uint32_t>(p.floatValue), 8)
                   : "pref int " + p.key + " " + std::to_string(p.intValue));
  for (const RecordedField& f : r.classWide) line("field " + f.name + " " + f.value);
  line("score " + std::to_string(r.claimedScore));
  line("length " + std::to_string(r.claimedLength));
  line("frames " + std::to_string(r.frames));
  // The byte count lets the reader take the events as one block, so a line inside them is never
  // mistaken for one of the record's own, and they need no closing newline.
  line("events " + std::to_string(r.events.size()));
  out += r.events;
  line("end");
  return out;
}

std::optional<GameRecord> ParseGameRecord(std::string_view text, std::string* why) {
  GameRecord r;
  Reader in(text);
  // These words are views into `text`, and each Next replaces them, so a value must be copied into
  // the record before the following line is read.
  std::vector<std::string_view> w;
  const auto refuse = [&](const std::string& reason) -> std::optional<GameRecord> {
    if (why) *why = "line " + std::to_string(in.line()) + ": " + reason;
    return std::nullopt;
  };
  // Checked before the first read, so no line number fits this reason. It also bounds the work and
  // the copies made below.
  if (text.size() > kMaxGameRecordBytes) {
    if (why) *why = "the record is larger than " + std::to_string(kMaxGameRecordBytes) + " bytes";
    return std::nullopt;
  }
  // Each line in its fixed order: `expect` reads the next and checks its keyword and count.
  const auto expect = [&](std::string_view keyword, std::size_t values) {
    return in.Next(w) && w.size() == values + 1 && w[0] == keyword;
  };
  if (!in.Next(w) || w.size() != 2 || w[0] != kMagic) return refuse("not a game record");
  int format = 0;
  // At most 16 characters of the word found are quoted, so a very long one cannot swell the
  // reason.
  if (!ParseNumber(w[1], format) || format != kGameRecordFormat)
    return refuse("record format " + std::string(w[1].substr(0, 16)) + " is not " + std::to_string(kGameRecordFormat));
  if (!expect("rules", 1) || !ParseNumber(w[1], r.rules)) return refuse("expected \"rules N\"");
  if (!expect("settings", 1) || !PlainWord(w[1])) return refuse("expected \"settings HASH\"");
  r.settingsHash = w[1];
  if (!expect("random", 2) || !ParseHexBits(w[1], 16, r.randomState[0]) || !ParseHexBits(w[2], 16, r.randomState[1]))
    return refuse("expected \"random HEX HEX\"");
  std::uint64_t timeBits = 0, smoothBits = 0;
  if (!expect("clock", 3) || !ParseHexBits(w[1], 16, timeBits) || !ParseHexBits(w[2], 8, smoothBits) ||
      !ParseNumber(w[3], r.frameCount) || r.frameCount < 0)
    return refuse("expected \"clock TIME SMOOTH FRAMES\"");
  r.clockTime = std::bit_cast<double>(timeBits);
  r.smoothDeltaTime = std::bit_cast<float>(static_cast<std::uint32_t>(smoothBits));
  // Well-formed hex can still spell a NaN or an infinity, so the decoded values need this check of
  // their own.
  if (!std::isfinite(r.clockTime) || r.clockTime < 0 || !std::isfinite(r.smoothDeltaTime))
    return refuse("the clock is not a time");
  if (!expect("screen", 2) || !ParseNumber(w[1], r.screenWidth) || !ParseNumber(w[2], r.screenHeight) ||
      r.screenWidth < 1 || r.screenWidth > 16384 || r.screenHeight < 1 || r.screenHeight > 16384)
    return refuse("expected \"screen W H\" (1 to 16384)");
  if (!expect("leaderboard", 1)) return refuse("expected \"leaderboard N|none\"");
  // For "none" the optional stays empty, which keeps a missing answer apart from a best of 0.
  if (w[1] != "none") {
    std::int64_t best = 0;
    if (!ParseNumber(w[1], best) || best < 0) return refuse("the leaderboard's best is not a score");
    r.leaderboardBest = best;
  }
  if (!expect("ads", 2) || !PlainWord(w[1]) || (w[2] != "window" && w[2] != "nowindow"))
    return refuse("expected \"ads MODE window|nowindow\"");
  r.adMode = w[1];
  r.window = w[2] == "window";
  {
    std::uint64_t xBits = 0, yBits = 0;
    // The number of held keys varies, so `expect` with its exact count does not fit: five words
    // are required and the rest are keys.
    if (!in.Next(w) || w.size() < 5 || w[0] != "input" || (w[1] != "0" && w[1] != "1") ||
        (w[2] != "0" && w[2] != "1") || !ParseHexBits(w[3], 8, xBits) || !ParseHexBits(w[4], 8, yBits))
      return refuse("expected \"input HELD VIRTUAL X Y KEY...\"");
    GameRecord::HeldInput& h = r.heldAtLoad;
    h.pointerHeld = w[1] == "1";
    h.virtualPointer = w[2] == "1";
    h.x = std::bit_cast<float>(static_cast<std::uint32_t>(xBits));
    h.y = std::bit_cast<float>(static_cast<std::uint32_t>(yBits));
    if (!std::isfinite(h.x) || !std::isfinite(h.y)) return refuse("the pointer's position is not finite");
    for (std::size_t i = 5; i < w.size(); ++i) {
      if (!IsScriptKeyName(w[i]) || w[i] == "back") return refuse("a held key that cannot be held");
      h.keys.emplace_back(w[i]);
    }
    if (h.keys.size() > 64) return refuse("too many held keys");
  }
  // Stored values and class-wide fields, each name once, then the claim.
  std::set<std::string, std::less<>> seen;
  for (;;) {
    if (!in.Next(w)) return refuse("the record is cut short");
    if (w.empty()) return refuse("an empty line");
    if (w[0] == "pref") {
      if (w.size() != 4 || (w[1] != "int" && w[1] != "float") || !PlainWord(w[2]))
        return refuse("expected \"pref int|float KEY VALUE\"");
      RecordedPref p;
      p.key = w[2];
      p.isFloat = w[1] == "float";
      std::uint64_t bits = 0;
      // For an int value `bits` stays 0, so the float decoded below is 0 and only intValue carries
      // the number.
      if (p.isFloat ? !ParseHexBits(w[3], 8, bits) : !ParseNumber(w[3], p.intValue))
        return refuse("the stored value of " + p.key + " is not a number");
      p.floatValue = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
      if (p.isFloat && !std::isfinite(p.floatValue)) return refuse("the stored value of " + p.key + " is not finite");
      // The prefix keeps stored values and fields apart in the one set, so one of each may share a
      // name. An int and a float under the same key still clash.
      if (!seen.insert("pref " + p.key).second) return refuse("the stored value " + p.key + " appears twice");
      // Tested before the insertion, so 256 entries pass and the 257th is refused.
      if (r.prefs.size() >= kMaxEntries) return refuse("too many stored values");
      r.prefs.push_back(std::move(p));
    } else if (w[0] == "field") {
      if (w.size() != 3 || !PlainWord(w[1]) || !PlainWord(w[2])) return refuse("expected \"field NAME VALUE\"");
      if (!seen.insert("field " + std::string(w[1])).second)
        return refuse("the field " + std::string(w[1]) + " appears twice");
      if (r.classWide.size() >= kMaxEntries) return refuse("too many fields");
      r.classWide.push_back({std::string(w[1]), std::string(w[2])});
    } else {
      break;
    }
  }
  // The loop above ended by reading a line that is neither pref nor field, and that line is still
  // in `w`. Calling `expect` here would skip it.
  if (w.size() != 2 || w[0] != "score" || !ParseNumber(w[1], r.claimedScore) || r.claimedScore < 0)
    return refuse("expected \"score N\"");
  if (!expect("length", 1) || !ParseNumber(w[1], r.claimedLength) || r.claimedLength < 0)
    return refuse("expected \"length N\"");
  if (!expect("frames", 1) || !ParseNumber(w[1], r.frames) || r.frames < 1 || r.frames > kMaxScriptFrame)
    return refuse("expected \"frames N\" (1 or more)");
  std::size_t eventBytes = 0;
  std::string_view events;
  if (!expect("events", 1) || !ParseNumber(w[1], eventBytes)) return refuse("expected \"events BYTES\"");
  // A count larger than what is left of the text is refused here, before anything is copied.
  if (!in.Take(eventBytes, events)) return refuse("the events are cut short");
  r.events = events;
  // Nothing may follow the closing line, not even an empty one.
  if (!in.Next(w) || w.size() != 1 || w[0] != "end" || !in.AtEnd())
    return refuse("expected \"end\" to close the record");
  // The events must be a script, and none may lie past the record's last frame.
  try {
    const std::vector<InputEvent> script = RecordedEvents(r);
    // Looking only at the last event relies on the script's frames never going down. Frames count
    // from 0, so in a record of 100 frames the last one allowed is 99.
    if (!script.empty() && script.back().frame >= r.frames)
      return refuse("an event at frame " + std::to_string(script.back().frame) + " lies past the record's " +
                    std::to_string(r.frames) + " frames");
  } catch (const EventScriptError& e) {
    return refuse(e.what());
  }
  return r;
}

std::vector<InputEvent> RecordedEvents(const GameRecord& record) {
  // The script is read as following the held input: lines that hold it down are put
  // first for the reading and taken out again, so a release or keyup of what the load
  // left down is no error.
  const GameRecord::HeldInput& h = record.heldAtLoad;
  std::string lead;
  std::size_t leading = 0;
  if (h.pointerHeld) {
    // The position is arbitrary, since this event is removed again after the reading.
    lead += "frame 0 press 0 0\n";
    ++leading;
  }
  for (const std::string& key : h.keys) {
    lead += "frame 0 keydown " + key + "\n";
    ++leading;
  }
  std::vector<InputEvent> script = ParseEventScript(lead + record.events, "events");
  // One event goes for each line put in front: with the pointer and two keys held, the first three
  // are dropped. Any new kind of lead line must raise `leading` by the events it produces.
  script.erase(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(leading));
  return script;
}

// The id covers the text form, so altering how any line is written also changes the ids of records
// that are otherwise the same.
std::string GameRecordHash(const GameRecord& record) { return Sha256Hex(SerializeGameRecord(record)); }

}  // namespace sc
