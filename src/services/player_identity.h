#pragma once
// Who sends scores to a world leaderboard: this installation's id (made once, at random)
// and the player's name (chosen once), kept in "player.json" beside the preferences.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sc {

struct PlayerIdentity {
  std::string install;  // 32 lower-case hex digits
  std::string name;
};

// Empty when `name` may be a player's name, else why not: 1 to 16 characters of UTF-8,
// none of them a control or invisible character, no space at either end.
std::string PlayerNameProblem(std::string_view name);

// The identity kept in `file`, made (and written) when missing or unreadable; `name`, when
// given, replaces the kept name. Throws std::invalid_argument for a name PlayerNameProblem
// refuses; a file that cannot be written leaves the identity for this run only, with a
// warning.
PlayerIdentity LoadOrMakeIdentity(const std::filesystem::path& file, const std::optional<std::string>& name);

// The world leaderboard's address the player set in `file` ("server": "https://..."), if any.
std::optional<std::string> KeptServerAddress(const std::filesystem::path& file);

// "player.json" in the folder of the preferences file.
std::filesystem::path IdentityPathBeside(const std::filesystem::path& prefsFile);

}  // namespace sc
