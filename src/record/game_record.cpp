#include "record/game_record.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>

#include "platform/io/event_script.h"

namespace sc {

namespace {

constexpr std::string_view kMagic = "snake-climb-record";
constexpr std::size_t kMaxEntries = 256;  // prefs and class-wide fields, each

std::string Hex(std::uint64_t v, int digits) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%0*llx", digits, static_cast<unsigned long long>(v));
  return buf;
}

// A name in the record: printable, no spaces, not empty, short.
bool PlainWord(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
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
    if (end == std::string_view::npos) return false;
    std::string_view line = text_.substr(at_, end - at_);
    at_ = end + 1;
    ++line_;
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

template <class T>
bool ParseNumber(std::string_view s, T& out, int base = 10) {
  if (s.empty() || (base == 16 && s.size() > 16)) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  return ec == std::errc() && end == s.data() + s.size();
}

bool ParseHexBits(std::string_view s, std::size_t digits, std::uint64_t& out) {
  return s.size() == digits && ParseNumber(s, out, 16);
}

}  // namespace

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
  line("events " + std::to_string(r.events.size()));
  out += r.events;
  line("end");
  return out;
}

std::optional<GameRecord> ParseGameRecord(std::string_view text, std::string* why) {
  GameRecord r;
  Reader in(text);
  std::vector<std::string_view> w;
  const auto refuse = [&](const std::string& reason) -> std::optional<GameRecord> {
    if (why) *why = "line " + std::to_string(in.line()) + ": " + reason;
    return std::nullopt;
  };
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
  if (!std::isfinite(r.clockTime) || r.clockTime < 0 || !std::isfinite(r.smoothDeltaTime))
    return refuse("the clock is not a time");
  if (!expect("screen", 2) || !ParseNumber(w[1], r.screenWidth) || !ParseNumber(w[2], r.screenHeight) ||
      r.screenWidth < 1 || r.screenWidth > 16384 || r.screenHeight < 1 || r.screenHeight > 16384)
    return refuse("expected \"screen W H\" (1 to 16384)");
  if (!expect("leaderboard", 1)) return refuse("expected \"leaderboard N|none\"");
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
      if (p.isFloat ? !ParseHexBits(w[3], 8, bits) : !ParseNumber(w[3], p.intValue))
        return refuse("the stored value of " + p.key + " is not a number");
      p.floatValue = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
      if (p.isFloat && !std::isfinite(p.floatValue)) return refuse("the stored value of " + p.key + " is not finite");
      if (!seen.insert("pref " + p.key).second) return refuse("the stored value " + p.key + " appears twice");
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
  if (w.size() != 2 || w[0] != "score" || !ParseNumber(w[1], r.claimedScore) || r.claimedScore < 0)
    return refuse("expected \"score N\"");
  if (!expect("length", 1) || !ParseNumber(w[1], r.claimedLength) || r.claimedLength < 0)
    return refuse("expected \"length N\"");
  if (!expect("frames", 1) || !ParseNumber(w[1], r.frames) || r.frames < 1 || r.frames > kMaxScriptFrame)
    return refuse("expected \"frames N\" (1 or more)");
  std::size_t eventBytes = 0;
  std::string_view events;
  if (!expect("events", 1) || !ParseNumber(w[1], eventBytes)) return refuse("expected \"events BYTES\"");
  if (!in.Take(eventBytes, events)) return refuse("the events are cut short");
  r.events = events;
  if (!in.Next(w) || w.size() != 1 || w[0] != "end" || !in.AtEnd())
    return refuse("expected \"end\" to close the record");
  // The events must be a script, and none may lie past the record's last frame.
  try {
    const std::vector<InputEvent> script = RecordedEvents(r);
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
    lead += "frame 0 press 0 0\n";
    ++leading;
  }
  for (const std::string& key : h.keys) {
    lead += "frame 0 keydown " + key + "\n";
    ++leading;
  }
  std::vector<InputEvent> script = ParseEventScript(lead + record.events, "events");
  script.erase(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(leading));
  return script;
}

// ---- SHA-256 (FIPS 180-4) ---------------------------------------------------------------

namespace {

constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

void Compress(std::array<std::uint32_t, 8>& h, const unsigned char* block) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
           std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 =
        k + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const std::uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    k = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t whole = bytes.size() / 64 * 64;
  for (std::size_t i = 0; i < whole; i += 64) Compress(h, data + i);
  // The tail, the 0x80 mark and the length in bits, in one or two blocks.
  unsigned char tail[128] = {};
  const std::size_t rest = bytes.size() - whole;
  if (rest) std::memcpy(tail, data + whole, rest);
  tail[rest] = 0x80;
  const std::size_t tailSize = rest < 56 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  for (std::size_t i = 0; i < tailSize; i += 64) Compress(h, tail + i);
  std::string out;
  for (std::uint32_t v : h) out += Hex(v, 8);
  return out;
}

std::string GameRecordHash(const GameRecord& record) { return Sha256Hex(SerializeGameRecord(record)); }

}  // namespace sc
