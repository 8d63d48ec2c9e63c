/*
 * Carries the start of a game between a live world and a GameRecord, in both directions.
 * CaptureRecordStart copies out the random state, clock, screen size, stored values and class-wide
 * fields; ApplyRecordStart writes them back except for the screen size, which the replay hands to
 * its world when it builds it. Two tables drive both directions, kKnownPrefs for stored values and
 * ClassWideFields for static fields, so a value listed in neither is not captured and is refused
 * if a record names it. Applying stops at the first bad entry and leaves the earlier ones written,
 * so a world that got a reason back is only half set up.
 */
#include "record/record_start.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

#include "field/food_manager.h"
#include "flow/class_wide_state.h"
#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "menus/ui_manager.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"

namespace sc {

namespace {

// Every stored value the game reads or writes, with its kind.
struct KnownPref {
  std::string_view key;
  bool isFloat;
};
// The flag picks the getter at capture and must match the record's kind at apply. Removing an
// entry, or changing its flag, makes older records that hold the key fail to apply.
constexpr KnownPref kKnownPrefs[] = {
    {keys::BestScore.name, true},
    {keys::Counter.name, false},
    {keys::HomePressed, false},
    {keys::NotLoad, false},
    {keys::Rate, false},
    {keys::DPowerCount.name, false},
    {keys::MagnetPowerCount.name, false},
    {keys::DestroyerPowerCount.name, false},
    {keys::SpeedPowerCount.name, false},
    {keys::ScorePowerCount.name, false},
    {keys::Dpower.name, false},
    {keys::DestroyerPower.name, false},
    {keys::MagnetPower.name, false},
    {keys::Sound.name, false},
    {keys::SFX.name, false},
    {keys::ColorCount.name, false},
    {keys::SnakeId.name, false},
    {keys::SteerHintDone.name, false},
    {keys::ReduceMotion.name, false},
    {keys::SnakeLength.name, false},
    {keys::CurrentValue, true},
};

// A plain class-wide field, read and written as text: booleans 0/1, integers in decimal,
// floats as the hex digits of their bits (exact).
struct Field {
  std::string_view name;
  std::function<std::string()> get;
  std::function<bool(std::string_view)> set;
};

// The whole text must be one number that fits T: "12" passes, while "", "12x" and an overflowing
// value fail. After "12x" out already holds 12 although the result is false, so a caller must not
// go on with out after a failure.
template <class T>
bool ParseInt(std::string_view s, T& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// Both lambdas refer to the field itself, so a Field reads and writes the live value of the thread
// that built the table. The name is only a view and must outlive the Field; the callers pass
// literals.
Field BoolField(std::string_view name, bool& value) {
  return {name, [&value] { return std::string(value ? "1" : "0"); },
          [&value](std::string_view s) {
            if (s != "0" && s != "1") return false;
            value = s == "1";
            return true;
          }};
}

template <class T>
Field IntField(std::string_view name, T& value) {
  return {name, [&value] { return std::to_string(value); },
          [&value](std::string_view s) { return ParseInt(s, value); }};
}

// Going through the bits keeps the value exact, with no rounding in a decimal text: 1.0f is
// written as "3f800000" and read back to the same bits.
Field FloatField(std::string_view name, float& value) {
  return {name,
          [&value] {
            // Eight hex digits and the terminating zero.
            char buf[9];
            std::snprintf(buf, sizeof buf, "%08x", std::bit_cast<std::uint32_t>(value));
            return std::string(buf);
          },
          [&value](std::string_view s) {
            std::uint32_t bits = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), bits, 16);
            // The length is checked too, since from_chars alone would take a shorter text such as
            // "3f8" as a small number.
            if (s.size() != 8 || ec != std::errc() || end != s.data() + s.size()) return false;
            const float f = std::bit_cast<float>(bits);
            // Bit patterns of infinity and NaN, such as "7f800000", are refused before the field
            // is touched.
            if (!std::isfinite(f)) return false;
            value = f;
            return true;
          }};
}

// This thread's class-wide fields (they are thread_local: the table is made per call).
std::vector<Field> ClassWideFields() {
  using GC = GameController;
  using F = FoodManager;
  using U = UIManager;
  std::vector<Field> fields = {
      {"GameController.gameState", [] { return std::to_string(static_cast<int>(GC::gameState)); },
       [](std::string_view s) {
         // Parsed into a plain int first, so that only 0 to 3 are ever cast to the enum and a
         // refused text leaves the state as it was.
         int v = 0;
         if (!ParseInt(s, v) || v < 0 || v > 3) return false;
         GC::gameState = static_cast<GC::GameState>(v);
         return true;
       }},
      IntField("GameController.SCORE", GC::SCORE),
      IntField("GameController.BESTSCORE", GC::BESTSCORE),
      BoolField("FoodManager.isSpawnMegnet1", F::isSpawnMegnet1),
      BoolField("FoodManager.isSpawnShield", F::isSpawnShield),
      BoolField("FoodManager.isxSpeed", F::isxSpeed),
      BoolField("FoodManager.isxScore", F::isxScore),
      FloatField("FoodManager.DspawnTimer", F::DspawnTimer),
      BoolField("FoodManager.generate", F::generate),
      BoolField("FoodManager.generateMagnet", F::generateMagnet),
      BoolField("FoodManager.generateShield", F::generateShield),
      BoolField("FoodManager.generateSpeedPower", F::generateSpeedPower),
      BoolField("FoodManager.generateScorePower", F::generateScorePower),
      IntField("FoodManager.PickUpCount", F::PickUpCount),
      IntField("FoodManager.AdsAtPickUpCount", F::AdsAtPickUpCount),
      BoolField("UIManager.isGameoverAd", U::isGameoverAd),
      BoolField("UIManager.isDpwer", U::isDpwer),
      BoolField("UIManager.isSpower", U::isSpower),
      BoolField("UIManager.isMpower", U::isMpower),
  };
  return fields;
}

}  // namespace

