#include "server/game_verifier.h"

#include <unistd.h>

#include "platform/io/assets.h"
#include "record/game_record.h"

namespace sc::server {

std::shared_ptr<const ReplayGround> LoadGround(const std::filesystem::path& assetsFolder) {
  return std::make_shared<const ReplayGround>(LoadReplayGround(assetsFolder, assetsFolder / "settings.json"));
}

std::filesystem::path DefaultAssetsFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::optional<std::filesystem::path> binaryFolder;
  if (!ec) binaryFolder = self.parent_path();
  return ChooseAssetFolder(binaryFolder, std::getenv("SNAKE_ASSETS"), SNAKE_SOURCE_DIR);
}

Verdict VerifyRecordText(const std::string& text, const ReplayLimits& limits, const ReplayGround& ground) {
  std::string why;
  const std::optional<GameRecord> record = ParseGameRecord(text, &why);
  if (!record) return {.reason = why};
  VerifyLimits bounds;
  bounds.maxFrames = limits.maxFrames;
  bounds.maxCpuSeconds = limits.maxCpuSeconds;
  const VerifyResult r = VerifyGameRecord(*record, bounds, ground);
  return {.accepted = r.accepted, .reason = r.reason, .score = r.score, .length = r.length, .frames = r.frames};
}

std::optional<std::string> GameRecordTextHash(const std::string& text, std::string& why) {
  const std::optional<GameRecord> record = ParseGameRecord(text, &why);
  if (!record) return std::nullopt;
  return GameRecordHash(*record);
}

}  // namespace sc::server
