// The settings reader: every start goes through it, so each way a value can be wrong must
// stop it with one line naming the file and the key, and every value at the edge of its
// range must still be taken.
#include "scenes/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace sc::testing {
namespace {

using nlohmann::json;

constexpr const char* kFile = "settings.json";

// The committed settings, which the game starts with.
json CommittedSettings() {
  std::ifstream in(SNAKE_SOURCE_DIR "/assets/settings.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return json::parse(text);
}

// "section.name" of the document.
json& At(json& doc, const std::string& key) {
  std::string pointer = "/" + key;
  std::replace(pointer.begin(), pointer.end(), '.', '/');
  return doc[json::json_pointer(pointer)];
}

// The reader's message for `doc`, or nothing when it is taken.
std::optional<std::string> Problem(const json& doc) {
  try {
    ParseSettings(doc.dump(), kFile);
  } catch (const SettingsError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// `key` set to `value` in the committed settings: taken when `problem` is null, otherwise
// refused with a message that names the file and the key and contains `problem`.
void ExpectValue(const char* key, const json& value, const char* problem) {
  SCOPED_TRACE(std::string(key) + " = " + value.dump());
  json doc = CommittedSettings();
  At(doc, key) = value;
  const std::optional<std::string> got = Problem(doc);
  if (!problem) {
    EXPECT_EQ(got, std::nullopt);
    return;
  }
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->rfind(std::string(kFile) + ": key '" + key + "': ", 0), 0u) << *got;
  EXPECT_NE(got->find(problem), std::string::npos) << *got;
}

TEST(Settings, TheCommittedFileIsTaken) {
  const Settings s = LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json");
  EXPECT_EQ(s.snake.initialAmount, 4);
  EXPECT_EQ(s.camera.orthographicSize, 5);
  EXPECT_EQ(s.ui.button.a, 1.0f);  // a colour without alpha is opaque
}

// One value changed in the committed file: taken, or refused with the key and the reason.
TEST(Settings, EachValueIsCheckedForKindAndRange) {
  const struct {
    const char* key;
    json value;
    const char* problem;  // a part of the message; null when the value is taken
  } cases[] = {
      // wrong kind
      {"snake.speed", "4", "expected a number"},
      {"snake.speed", true, "expected a number"},
      {"snake.speed", nullptr, "expected a number"},
      {"snake.initialAmount", 4.5, "expected a whole number"},
      {"snake.initialAmount", "4", "expected a whole number"},
      {"app.productName", 5, "expected a non-empty text"},
      {"app.productName", "", "expected a non-empty text"},
      {"camera.background", "red", "expected a colour"},
      // store identifiers are package names; the banner unit has its network's form
      {"app.identifier", "com.maker.game2", nullptr},
      {"app.identifier", "com_maker", "expected a package name"},
      {"app.identifier", "com.maker.game&x=1", "expected a package name"},
      {"app.identifier", "com..game", "expected a package name"},
      {"app.otherGameIdentifier", "com.maker.1game", "expected a package name"},
      {"app.otherGameIdentifier", "com.maker/../x", "expected a package name"},
      {"ads.bannerUnitId", "ca-app-pub-1234567890123456/1234567890", nullptr},
      {"ads.bannerUnitId", "ca-app-pub-123456789012345/12345678901", "expected ca-app-pub-"},
      {"ads.bannerUnitId", "ca-app-pub-1234567890123456/123456789x", "expected ca-app-pub-"},
      {"sound.musicVolume", 1.5, "expected a number from 0 to 1"},
      // the ends of a number's range
      {"snake.minDistance", 0.01, nullptr},
      {"snake.minDistance", 10, nullptr},
      {"snake.minDistance", 0.0099, "expected a number from 0.01 to 10, got 0.0099"},
      {"snake.minDistance", 10.01, "expected a number from 0.01 to 10"},
      {"ads.fillChance", 0, nullptr},
      {"ads.fillChance", 1, nullptr},
      {"ads.fillChance", 1.5, "expected a number from 0 to 1"},
      {"ads.fillChance", -0.001, "expected a number from 0 to 1"},
      // the ends of a whole number's range
      {"snake.initialAmount", 1, nullptr},
      {"snake.initialAmount", 50, nullptr},
      {"snake.initialAmount", 0, "expected a whole number from 1 to 50, got 0"},
      {"snake.initialAmount", 51, "expected a whole number from 1 to 50, got 51"},
      {"food.appearanceFrequency", 0, nullptr},
      {"food.appearanceFrequency", 100, nullptr},
      {"food.appearanceFrequency", -1, "from 0 to 100"},
      {"food.appearanceFrequency", 101, "from 0 to 100"},
      {"food.appearanceFrequency", 9999999999LL, "from 0 to 100"},  // beyond 32 bits: no wrap-around
      // colour arity and components
      {"camera.background", json::array({1, 2}), "expected a colour"},
      {"camera.background", json::array({1, 2, 3}), nullptr},
      {"camera.background", json::array({1, 2, 3, 4}), nullptr},
      {"camera.background", json::array({1, 2, 3, 4, 5}), "expected a colour"},
      {"camera.background", json::array(), "expected a colour"},
      {"camera.background", json::array({0, 255, 0}), nullptr},
      {"camera.background", json::array({256, 0, 0}), "whole numbers from 0 to 255"},
      {"camera.background", json::array({-1, 0, 0}), "whole numbers from 0 to 255"},
      {"camera.background", json::array({1.5, 0, 0}), "whole numbers from 0 to 255"},
      {"ui.panel", json::array({0, 0, 0, 256}), "whole numbers from 0 to 255"},
      // the splash video is a plain file name inside the assets' video folder
      {"splash.video", "intro-2.webm", nullptr},
      {"splash.video", "../sprites/logo.png", "expected a file name"},
      {"splash.video", "/etc/passwd", "expected a file name"},
      {"splash.video", "a/b.mp4", "expected a file name"},
      {"splash.video", ".hidden.mp4", "expected a file name"},
      {"splash.video", "", "expected a non-empty text"},
      {"splash.prepareTimeout", 0.1, nullptr},
      {"splash.prepareTimeout", 0, "expected a number from 0.1 to 30"},
  };
  for (const auto& c : cases) ExpectValue(c.key, c.value, c.problem);
}

// The scenery's values sit one level deeper; the drift strips must cover the view.
TEST(Settings, SceneryValuesAreChecked) {
  const struct {
    const char* key;
    json value;
    const char* problem;  // null when the value is taken
  } cases[] = {
      {"scenery.backdrop.duration", 0, "expected a number from 0.01"},
      {"scenery.backdrop.duration", 0.01, nullptr},
      {"scenery.backdrop.timer", 0, nullptr},
      {"scenery.backdrop.color3", json::array({1, 2}), "expected a colour"},
      {"scenery.drift.velocity.y", "down", "expected a number"},
      {"scenery.drift.height", 9.99, "must be at least the view's height"},
      {"scenery.drift.height", 10, nullptr},
      {"scenery.tiles.sortingOrder", 1.5, "expected a whole number"},
      {"scenery.light.intensity", -0.1, "expected a number from 0 to 8"},
      {"scenery.light.Down", 0, nullptr},
      {"scenery.light.range", nullptr, "expected a number"},
  };
  for (const auto& c : cases) ExpectValue(c.key, c.value, c.problem);
  json doc = CommittedSettings();
  doc["scenery"]["light"].erase("Delay");
  EXPECT_EQ(Problem(doc), std::string(kFile) + ": key 'scenery.light.Delay': missing");
}

TEST(Settings, AMissingKeyOrSectionIsNamed) {
  const struct {
    const char* section;
    const char* name;  // null: the whole section goes
    const char* key;   // the key the message names
  } cases[] = {
      {"snake", "speed", "snake.speed"},
      {"ads", "failChance", "ads.failChance"},    // the last key read
      {"app", "productName", "app.productName"},  // the first
      {"food", nullptr, "food.appearanceFrequency"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    json doc = CommittedSettings();
    if (c.name)
      doc[c.section].erase(c.name);
    else
      doc.erase(c.section);
    EXPECT_EQ(Problem(doc), std::string(kFile) + ": key '" + c.key + "': missing");
  }
  json doc = CommittedSettings();
  doc["snake"] = 4;  // a section that is not an object
  EXPECT_EQ(Problem(doc), std::string(kFile) + ": key 'snake.initialAmount': missing");
}

// A few values must keep their order with another: the upper one may equal the lower one.
TEST(Settings, AnUpperBoundBelowItsLowerBoundIsRefused) {
  const struct {
    double minTime, maxTime;
    bool taken;
  } cases[] = {{1, 3, true}, {2, 2, true}, {2, 1.99, false}, {600, 0.05, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.minTime) + " .. " + std::to_string(c.maxTime));
    json doc = CommittedSettings();
    doc["field"]["minSpawnTime"] = c.minTime;
    doc["field"]["maxSpawnTime"] = c.maxTime;
    const std::optional<std::string> problem = Problem(doc);
    if (c.taken)
      EXPECT_EQ(problem, std::nullopt);
    else
      EXPECT_EQ(problem, std::string(kFile) + ": key 'field.maxSpawnTime': must not be below field.minSpawnTime");
  }
}

// A block wider than its lane (0.225 x the orthographic size) would overlap its neighbours,
// and overlapping blocks take each other away: no row would stand.
TEST(Settings, ABlockMustFitItsLane) {
  const struct {
    double orthographicSize, blockSize;
    bool taken;
  } cases[] = {{5, 1.1, true},
               {5, 1.125, true},
               {5, 1.13, false},
               {20, 4.5, true},
               {20, 4.6, false},
               {0.5, 0.1, true},
               {0.5, 0.12, false},
               {100, 10, true},
               {33.06885997078062, 7.44049349342564, true}};  // exactly the lane, however it rounds
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.blockSize) + " at " + std::to_string(c.orthographicSize));
    json doc = CommittedSettings();
    doc["camera"]["orthographicSize"] = c.orthographicSize;
    doc["scenery"]["drift"]["height"] = 2 * c.orthographicSize;
    doc["field"]["blockSize"] = c.blockSize;
    const std::optional<std::string> problem = Problem(doc);
    if (c.taken) {
      EXPECT_EQ(problem, std::nullopt);
    } else {
      ASSERT_TRUE(problem.has_value());
      EXPECT_EQ(problem->rfind(std::string(kFile) + ": key 'field.blockSize': must fit its lane", 0), 0u) << *problem;
    }
  }
}

