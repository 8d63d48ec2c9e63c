/*
 * Checks player names and keeps an installation's id and name in a small JSON file. Loading first
 * refuses a bad requested name, then reads what the file holds, replaces whichever of id and name
 * is missing or invalid, and writes the file back only if something changed. The id is settled
 * before the name, since the fallback name is cut from it.
 */
#include "services/player_identity.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/text_escape.h"
#include "platform/io/atomic_file.h"
#include "platform/io/file_checks.h"

namespace sc {

namespace {

// Code points that show nothing or steer the text: controls, soft hyphen, zero-width and
// direction marks, word joiners, the byte-order mark, interlinear annotation.
bool Invisible(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0xad || (c >= 0x200b && c <= 0x200f) ||
         (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) || c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb) ||
         c == 0x180e || c == 0x034f || (c >= 0xe0000 && c <= 0xe007f);
}

bool Space(std::uint32_t c) { return c == 0x20 || c == 0xa0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200a); }

// Four random 32-bit values, each padded to eight hex digits, give the 32 characters that
// ValidInstallId asks for; without the padding a small value would shorten the id.
std::string NewInstallId() {
  std::random_device device;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(device()));
    id += buf;
  }
  return id;
}

bool ValidInstallId(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string PlayerNameProblem(std::string_view name) {
  std::size_t count = 0;
  std::uint32_t first = 0, last = 0;
  for (std::size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    // The lead byte gives the sequence length; 0 marks a stray continuation byte or a byte that
    // starts no sequence.
    const int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 0;
    if (n == 0 || i + n > name.size()) return "the name is not UTF-8 text";
    // Keeps the payload bits of the lead byte. For the bytes C3 A9 (hex), n is 2, so C3 & 1F
    // leaves 3, and the loop makes it 3 << 6 | 29, which is E9.
    std::uint32_t c = n == 1 ? b : b & (0x7f >> n);
    for (int k = 1; k < n; ++k) {
      const auto cont = static_cast<unsigned char>(name[i + k]);
      if ((cont >> 6) != 0x2) return "the name is not UTF-8 text";
      c = c << 6 | (cont & 0x3f);
    }
    // The smallest code point each length may carry, indexed by n. The bytes C0 80 decode to 0,
    // which is below 0x80, so this overlong form is refused.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return "the name is not UTF-8 text";
    if (Invisible(c)) return "the name holds a control or invisible character";
    if (count == 0) first = c;
    last = c;
    ++count;
    i += static_cast<std::size_t>(n);
  }
  if (count == 0) return "the name is empty";
  // The count is of code points, not bytes: sixteen four-byte characters pass at 64 bytes.
  if (count > 16) return "the name is longer than 16 characters";
  if (Space(first) || Space(last)) return "the name begins or ends with a space";
  return {};
}

std::optional<std::string> KeptServerAddress(const std::filesystem::path& file) {
  // A failed read, broken JSON and a value that is empty or no string all end as no address.
  try {
    const nlohmann::json j = nlohmann::json::parse(ReadRegularFile(file, 64 * 1024).text);
    if (j.is_object() && j.contains("server") && j["server"].is_string() && !j["server"].get<std::string>().empty())
      return j["server"].get<std::string>();
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::filesystem::path IdentityPathBeside(const std::filesystem::path& prefsFile) {
  return prefsFile.parent_path() / "player.json";
}

PlayerIdentity LoadOrMakeIdentity(const std::filesystem::path& file, const std::optional<std::string>& name) {
  if (name) {
    if (const std::string problem = PlayerNameProblem(*name); !problem.empty())
      throw std::invalid_argument("--name " + QuoteText(*name, 40) + ": " + problem);
  }
  PlayerIdentity identity;
  bool changed = false;
  nlohmann::json j = nlohmann::json::object();
  try {
    const FileText kept = ReadRegularFile(file, 64 * 1024);
    j = nlohmann::json::parse(kept.text);
    // The keyed writes below need an object; on an array or a number they would throw.
    if (!j.is_object()) j = nlohmann::json::object();
    {
      if (j.contains("install") && j["install"].is_string()) identity.install = j["install"].get<std::string>();
      if (j.contains("name") && j["name"].is_string()) identity.name = j["name"].get<std::string>();
    }
  } catch (const std::exception&) {
    // Missing or unreadable: made afresh below.
  }
  if (!ValidInstallId(identity.install)) {
    identity.install = NewInstallId();
    changed = true;
  }
  if (name && *name != identity.name) {
    identity.name = *name;
    changed = true;
  }
  // Also catches a kept name that was edited into something invalid. The fallback has 13
  // characters, so it passes the same check.
  if (!PlayerNameProblem(identity.name).empty()) {
    identity.name = "player-" + identity.install.substr(0, 6);
    changed = true;
  }
  if (changed) {
    // Anything else the player keeps there (the server's address) stays.
    j["install"] = identity.install;
    j["name"] = identity.name;
    const std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (const std::string error = WriteFileAtomically(file, text, {.makeFolder = true}); !error.empty())
      log::Warning("cannot keep the player's id and name in " + QuotePath(file) + ": " + error);
  }
  return identity;
}

}  // namespace sc
