/*
 * Turns a frame's input into script lines and applies script events back to the input, so a run
 * can be replayed. On the way out, LinesFor compares the snapshot from BeginFrame with the input
 * as it stands now; Record passes the lines to Put, which gathers blocks until Finish writes the
 * rest and commits. On the way back, ApplyInputEvent makes calls on Input, and LinesFor has to
 * pick its lines by what those calls do. The constructor and ReadRecordedRunHeader share the
 * header's prefixes, so change them together.
 */
#include "platform/io/input_recorder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/core/number_text.h"
#include "platform/core/text_escape.h"
#include "platform/io/file_checks.h"

namespace sc {

void ApplyInputEvent(const InputEvent& e, Input& input) {
  switch (e.kind) {
    case InputEvent::Kind::Press:
      input.Press({e.x, e.y});
      break;
    case InputEvent::Kind::Hold:
      input.Move({e.x, e.y});
      break;
    case InputEvent::Kind::Release:
      input.Release();
      break;
    case InputEvent::Kind::Key:
      // A plain key is an edge for this frame only: it skips HoldKey, so keysHeld stays as it was.
      // "back" has its own flag and is not put in keysDown.
      if (e.key == "back")
        input.backDown = true;
      else
        input.keysDown.push_back(e.key);
      break;
    case InputEvent::Kind::KeyDown:
      input.HoldKey(e.key);
      break;
    case InputEvent::Kind::KeyUp:
      input.LiftKey(e.key);
      break;
    case InputEvent::Kind::Dt:
    case InputEvent::Kind::Size:
    case InputEvent::Kind::Window:
      break;
  }
}

float FrameStep(float clockDt) {
  // Negated on purpose: comparisons with NaN are false, so `clockDt <= 0` would let NaN through to
  // std::min.
  if (!(clockDt > 0)) return 0;
  return std::min(clockDt, kMaxScriptDt);
}

std::string FileHash(const std::filesystem::path& file) {
  const FileText read = ReadRegularFile(file, kMaxEventScriptBytes);
  if (!read.error.empty() || read.tooLarge) return "";
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : read.text) {
    // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and the
    // hash would differ between platforms.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  // 16 digits and the closing NUL; the zero padding keeps the length fixed for small values.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

RecordedRunHeader ReadRecordedRunHeader(std::string_view text) {
  RecordedRunHeader header;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A last line without a newline ends at the text's end: for "# seed 7", nl is 8, pos becomes 9
    // and the loop stops.
    const std::size_t nl = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.front() != '#') break;  // the header is the opening comments only
    if (line.starts_with("# seed ")) {
      const std::string_view v = line.substr(7);
      std::uint64_t seed = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      // The number must fill the rest of the line: "12x" or a value too big for 64 bits leaves the
      // seed unset.
      if (ec == std::errc{} && end == v.data() + v.size()) header.seed = seed;
    } else if (line.starts_with("# settings ")) {
      header.settingsHash = std::string(line.substr(11));
    } else if (line == "# splash skipped" || line == "# splash shown") {
      header.splashSkipped = line == "# splash skipped";
    } else if (line.starts_with("# rules ")) {
      const std::string_view v = line.substr(8);
      int rules = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), rules);
      if (ec == std::errc{} && end == v.data() + v.size()) header.rules = rules;
    }
  }
  return header;
}

std::vector<std::string> ReplayMismatches(const RecordedRunHeader& recorded, const RecordedRunHeader& replay) {
  std::vector<std::string> out;
  if (recorded.seed && replay.seed && *recorded.seed != *replay.seed)
    out.push_back("recorded with --seed " + std::to_string(*recorded.seed) + ", replayed with " +
                  std::to_string(*replay.seed) + ": the replay will differ");
  // Only the recorded hash has to be present here; an empty replay hash counts as different.
  if (!recorded.settingsHash.empty() && recorded.settingsHash != replay.settingsHash)
    out.push_back("recorded with another settings file (hash " + QuoteText(recorded.settingsHash, 20) + ", now " +
                  replay.settingsHash + "): the replay will differ");
  if (recorded.splashSkipped && replay.splashSkipped && *recorded.splashSkipped != *replay.splashSkipped) {
    const auto name = [](bool skipped) { return skipped ? "the splash skipped (--skip-splash)" : "the splash shown"; };
    out.push_back(std::string("recorded with ") + name(*recorded.splashSkipped) + ", replayed with " +
                  name(*replay.splashSkipped) + ": the replay will differ");
  }
  if (recorded.rules && replay.rules && *recorded.rules != *replay.rules)
    out.push_back("recorded under rules " + std::to_string(*recorded.rules) + ", replayed under rules " +
                  std::to_string(*replay.rules) + ": the replay will differ");
  return out;
}

namespace {

// Shortest text that reads back as the same float.
std::string Number(float v) { return ShortestText(v); }

std::string At(const Input& in) { return Number(in.pointerPosition.x) + " " + Number(in.pointerPosition.y); }

}  // namespace