TEST(Settings, AFileThatIsNoSettingsObjectIsRefused) {
  const struct {
    const char* text;
    const char* problem;
  } cases[] = {
      {"", "settings.json: not valid JSON"},
      {"{\"app\": ", "settings.json: not valid JSON"},
      {"[1, 2]", "settings.json: expected a JSON object at the top"},
      {"42", "settings.json: expected a JSON object at the top"},
      {"{}", "settings.json: key 'app.productName': missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseSettings(c.text, kFile);
      ADD_FAILURE() << "taken";
    } catch (const SettingsError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.problem, 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(LoadSettings(SNAKE_SOURCE_DIR "/assets/no-such-settings.json"), SettingsError);
}

// The game's own ids come from the settings and are checked by form.
TEST(Settings, AdIdsAreCheckedByForm) {
  const Settings s = LoadSettings(SNAKE_SOURCE_DIR "/assets/settings.json");
  EXPECT_EQ(s.ads.gameId.size(), 7u);
  EXPECT_EQ(s.ads.placementId_RewardedVideo, "rewardedVideo");
  const struct {
    const char* key;
    const char* value;
  } bad[] = {
      {"gameId", "123456"},
      {"gameIdForAndroid", "12345678"},
      {"gameIdForIOS", "12345a7"},
      {"placementId_Video", "Abcdef"},
      {"placementId_Banner", "abcde"},
      {"placementId_RewardedVideo", ""},
      {"placementId_Banner", "vid\xc3\xa9o"},  // six bytes, not six letters
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.key);
    json doc = CommittedSettings();
    doc["ads"][b.key] = b.value;
    EXPECT_THROW(ParseSettings(doc.dump(), kFile), SettingsError);
  }
  json doc = CommittedSettings();
  doc["ads"]["placementId_Banner"] = doc["ads"]["placementId_Video"];
  EXPECT_THROW(ParseSettings(doc.dump(), kFile), SettingsError);
  doc = CommittedSettings();
  doc["ads"]["fillChance"] = 1.5;
  EXPECT_THROW(ParseSettings(doc.dump(), kFile), SettingsError);
}

}  // namespace
}  // namespace sc::testing
