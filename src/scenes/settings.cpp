#include "scenes/settings.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "menus/store_link.h"
#include "platform/core/text_escape.h"
#include "platform/io/file_checks.h"

namespace sc {

namespace {
using nlohmann::json;

// Follows the reader through the document and remembers the dotted key it was at when it
// stopped, so that a document the JSON reader refuses (a number beyond the double range,
// say) is still reported by key.
class KeyTracker final : public json::json_sax_t {
 public:
  // Joins the open levels from the outermost in. For {"camera": {"background": [10, 20, 1e999]}}
  // the levels hold "camera", "background" and an array that has counted two values, which gives
  // camera.background[2]. With no level open, as after a complete top object followed by stray
  // text, the result is empty.
  std::string Key() const {
    std::string key;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
      const Level& l = levels_[i];
      if (l.array) {
        // Outer arrays are inside their last value begun; the innermost one stopped at the
        // value that was refused, which was never counted.
        const bool inner = i + 1 == levels_.size();
        // In [[1, 2], [3, 1e999]] the outer array has begun two values, so its part is 2 - 1 =
        // [1]; the inner one has counted only the 3, so its count is already the refused value's
        // index, [1]. The test for zero keeps the unsigned subtraction from wrapping.
        key += "[" + std::to_string(inner || l.index == 0 ? l.index : l.index - 1) + "]";
      } else if (!l.key.empty()) {
        // The dot goes between parts only, and an array's bracket follows its key without one, as
        // in a[0].b. An object stopped before its first key adds nothing.
        if (!key.empty()) key += '.';
        key += l.key;
      }
    }
    return key;
  }

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    // The container is counted in its parent before its own level goes on the stack. The other way
    // round, an array would count itself as its own first value and its parent would miss it.
    Value();
    levels_.push_back({});
    return true;
  }
  bool key(string_t& k) override {
    // A key stays in place after its value has ended, until the next key replaces it, so a syntax
    // error just behind a value is reported at that value's key. The reader calls this only inside
    // an object, so there is a level to write to.
    levels_.back().key = k;
    return true;
  }
  bool end_object() override {
    levels_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    Value();
    Level level;
    level.array = true;
    levels_.push_back(std::move(level));
    return true;
  }
  bool end_array() override {
    levels_.pop_back();
    return true;
  }
  // Returning false ends the parse without an exception and leaves the levels as they stood, which
  // is what Key() reads afterwards.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Level {
    bool array = false;
    std::size_t index = 0;  // arrays: values seen so far
    std::string key;        // objects: the key being read
  };
  // A value starts: in an array it takes the next index, so the index counts the values
  // begun so far.
  bool Value() {
    // Inside an object the key already marks the place, and a value at the top of the document has
    // no level at all; neither is counted.
    if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
    return true;
  }
  // The containers still open, outermost first; the last is the one being read.
  std::vector<Level> levels_;
};

// The key at which the JSON reader stopped in `text`, empty when it stopped outside any.
std::string KeyOfParseError(std::string_view text) {
  KeyTracker tracker;
  // The result is not needed: the caller has already seen this text fail, and the tracker's state
  // is the answer.
  json::sax_parse(text, &tracker);
  return tracker.Key();
}

// Walks the document by dotted keys and turns every problem into one clear line.
class Reader {
 public:
  // `file` is already escaped for messages.
  Reader(const json& root, std::string file) : root_(root), file_(std::move(file)) {}

  // Does not return, so the checks below go straight on to use the value after a failed test would
  // have called it. The key goes into the message unescaped, which suits the literal keys passed
  // by ReadSettings.
  [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
    throw SettingsError(file_ + ": key '" + key + "': " + what);
  }

  // Follows one part of the key per turn: for "camera.startHeight" it enters "camera", then looks
  // up "startHeight" from position 7. The message names the whole key even when an outer part is
  // absent or is not an object. A null counts as present here and is left to the caller's type
  // check. The reference points into the document, so it lasts as long as that does.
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

