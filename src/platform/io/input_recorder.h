#pragma once
// Record and replay of a run's input as an events script (platform/event_script.h).
//
// The recorder writes, each frame, what the frame's devices (window, script, bot) put into
// the input before the virtual finger adds its drag: pointer presses, moves and releases,
// key presses, held keys going down and up, the screen's size when it changes, and the
// frame's time step. A replay of the file feeds the same input to the same frames, and
// the virtual finger, run again on the same held keys and time steps, drags the same way.
//
// The file starts with comment lines naming the seed, the settings file's hash, whether
// the splash was skipped and the rules number; RecordedRunHeader reads them back so that a
// replay can warn when they differ. Each frame's time step is written as the frame ran it (FrameStep), so a
// stall longer than a script's longest step still replays.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/atomic_file.h"
#include "platform/io/event_script.h"
#include "platform/io/input.h"

namespace sc {

// Applies one scripted event to the input (Dt, Size and Window events are the app's).
void ApplyInputEvent(const InputEvent& e, Input& input);

// FNV-1a, 64 bits, of a file's bytes as 16 hex digits; empty when it cannot be read.
std::string FileHash(const std::filesystem::path& file);

// The time step a frame runs with for a clock's reading, as the world takes it: NaN and
// less than 0 are 0, more than kMaxScriptDt is kMaxScriptDt (the world's own clamp,
// time.maximumDeltaTime, is at most that, so the cut changes nothing it does). The app
// hands the world this value and the recorder writes it.
float FrameStep(float clockDt);

// What a recording's opening comments say of the run that made it: "# seed N",
// "# settings HASH", "# splash skipped|shown" and "# rules N" (the game's rules number,
// which changes whenever a change alters outcomes). Older recordings may lack some.
struct RecordedRunHeader {
  std::optional<std::uint64_t> seed;
  std::string settingsHash;
  std::optional<bool> splashSkipped;
  std::optional<int> rules;
};
RecordedRunHeader ReadRecordedRunHeader(std::string_view scriptText);

// What a replay should warn about: one line per difference between the recorded run and
// the replay, empty when none. Only what both sides say is compared, so a hand-written
// script (no header) never warns.
std::vector<std::string> ReplayMismatches(const RecordedRunHeader& recorded, const RecordedRunHeader& replay);

// The recording goes to a temp file beside the target (platform/io/atomic_file.h) and
// replaces the target only once Finish() has written all of it, so a failed or cut-off run
// leaves the old recording as it was.
class InputRecorder {
 public:
  // Throws WriteError when the temp file cannot be made. `run` is written as the header;
  // what it leaves unset is not written.
  InputRecorder(const std::filesystem::path& file, const RecordedRunHeader& run, bool window,
                AtomicWriteOptions options = {});

  // Call at the start of a frame, before any device writes this frame's input.
  void BeginFrame(const Input& input) {
    held_ = input.pointerHeld;
    pos_ = input.pointerPosition;
    keys_ = input.keysHeld;
  }
  // Call once this frame's devices have written the input, before the virtual finger;
  // dt is written as FrameStep(dt).
  void Record(long long frame, const Input& input, float dt, int screenWidth, int screenHeight);
  // Writes the rest and puts the recording in place: empty on success, else one line
  // "cannot write 'file': reason" (a write that failed during the run included).
  std::string Finish();

  // The script lines that take the input from its pointer and held keys before the frame to the
  // state in `input`, for frame `frame`: what Record writes, without the time step.
  static std::vector<std::string> LinesFor(long long frame, bool heldBefore, Vec2 posBefore,
                                           const std::vector<std::string>& keysBefore, const Input& input);

 private:
  // Written out in blocks of this size, so a long run holds little in memory.
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  void Put(std::string_view text);

  std::filesystem::path file_;
  AtomicFile out_;
  std::string pending_;  // not yet handed to out_
  bool held_ = false;
  Vec2 pos_;
  std::vector<std::string> keys_;
  int width_ = -1, height_ = -1;
};

}  // namespace sc