// Works from the state before and after the frame, not from the single events, so several moves
// become one line with the final position.
std::vector<std::string> InputRecorder::LinesFor(long long frame, bool heldBefore, Vec2 posBefore,
                                                 const std::vector<std::string>& keysBefore, const Input& in) {
  const std::string f = "frame " + std::to_string(frame) + " ";
  std::vector<std::string> lines;
  // The pointer: lines that give the same edges, held state and final position.
  // The press line only when one is written: most frames have none, and a float's text is
  // slow to make in the browser build.
  const auto press = [&] { return f + "press " + At(in); };
  const std::string release = f + "release";
  const bool moved = in.pointerPosition.x != posBefore.x || in.pointerPosition.y != posBefore.y;
  const bool d = in.pointerDown, u = in.pointerUp, h1 = in.pointerHeld;
  // Movement with the pointer up writes nothing; the next press line carries its own position.
  if (!d && !u) {
    if (heldBefore && h1 && moved) lines.push_back(f + "hold " + At(in));
  } else if (d && !u) {
    if (!heldBefore)
      lines.push_back(press());
    else if (moved)  // a second press while held: scripts cannot say so; keep the position
      lines.push_back(f + "hold " + At(in));
  } else if (!d && u) {
    // A release line has no position, so the final one has to be set by a hold before it.
    if (moved) lines.push_back(f + "hold " + At(in));
    lines.push_back(release);
  } else if (h1) {  // up and down again
    if (heldBefore) {
      lines.insert(lines.end(), {release, press()});
    } else {
      // Input::Release sets pointerUp only while the pointer is held, so a press comes first; the
      // second press leaves it held at the end.
      lines.insert(lines.end(), {press(), release, press()});
    }
  } else {  // down and up in the frame: a click
    // An earlier hold is let go first, since scripts cannot say a press while held.
    if (heldBefore) lines.push_back(release);
    lines.insert(lines.end(), {press(), release});
  }
  // Keys: held keys that came up, those that went down and stay held, plain presses.
  for (const std::string& k : keysBefore)
    if (!in.KeyHeld(k) && IsScriptKeyName(k)) lines.push_back(f + "keyup " + k);
  for (const std::string& k : in.keysDown) {
    if (!IsScriptKeyName(k)) continue;  // keys the game never reads are left out
    // A key held before, lifted and held again within the frame is written as "key". HoldKey
    // returns early for a key already held, so "keydown" would lose the press on replay.
    const bool nowHeld = in.KeyHeld(k) && std::find(keysBefore.begin(), keysBefore.end(), k) == keysBefore.end();
    lines.push_back(f + (nowHeld ? "keydown " : "key ") + k);
  }
  if (in.backDown) lines.push_back(f + "key back");
  return lines;
}

InputRecorder::InputRecorder(const std::filesystem::path& file, const RecordedRunHeader& run, bool window,
                             AtomicWriteOptions options)
    : file_(file), out_(file, std::move(options)) {
  if (!out_.error().empty()) throw WriteError("cannot write " + QuotePath(file) + ": " + out_.error());
  RemoveStaleTemps(out_.target());  // of runs killed while recording here
  // Put appends before it checks the size, so the buffer can run past a block by one piece; the
  // extra room spares a reallocation.
  pending_.reserve(kBlockBytes + 256);
  // The header has to precede the frame lines, as ReadRecordedRunHeader stops at the first line
  // that is not a comment.
  Put("# snake-climb input recording\n");
  if (run.seed) Put("# seed " + std::to_string(*run.seed) + "\n");
  if (!run.settingsHash.empty()) Put("# settings " + run.settingsHash + "\n");
  if (run.splashSkipped) Put(*run.splashSkipped ? "# splash skipped\n" : "# splash shown\n");
  if (run.rules) Put("# rules " + std::to_string(*run.rules) + "\n");
  if (window) Put("frame 0 window\n");
}

void InputRecorder::Put(std::string_view text) {
  pending_ += text;
  // With 65,530 bytes pending, a 20-byte piece makes 65,550, past 65,536, and all of it goes out
  // as one block.
  if (pending_.size() < kBlockBytes) return;
  out_.Write(pending_);  // a failure is kept and reported by Finish
  pending_.clear();
}

void InputRecorder::Record(long long frame, const Input& input, float dt, int screenWidth, int screenHeight) {
  const std::string f = "frame " + std::to_string(frame) + " ";
  Put(f + "dt " + Number(FrameStep(dt)) + "\n");
  // Both sizes start at -1, so the first recorded frame writes its size.
  if (screenWidth != width_ || screenHeight != height_) {
    width_ = screenWidth;
    height_ = screenHeight;
    Put(f + "size " + std::to_string(screenWidth) + " " + std::to_string(screenHeight) + "\n");
  }
  // Needs BeginFrame to have run for this same frame; an older snapshot would give wrong edges and
  // moves.
  for (const std::string& line : LinesFor(frame, held_, pos_, keys_, input)) {
    Put(line);
    Put("\n");
  }
}

std::string InputRecorder::Finish() {
  // Less than a block may still be pending, and it must be written before Commit or the recording
  // would lack its last lines.
  out_.Write(pending_);
  pending_.clear();
  if (const std::string error = out_.Commit(); !error.empty()) return "cannot write " + QuotePath(file_) + ": " + error;
  return {};
}

}  // namespace sc
