#include "scenes/settings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sc {

namespace {
using nlohmann::json;

// Walks the document by dotted keys and turns every problem into one clear line.
class Reader {
 public:
  Reader(const json& root, std::string file) : root_(root), file_(std::move(file)) {}

  [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
    throw SettingsError(file_ + ": key '" + key + "': " + what);
  }

  const json& At(const std::string& key) const {
    const json* node = &root_;
    std::size_t start = 0;
    while (true) {
      const std::size_t dot = key.find('.', start);
      const std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      if (!node->is_object() || !node->contains(part)) Fail(key, "missing");
      node = &(*node)[part];
      if (dot == std::string::npos) return *node;
      start = dot + 1;
    }
  }

  float Number(const std::string& key, double min, double max) const {
    const json& v = At(key);
    if (!v.is_number()) Fail(key, "expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < min || d > max) {
      std::ostringstream os;
      os << "expected a number from " << min << " to " << max << ", got " << v.dump();
      Fail(key, os.str());
    }
    return static_cast<float>(d);
  }

  int Integer(const std::string& key, int min, int max) const {
    const json& v = At(key);
    if (!v.is_number_integer()) Fail(key, "expected a whole number");
    const auto i = v.get<long long>();
    if (i < min || i > max)
      Fail(key, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
                    std::to_string(i));
    return static_cast<int>(i);
  }

  std::string Text(const std::string& key) const {
    const json& v = At(key);
    if (!v.is_string() || v.get<std::string>().empty()) Fail(key, "expected a non-empty text");
    return v.get<std::string>();
  }

  // Colours are [r, g, b] or [r, g, b, a] with 0..255 components.
  Color Colour(const std::string& key) const {
    const json& v = At(key);
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) Fail(key, "expected a colour [r, g, b] or [r, g, b, a]");
    int c[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number_integer() || v[i].get<long long>() < 0 || v[i].get<long long>() > 255)
        Fail(key, "colour components are whole numbers from 0 to 255");
      c[i] = v[i].get<int>();
    }
    return Color::FromBytes(c[0], c[1], c[2], c[3]);
  }

 private:
  const json& root_;
  std::string file_;
};
}  // namespace

