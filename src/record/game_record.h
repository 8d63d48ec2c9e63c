#pragma once
// A game record: what proves a score by replaying it, on another machine, headless.
//
// A record begins where the game scene is loaded (every component of the game starts
// afresh there, so nothing before it matters but the values captured at that moment) and
// ends with the frame on which a game is over. It holds:
//   - the rules number and the settings file's hash the game ran under;
//   - the world's random state, clock and screen at the load, and every class-wide field
//     and stored value the scene starts from (skin, sound, power counts, bought length...);
//   - the ad stand-in's mode and whether its cards waited for a player's close, since
//     revives and bought length depend on the ads' outcomes;
//   - the leaderboard's answer for the player's best, which the menu shows and stores;
//   - the input held through the load (a finger or key down as the scene loads);
//   - every input line (an events script: presses, moves, releases, keys, each frame's
//     time step and the screen's size), frames counted from the load;
//   - the claimed score and longest length of the game that ends the record.
// The menu's time before PLAY is part of the record (its frames run the clock, the
// pellet row placed at the load, the first segments); a rematch or restart after a game
// over keeps the field's history, so a record after one holds the games before it since
// the load, and proves the last one.
//
// The serialized form is text, one value a line, versioned by its first line
// ("snake-climb-record 1"); parsing refuses damaged, oversized or unknown input with a
// reason. Thread safety: the game's class-wide fields are per thread (one World a thread),
// so VerifyGameRecord may run on several threads at once.
//
// Built as the `game-record` library: the game, and the desktop's ad stand-in, whose draws
// decide the ads' outcomes in a replay as in play. It needs no window, audio or video.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/sha256.h"  // Sha256Hex

namespace sc {

struct Settings;

inline constexpr int kGameRecordFormat = 1;
// The most a serialized record may be, and the most input lines it may hold.
inline constexpr std::size_t kMaxGameRecordBytes = 16u * 1024u * 1024u;

// One stored preference as the scene found it at its load.
struct RecordedPref {
  std::string key;
  bool isFloat = false;
  int intValue = 0;
  float floatValue = 0;
};

// One class-wide field by name ("GameController.BESTSCORE"), its value as text.
struct RecordedField {
  std::string name;
  std::string value;
};

struct GameRecord {
  int rules = 0;             // kRulesVersion of the game that played it
  std::string settingsHash;  // FileHash of the settings file it ran with
  // The world at the game scene's load.
  std::uint64_t randomState[2] = {0, 0};
  double clockTime = 0;  // game seconds since the world began
  float smoothDeltaTime = 0;
  std::int64_t frameCount = 0;
  int screenWidth = 540, screenHeight = 960;
  std::vector<RecordedPref> prefs;              // every stored value the game knows, present ones only
  std::vector<RecordedField> classWide;         // every plain class-wide field
  std::optional<std::int64_t> leaderboardBest;  // the player's best as the leaderboard answered it
  std::string adMode = "chance";                // the ad stand-in's mode (chance, fill, nofill, fail, skip)
  bool window = false;                          // ad cards waited for a player's close
  // The input as the load left it: a finger or key held down through the load stays down.
  struct HeldInput {
    bool pointerHeld = false;
    bool virtualPointer = false;  // the keyboard's virtual finger holds it
    float x = 0, y = 0;           // the pointer's screen position
    std::vector<std::string> keys;
  } heldAtLoad;
  // The events script from the load on (frame 0 is the first frame after the load); the
  // record's last frame is the one on which the proved game ended.
  std::string events;
  long long frames = 0;  // frames in the record
  std::int64_t claimedScore = 0;
  std::int32_t claimedLength = 0;  // the longest the snake was in the proved game
};

// The versioned text form; ParseGameRecord(SerializeGameRecord(r)) gives r back.
std::string SerializeGameRecord(const GameRecord& record);
// Refuses (nothing, with `why` set when given) a damaged, cut, oversized or unknown form.
std::optional<GameRecord> ParseGameRecord(std::string_view text, std::string* why);

struct InputEvent;
// The record's events as a replay plays them; throws EventScriptError when they are not a
// script that can follow the input held at the load.
std::vector<InputEvent> RecordedEvents(const GameRecord& record);

// A stable id of the record: SHA-256 of its serialized form, 64 lower-case hex digits.
std::string GameRecordHash(const GameRecord& record);

// What a verifier replays against: the game's settings and assets folder, read once and
// shared (read only) by every verification.
struct ReplayGround {
  std::shared_ptr<const Settings> settings;
  std::string settingsHash;
  std::filesystem::path assetsFolder;
};
// Reads the settings file; throws SettingsError with the file's problem.
ReplayGround LoadReplayGround(const std::filesystem::path& assetsFolder, const std::filesystem::path& settingsFile);

struct VerifyLimits {
  long long maxFrames = 60LL * 60 * 60;  // an hour at 60 frames a second
  double maxCpuSeconds = 30;             // CPU time of the verifying thread
  // Ad outcomes forced from the command line (--ads fill, ...) make revives certain: such
  // records are refused unless this allows them.
  bool allowForcedAds = false;
};

struct VerifyResult {
  bool accepted = false;
  std::string reason;      // why not, when refused
  std::int64_t score = 0;  // what the replay reached
  std::int32_t length = 0;
  long long frames = 0;  // frames replayed
};

// Replays the record headless in a world of its own and accepts it when its last frame
// ends a game with the claimed score and longest length. Safe to call from several
// threads at once.
VerifyResult VerifyGameRecord(const GameRecord& record, const VerifyLimits& limits, const ReplayGround& ground);

}  // namespace sc