void CaptureRecordStart(World& world, GameRecord& record) {
  const Random::State random = world.random().state();
  record.randomState[0] = random.a;
  record.randomState[1] = random.b;
  record.clockTime = world.time().time;
  record.smoothDeltaTime = world.time().smoothDeltaTime;
  record.frameCount = world.time().frameCount;
  record.screenWidth = world.screenWidth();
  record.screenHeight = world.screenHeight();
  record.prefs.clear();
  const PrefsStore& prefs = world.prefs();
  for (const KnownPref& k : kKnownPrefs) {
    // A key that was never stored is left out instead of being recorded as 0, so the replay's
    // store lacks it too and its readers fall back just as they did in play.
    if (!prefs.HasKey(k.key)) continue;
    RecordedPref p;
    p.key = k.key;
    p.isFloat = k.isFloat;
    // A value stored as the other kind reads as its reader's default in play; the
    // replay's store then holds that default.
    if (k.isFloat)
      p.floatValue = prefs.GetFloat(k.key, 0.0f);
    else
      p.intValue = prefs.GetInt(k.key, 0);
    record.prefs.push_back(std::move(p));
  }
  record.classWide.clear();
  for (const Field& f : ClassWideFields()) record.classWide.push_back({std::string(f.name), f.get()});
}

std::string ApplyRecordStart(const GameRecord& record, World& world, PrefsStore& prefs) {
  // The two words go back in the order in which capture took them from a and b.
  world.random().SetState({record.randomState[0], record.randomState[1]});
  world.time().time = record.clockTime;
  world.time().smoothDeltaTime = record.smoothDeltaTime;
  world.time().frameCount = record.frameCount;
  for (const RecordedPref& p : record.prefs) {
    const KnownPref* known = nullptr;
    for (const KnownPref& k : kKnownPrefs)
      if (k.key == p.key) known = &k;
    // An entry that cannot be placed refuses the whole start, since a replay without it could play
    // out differently from the recorded game.
    if (!known) return "unknown stored value " + p.key;
    if (known->isFloat != p.isFloat) return "the stored value " + p.key + " has the wrong kind";
    if (p.isFloat)
      prefs.SetFloat(p.key, p.floatValue);
    else
      prefs.SetInt(p.key, p.intValue);
  }
  // Must come before the recorded fields are written, so that their values are the ones that
  // stand. A field the record does not name keeps what this call leaves in it.
  ResetClassWideState();
  std::vector<Field> fields = ClassWideFields();
  for (const RecordedField& r : record.classWide) {
    Field* field = nullptr;
    // Matching is by name, so the order of fields in the record does not matter; if a name occurs
    // twice, the later value wins.
    for (Field& f : fields)
      if (f.name == r.name) field = &f;
    if (!field) return "unknown class-wide field " + r.name;
    if (!field->set(r.value)) return "the class-wide field " + r.name + " cannot be " + r.value;
  }
  return {};
}

}  // namespace sc