  // Both bounds are allowed values, and whole numbers are accepted too. The range is tested on the
  // double, before narrowing, so a value just past a bound cannot be rounded back onto it.
  float Number(const std::string& key, double min, double max) const {
    const json& v = At(key);
    if (!v.is_number()) Fail(key, "expected a number");
    const double d = v.get<double>();
    // A NaN would pass both comparisons, hence the separate test for finite values.
    if (!std::isfinite(d) || d < min || d > max) {
      // A stream prints a bound of 0.5 as 0.5, where std::to_string would give 0.500000.
      std::ostringstream os;
      os << "expected a number from " << min << " to " << max << ", got " << v.dump();
      Fail(key, os.str());
    }
    return static_cast<float>(d);
  }

  // Needs a max of zero or more, since it is cast to unsigned for the first comparison. A number
  // written as 3.0 is refused, because the JSON library stores it as floating point.
  int Integer(const std::string& key, int min, int max) const {
    const json& v = At(key);
    if (!v.is_number_integer()) Fail(key, "expected a whole number");
    // Unsigned values above the signed range would wrap when read as long long.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(max))
      Fail(key,
           "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", got " + v.dump());
    // Without the unsigned test above, 18446744073709551615 would turn into -1 here and pass for a
    // sorting order, whose range is -1000 to 1000.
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
    // Alpha starts at 255, so [255, 128, 0] comes out opaque. The size test above keeps the loop
    // within these four places.
    int c[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number_integer() || (v[i].is_number_unsigned() && v[i].get<unsigned long long>() > 255) ||
          v[i].get<long long>() < 0 || v[i].get<long long>() > 255)
        Fail(key, "colour components are whole numbers from 0 to 255");
      c[i] = v[i].get<int>();
    }
    return Color::FromBytes(c[0], c[1], c[2], c[3]);
  }

 private:
  // Held by reference: the document must outlive the reader.
  const json& root_;
  std::string file_;
};
}  // namespace

namespace {
// Declared ahead because ParseSettings calls it; the definition is in the reopened unnamed
// namespace below.
Settings ReadSettings(const json& root, const std::string& file);
}  // namespace

Settings ParseSettings(std::string_view text, const std::string& fileName) {
  // Escaped once here, so each message below, and the Reader, can use the name as it is.
  const std::string file = EscapeText(fileName);
  json root;
  try {
    root = json::parse(text);
  } catch (const json::out_of_range& e) {
    // A number beyond the double range: named by its key like any other bad value.
    const std::string key = KeyOfParseError(text);
    // This key comes from the document rather than from the code, so it is escaped before it is
    // shown. This handler has to stand before the general one, which would catch the same
    // exception as its base class.
    throw SettingsError(file + ": key '" + EscapeText(key) + "': number beyond the range of a double (" +
                        EscapeText(e.what(), 200) + ")");
  } catch (const json::exception& e) {
    const std::string key = KeyOfParseError(text);
    throw SettingsError(file + ": not valid JSON" + (key.empty() ? "" : " at key '" + EscapeText(key) + "'") + ": " +
                        EscapeText(e.what(), 200));
  }
  // A bare array or number is valid JSON, so it gets through the parse and is turned away here.
  if (!root.is_object()) throw SettingsError(file + ": expected a JSON object at the top");
  try {
    return ReadSettings(root, file);
  } catch (const json::exception& e) {
    // The checks above each read should leave nothing for the JSON library to refuse; if
    // one slips through it is still a settings error, not a crash.
    throw SettingsError(file + ": " + EscapeText(e.what(), 200));
  }
}

