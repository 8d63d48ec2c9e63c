// Timed input scripts (--events FILE): input for headless and repeatable runs.
//
// One event a line:
//
//   # comment lines and blank lines are ignored; so is anything after a '#'
//   frame 30 press 270 800     # primary pointer goes down at screen pixel (x, y)
//   frame 31 hold 300 800      # pointer still down, moved to (x, y)
//   frame 40 release           # pointer goes up at its last position
//   frame 50 key back          # back key goes down
//   frame 60 key f3            # a key by name
//   frame 70 keydown left      # a key goes down and stays held ...
//   frame 90 keyup left        # ... until it comes up
//   frame 0 dt 0.016667        # this frame's time step in seconds (in place of the clock)
//   frame 0 size 540 960       # the screen's size in pixels from this frame on
//   frame 0 window             # ad cards wait for a player to close them, as in a window
//
// - Frames are whole numbers counted from 0 and never decrease through the file, at most
//   kMaxScriptFrame (2^40 - 1: some 580 years at 60 frames a second), so that the frame
//   after the last is still a number a run can count to. Several events may share a
//   frame; they are played in file order.
// - x and y are screen pixels, y downwards from the top; decimals are allowed and
//   values must be finite.
// - The pointer stays down from "press" until "release"; a "hold" line only moves it
//   and is not needed to keep it down. "press" while the pointer is down, and "hold"
//   or "release" while it is up, are errors.
// - "key NAME" is a key press on that frame. Names (any case, stored lower case):
//   a-z, 0-9, space, return, escape, tab, f1-f12, left, right, up, down, and back (the
//   back key, Escape on desktop). "keydown NAME" presses a key and keeps it held until
//   "keyup NAME"; a keydown of a held key, or a keyup of one not held, is an error. The
//   back key is never held.
// - "dt S" fixes the frame's time step (0 <= S <= 1; 0 is a frame that took no time, as
//   a coarse clock can give); frames without one use the run's clock. "size W H" sets the screen size (1 to 16384
//   each). Recordings (--record) write both, so a replay runs the frames the recorded run ran.
// - Limits: lines of at most 4096 bytes, files of at most 16 MiB.
//
// Errors are one line, "FILE:LINE: what is wrong"; the file name and any script text in
// them are escaped (platform/text_escape.h).
#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

struct InputEvent {
  enum class Kind { Press, Hold, Release, Key, KeyDown, KeyUp, Dt, Size, Window };
  long long frame = 0;
  Kind kind = Kind::Press;
  float x = 0, y = 0;  // Press and Hold; Size (width, height); Dt (x: seconds); else 0
  std::string key;     // Key, KeyDown and KeyUp: lower-case name, "back" for the back key
};

struct EventScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxEventScriptLine = 4096;
inline constexpr long long kMaxScriptFrame = (1LL << 40) - 1;
// The longest time step a script names, in seconds; also the most the app hands the
// world in one frame (the world's own clamp, time.maximumDeltaTime, is never more).
inline constexpr float kMaxScriptDt = 1.0f;
inline constexpr std::size_t kMaxEventScriptBytes = 16u * 1024u * 1024u;

// Whether a script may name the key: the names listed above.
bool IsScriptKeyName(std::string_view name);

// Parses a whole script; fileName only labels the error messages.
std::vector<InputEvent> ParseEventScript(std::string_view text, std::string_view fileName);

// Reads and parses a script file. Only regular files are read; anything else, or a file
// that cannot be read, gives "FILE: cannot read: <reason>" (the name escaped).
std::vector<InputEvent> LoadEventScript(const std::filesystem::path& file);

// Hands out the events of each frame in order. Frames are asked in increasing
// order; events of frames that were never asked for are dropped, and asking for a
// frame already passed gives nothing.
class EventPlayer {
 public:
  explicit EventPlayer(std::vector<InputEvent> events);

  std::span<const InputEvent> EventsFor(long long frame);

  // True once every event has been handed out or dropped.
  bool Finished() const { return next_ >= events_.size(); }

 private:
  std::vector<InputEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace sc
