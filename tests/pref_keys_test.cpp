// The stored preference keys: their names are what stored files hold, a read key takes the
// one default its key carries, and no reader in src/ passes a default of its own for a key
// that carries one (two readers could then disagree on what a missing value means).
#include "flow/pref_keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/io/prefs_store.h"

namespace sc::testing {
namespace {

namespace fs = std::filesystem;

TEST(PrefKeysTest, StoredNamesAndDefaultsStay) {
  const struct {
    IntKey key;
    std::string_view name;
    int defaultValue;
  } ints[] = {
      {keys::Counter, "counter", 0},
      {keys::DPowerCount, "DPowerCount", 0},
      {keys::MagnetPowerCount, "MagnetPowerCount", 0},
      {keys::DestroyerPowerCount, "DestroyerPowerCount", 0},
      {keys::SpeedPowerCount, "2xSpeedPowerCount", 0},
      {keys::ScorePowerCount, "2xScorePowerCount", 0},
      {keys::Dpower, "Dpower", 0},
      {keys::DestroyerPower, "DestroyerPower", 0},
      {keys::MagnetPower, "MagnetPower", 0},
      {keys::Sound, "Sound", 1},
      {keys::SFX, "SFX", 1},
      {keys::ColorCount, "ColorCount", 0},
      {keys::SnakeId, "snakeID", 0},
      {keys::SteerHintDone, "steerHintDone", 0},
      {keys::SnakeLength, "SnakeLength", 2},
  };
  for (const auto& c : ints) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.key.name, c.name);
    EXPECT_EQ(c.key.defaultValue, c.defaultValue);
  }
  EXPECT_EQ(keys::BestScore.name, "BESTSCORE_NEW");
  EXPECT_EQ(keys::BestScore.defaultValue, 0.0f);
  // The keys read with a default of the reader's own, or never read.
  EXPECT_EQ(keys::CurrentValue, "currentValue");
  EXPECT_EQ(keys::HomePressed, "homepressed");
  EXPECT_EQ(keys::NotLoad, "notLoad");
  EXPECT_EQ(keys::Rate, "Rate");
}

TEST(PrefKeysTest, AKeyReadsItsDefaultUntilItsOwnTypeIsStored) {
  MemoryPrefsStore prefs;
  EXPECT_EQ(Get(prefs, keys::Sound), 1);
  EXPECT_EQ(Get(prefs, keys::SnakeLength), 2);
  EXPECT_EQ(Get(prefs, keys::BestScore), 0.0f);
  prefs.SetFloat(keys::Sound, 0.0f);  // the other type reads as missing
  prefs.SetInt(keys::BestScore, 7);
  EXPECT_EQ(Get(prefs, keys::Sound), 1);
  EXPECT_EQ(Get(prefs, keys::BestScore), 0.0f);
  prefs.SetInt(keys::Sound, 0);
  prefs.SetFloat(keys::BestScore, 12.5f);
  EXPECT_EQ(Get(prefs, keys::Sound), 0);
  EXPECT_EQ(Get(prefs, keys::BestScore), 12.5f);
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PrefKeysTest, NoReaderRestatesAKeysDefault) {
  const fs::path src = fs::path(SNAKE_SOURCE_DIR) / "src";
  std::set<std::string> typed;  // the keys that carry their default
  const std::string table = Slurp(src / "flow/pref_keys.h");
  const std::regex declared(R"((?:IntKey|FloatKey) (\w+)\{)");
  for (std::sregex_iterator m(table.begin(), table.end(), declared), end; m != end; ++m) typed.insert((*m)[1]);
  ASSERT_TRUE(typed.contains("Sound"));

  // A store's own read of such a key: whatever default it passes (or the store's, with
  // none) stands beside the key's.
  const std::regex direct(R"(\bGet(?:Int|Float)\(\s*(?:sc::)?keys::(\w+))");
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
    std::istringstream lines(Slurp(entry.path()));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      std::smatch m;
      if (std::regex_search(line, m, direct) && typed.contains(m[1]))
        ADD_FAILURE() << fs::relative(entry.path(), src).string() << ":" << number << " reads keys::" << m[1]
                      << " with a default of its own; read it with Get(prefs, keys::" << m[1] << ")";
    }
  }
}

}  // namespace
}  // namespace sc::testing