namespace {
// The prefix takes 11 characters and 16 digits fill places 11 to 26, which puts the slash at 27;
// ten more digits end at 38. The length is tested first, so reading place 27 stays in bounds.
bool IsBannerUnitId(std::string_view id) {
  constexpr std::string_view kPrefix = "ca-app-pub-";
  if (id.size() != 38 || id.substr(0, kPrefix.size()) != kPrefix || id[27] != '/') return false;
  for (std::size_t i = kPrefix.size(); i < id.size(); ++i)
    if (i != 27 && (id[i] < '0' || id[i] > '9')) return false;
  return true;
}

Settings ReadSettings(const json& root, const std::string& file) {
  const Reader r(root, file);
  Settings s;
  s.app.productName = r.Text("app.productName");
  // Store links are built from these: anything but a package name is refused here.
  for (auto [key, field] : {std::pair{"app.identifier", &s.app.identifier},
                            std::pair{"app.otherGameIdentifier", &s.app.otherGameIdentifier}}) {
    *field = r.Text(key);
    if (!IsPackageName(*field)) r.Fail(key, "expected a package name like com.maker.game, got " + json(*field).dump());
  }

  s.camera.orthographicSize = r.Number("camera.orthographicSize", 0.5, 100);
  s.camera.background = r.Colour("camera.background");
  s.camera.startHeight = r.Number("camera.startHeight", -100, 100);
  s.camera.bandShade = r.Colour("camera.bandShade");

  s.scenery.color1 = r.Colour("scenery.backdrop.color1");
  s.scenery.color2 = r.Colour("scenery.backdrop.color2");
  s.scenery.color3 = r.Colour("scenery.backdrop.color3");
  s.scenery.color4 = r.Colour("scenery.backdrop.color4");
  s.scenery.duration = r.Number("scenery.backdrop.duration", 0.01, 3600);
  s.scenery.timer = r.Number("scenery.backdrop.timer", 0, 3600);
  s.scenery.driftVelocity = {r.Number("scenery.drift.velocity.x", -100, 100),
                             r.Number("scenery.drift.velocity.y", -100, 100)};
  s.scenery.driftHeight = r.Number("scenery.drift.height", 0.1, 1000);
  if (s.scenery.driftHeight < 2 * s.camera.orthographicSize)
    r.Fail("scenery.drift.height", "must be at least the view's height, 2 x camera.orthographicSize");
  s.scenery.driftTint = r.Colour("scenery.drift.tint");
  s.scenery.driftOrder = r.Integer("scenery.drift.sortingOrder", -1000, 1000);
  s.scenery.tileHeight = r.Number("scenery.tiles.height", 0.1, 1000);
  s.scenery.tileTint = r.Colour("scenery.tiles.tint");
  s.scenery.tileOrder = r.Integer("scenery.tiles.sortingOrder", -1000, 1000);
  s.scenery.lightColor = r.Colour("scenery.light.color");
  s.scenery.lightIntensity = r.Number("scenery.light.intensity", 0, 8);
  s.scenery.lightRange = r.Number("scenery.light.range", 0.01, 100);
  s.scenery.lightHeight = r.Number("scenery.light.height", -100, 100);
  s.scenery.lightDelay = r.Number("scenery.light.Delay", 0, 600);
  s.scenery.lightDown = r.Number("scenery.light.Down", 0, 100);
  s.scenery.lightOrder = r.Integer("scenery.light.sortingOrder", -1000, 1000);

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
  if (s.field.maxSpawnTime < s.field.minSpawnTime) r.Fail("field.maxSpawnTime", "must not be below field.minSpawnTime");
  s.field.blockSize = r.Number("field.blockSize", 0.1, 10);
  // A block wider than its lane overlaps its neighbours in a row, and overlapping blocks
  // take each other away: the rows would never stand. The lane is 2/5 of the half-width of
  // the 9:16 field the blocks are drawn for (they are stretched with it on other screens).
  // A size written as the lane's own width is taken, whatever the rounding to float.
  if (const double lane = 0.225 * s.camera.orthographicSize; s.field.blockSize > lane * (1 + 1e-6)) {
    std::ostringstream os;
    os << "must fit its lane, at most 0.225 x camera.orthographicSize (" << lane << "), got " << s.field.blockSize;
    r.Fail("field.blockSize", os.str());
  }
  s.field.barWidth = r.Number("field.barWidth", 0.01, 2);
  s.field.barLength = r.Number("field.barLength", 0.1, 20);
  s.field.labelHeight = r.Number("field.labelHeight", 0.05, 5);

  s.food.appearanceFrequency = r.Integer("food.appearanceFrequency", 0, 100);
  s.food.timeBetweenFoodSpawn = r.Number("food.timeBetweenFoodSpawn", 0.05, 600);
  s.food.timeToSpawnDPower = r.Number("food.timeToSpawnDPower", 1, 600);
  s.food.pelletSize = r.Number("food.pelletSize", 0.05, 5);
  s.food.pickupSize = r.Number("food.pickupSize", 0.05, 5);
  s.food.labelHeight = r.Number("food.labelHeight", 0.05, 5);

  s.skins.imgSetSize = r.Number("skins.imgSetSize", 1, 1000);
  s.skins.scrollSpeed = r.Number("skins.scrollSpeed", -10, 10);
  s.skins.tilesAcross = r.Number("skins.tilesAcross", 0.1, 16);

  s.ui.panel = r.Colour("ui.panel");
  s.ui.button = r.Colour("ui.button");
  s.ui.buttonText = r.Colour("ui.buttonText");
  s.ui.text = r.Colour("ui.text");
  s.ui.accent = r.Colour("ui.accent");
  s.ui.dim = r.Colour("ui.dim");
  s.ui.scoreBackground = r.Colour("ui.scoreBackground");
  s.ui.hudBar = r.Colour("ui.hudBar");
  s.ui.titleSize = r.Number("ui.titleSize", 4, 400);
  s.ui.textSize = r.Number("ui.textSize", 4, 400);
  s.ui.buttonTextSize = r.Number("ui.buttonTextSize", 4, 400);
  s.ui.secondaryButton = r.Colour("ui.secondaryButton");
  s.ui.secondaryButtonText = r.Colour("ui.secondaryButtonText");
  s.ui.hintSwing = r.Number("ui.hintSwing", 0, 270);
  s.ui.hintPeriod = r.Number("ui.hintPeriod", 0.1, 10);

  // A plain file name: the setting must not reach outside the assets' video folder.
  s.splash.video = r.Text("splash.video");
  const bool plain = s.splash.video.front() != '.' && s.splash.video.size() <= 64 &&
                     std::all_of(s.splash.video.begin(), s.splash.video.end(), [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                              c == '_' || c == '.';
                     });
  if (!plain)
    r.Fail("splash.video",
           "expected a file name of letters, digits, '-', '_' and '.', got " + json(s.splash.video).dump());
  s.splash.prepareTimeout = r.Number("splash.prepareTimeout", 0.1, 30);

  // Ids are checked by form: a typo must not reach the ad service as someone else's id.
  enum class Form { Digits, Lower, Letters };
  const auto id = [&r](const std::string& key, std::size_t length, Form form) {
    std::string v = r.Text(key);
    const auto fits = [form](char c) {
      switch (form) {
        case Form::Digits:
          return c >= '0' && c <= '9';
        case Form::Lower:
          return c >= 'a' && c <= 'z';
        case Form::Letters:
          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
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
  s.sound.musicVolume = r.Number("sound.musicVolume", 0, 1);
  s.sound.effectsVolume = r.Number("sound.effectsVolume", 0, 1);
  s.feel.hitNudge = r.Number("feel.hitNudge", 0, 1);
  s.feel.hitNudgeTime = r.Number("feel.hitNudgeTime", 0, 1);
  s.feel.popRise = r.Number("feel.popRise", 0, 5);
  s.feel.popTime = r.Number("feel.popTime", 0, 5);
  s.ads.bannerUnitId = r.Text("ads.bannerUnitId");
  if (!IsBannerUnitId(s.ads.bannerUnitId))
    r.Fail("ads.bannerUnitId", "expected ca-app-pub-<16 digits>/<10 digits>, got " + json(s.ads.bannerUnitId).dump());
  return s;
}
}  // namespace

Settings LoadSettings(const std::filesystem::path& file) {
  // Regular files only: a FIFO or a device would block the start.
  const FileText read = ReadRegularFile(file, 1u << 20);
  if (read.tooLarge) throw SettingsError(EscapePath(file) + ": settings file is larger than 1 MiB");
  if (!read.error.empty()) throw SettingsError(EscapePath(file) + ": " + read.error);
  // The path goes over unescaped because ParseSettings escapes it itself; doing it here too would
  // escape it twice.
  return ParseSettings(read.text, file.native());
}

}  // namespace sc
