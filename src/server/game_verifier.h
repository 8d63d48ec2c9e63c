#pragma once
// The game's own replay behind the server's interfaces: a record is parsed, hashed and
// replayed headless by the game record library (record/game_record.h).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/verdict.h"

namespace sc {
struct ReplayGround;
}

namespace sc::server {

// The settings and assets replays run against, read once (throws SettingsError when the
// settings file is wrong).
std::shared_ptr<const ReplayGround> LoadGround(const std::filesystem::path& assetsFolder);

// The assets folder of this install as the game finds its own: beside the binary
// (../share/snake-climb/assets), else SNAKE_ASSETS, else the source tree's.
std::filesystem::path DefaultAssetsFolder();

// One record replayed: refused with the parser's reason when it is no record, else the
// replay's verdict. Safe on several threads at once.
Verdict VerifyRecordText(const std::string& text, const ReplayLimits& limits, const ReplayGround& ground);

// The record's hash (GameRecordHash), or nothing with the parser's reason.
std::optional<std::string> GameRecordTextHash(const std::string& text, std::string& why);

}  // namespace sc::server