Settings ParseSettings(std::string_view text, const std::string& fileName) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    throw SettingsError(fileName + ": not valid JSON: " + e.what());
  }
  if (!root.is_object()) throw SettingsError(fileName + ": expected a JSON object at the top");
  const Reader r(root, fileName);
  Settings s;
  s.app.productName = r.Text("app.productName");
  s.app.identifier = r.Text("app.identifier");

  s.camera.orthographicSize = r.Number("camera.orthographicSize", 0.5, 100);
  s.camera.background = r.Colour("camera.background");
  s.camera.startHeight = r.Number("camera.startHeight", -100, 100);

  s.physics.fixedStep = r.Number("physics.fixedStep", 0.001, 0.1);
  s.physics.maxFrameTime = r.Number("physics.maxFrameTime", 0.001, 1);

  s.controller.timer = r.Number("controller.timer", 0.01, 3600);
  s.controller.setMagnetTimer = r.Number("controller.setMagnetTimer", 0.1, 600);
  s.controller.setDestroyerTime = r.Number("controller.setDestroyerTime", 0.1, 600);
  s.controller.set2xSpeedTime = r.Number("controller.set2xSpeedTime", 0.1, 600);
  s.controller.set2xScoreTime = r.Number("controller.set2xScoreTime", 0.1, 600);

  s.snake.initialAmount = r.Integer("snake.initialAmount", 1, 50);
  s.snake.speed = r.Number("snake.speed", 0, 100);
  s.snake.minDistance = r.Number("snake.minDistance", 0.01, 10);
  s.snake.rotationSpeed = r.Number("snake.rotationSpeed", 0, 10000);
  s.snake.segmentRadius = r.Number("snake.segmentRadius", 0.01, 5);
  s.snake.density = r.Number("snake.density", 0.001, 1000);
  s.snake.linearDamping = r.Number("snake.linearDamping", 0, 1000);
  s.snake.labelHeight = r.Number("snake.labelHeight", 0.05, 5);

  s.field.distanceSnakeBarrier = r.Number("field.distanceSnakeBarrier", 0, 100);
  s.field.minSpawnDist = r.Integer("field.minSpawnDist", 1, 100);
  s.field.minSpawnTime = r.Number("field.minSpawnTime", 0.05, 600);
  s.field.maxSpawnTime = r.Number("field.maxSpawnTime", 0.05, 600);
  if (s.field.maxSpawnTime < s.field.minSpawnTime)
    r.Fail("field.maxSpawnTime", "must not be below field.minSpawnTime");
  s.field.blockSize = r.Number("field.blockSize", 0.1, 10);
  s.field.barWidth = r.Number("field.barWidth", 0.01, 2);
  s.field.barLength = r.Number("field.barLength", 0.1, 20);
  s.field.labelHeight = r.Number("field.labelHeight", 0.05, 5);

  s.food.appearanceFrequency = r.Integer("food.appearanceFrequency", 0, 100);
  s.food.timeBetweenFoodSpawn = r.Number("food.timeBetweenFoodSpawn", 0.05, 600);
  s.food.timeToSpawnDPower = r.Number("food.timeToSpawnDPower", 1, 600);
  s.food.pelletSize = r.Number("food.pelletSize", 0.05, 5);
  s.food.pickupSize = r.Number("food.pickupSize", 0.05, 5);
  s.food.labelHeight = r.Number("food.labelHeight", 0.05, 5);

  s.ui.panel = r.Colour("ui.panel");
  s.ui.button = r.Colour("ui.button");
  s.ui.buttonText = r.Colour("ui.buttonText");
  s.ui.text = r.Colour("ui.text");
  s.ui.accent = r.Colour("ui.accent");
  s.ui.dim = r.Colour("ui.dim");
  s.ui.scoreBackground = r.Colour("ui.scoreBackground");
  s.ui.titleSize = r.Number("ui.titleSize", 4, 400);
  s.ui.textSize = r.Number("ui.textSize", 4, 400);
  s.ui.buttonTextSize = r.Number("ui.buttonTextSize", 4, 400);

  // Ids are checked by form: a typo must not reach the ad service as someone else's id.
  enum class Form { Digits, Lower, Letters };
  const auto id = [&r](const std::string& key, std::size_t length, Form form) {
    std::string v = r.Text(key);
    const auto fits = [form](char c) {
      switch (form) {
        case Form::Digits: return c >= '0' && c <= '9';
        case Form::Lower: return c >= 'a' && c <= 'z';
        case Form::Letters: return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      }
      return false;
    };
    if ((length != 0 && v.size() != length) || !std::all_of(v.begin(), v.end(), fits)) {
      const char* what = form == Form::Digits  ? "seven decimal digits"
                         : form == Form::Lower ? "six lower-case letters"
                                               : "letters only";
      r.Fail(key, std::string("expected ") + what + ", got " + json(v).dump());
    }
    return v;
  };
  s.ads.gameId = id("ads.gameId", 7, Form::Digits);
  s.ads.gameIdForAndroid = id("ads.gameIdForAndroid", 7, Form::Digits);
  s.ads.gameIdForIOS = id("ads.gameIdForIOS", 7, Form::Digits);
  s.ads.placementId_Video = id("ads.placementId_Video", 6, Form::Lower);
  s.ads.placementId_Banner = id("ads.placementId_Banner", 6, Form::Lower);
  s.ads.placementId_RewardedVideo = id("ads.placementId_RewardedVideo", 0, Form::Letters);
  if (s.ads.placementId_Banner == s.ads.placementId_Video)
    r.Fail("ads.placementId_Banner", "must differ from ads.placementId_Video");
  if (s.ads.placementId_RewardedVideo == s.ads.placementId_Video ||
      s.ads.placementId_RewardedVideo == s.ads.placementId_Banner)
    r.Fail("ads.placementId_RewardedVideo", "must differ from the other placements");
  s.ads.readyDelay = r.Number("ads.readyDelay", 0, 600);
  s.ads.bannerDelay = r.Number("ads.bannerDelay", 0, 600);
  s.ads.cardLength = r.Number("ads.cardLength", 0, 120);
  s.ads.skipAfter = r.Number("ads.skipAfter", 0, 120);
  s.ads.fillChance = r.Number("ads.fillChance", 0, 1);
  s.ads.failChance = r.Number("ads.failChance", 0, 1);
  return s;
}

Settings LoadSettings(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SettingsError(file.string() + ": cannot read the settings file");
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > (1u << 20)) throw SettingsError(file.string() + ": settings file is missing or larger than 1 MiB");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseSettings(text.str(), file.string());
}

}  // namespace sc
