// The class-wide fields: the full reset gives a fresh process, each grouped reset of the
// game's flow touches only its own fields (game over keeps the score for the rematch, the
// restart keeps the other three generate flags, ...), and no header declares a class-wide
// field the full reset leaves out (a test would then see the last test's value).
#include "flow/class_wide_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "field/blocks_manager.h"
#include "field/food_manager.h"
#include "flow/game_controller.h"
#include "game_fixture.h"
#include "menus/ad_service_manager.h"
#include "menus/facebook_manager.h"
#include "menus/ui_manager.h"
#include "menus/watch_video.h"
#include "presentation/power_sound_manager.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;

// The class-wide values (the references are checked apart).
struct Values {
  State gameState;
  std::int64_t SCORE, BESTSCORE;
  std::array<bool, 4> pending;  // isSpawnMegnet1, isSpawnShield, isxSpeed, isxScore
  float DspawnTimer;
  std::array<bool, 5> generated;  // generate, generateMagnet, generateShield, generateSpeedPower, generateScorePower
  std::int32_t PickUpCount, AdsAtPickUpCount;
  std::array<bool, 4> menu;  // isGameoverAd, isDpwer, isSpower, isMpower
  friend bool operator==(const Values&, const Values&) = default;
};

Values Read() {
  using F = FoodManager;
  using U = UIManager;
  return {GameController::gameState,
          GameController::SCORE,
          GameController::BESTSCORE,
          {F::isSpawnMegnet1, F::isSpawnShield, F::isxSpeed, F::isxScore},
          F::DspawnTimer,
          {F::generate, F::generateMagnet, F::generateShield, F::generateSpeedPower, F::generateScorePower},
          F::PickUpCount,
          F::AdsAtPickUpCount,
          {U::isGameoverAd, U::isDpwer, U::isSpower, U::isMpower}};
}

// Every value away from its process-start value.
constexpr Values kDirty{
    State::GAMEOVER,         37, 99, {true, true, true, true}, 12.5f, {true, true, true, true, true}, 7, 3,
    {true, true, true, true}};
// A fresh process.
constexpr Values kFresh{State::MENU, 0, 0, {}, 0, {}, 1, 10, {}};

void Write(const Values& v) {
  using F = FoodManager;
  using U = UIManager;
  GameController::gameState = v.gameState;
  GameController::SCORE = v.SCORE;
  GameController::BESTSCORE = v.BESTSCORE;
  F::isSpawnMegnet1 = v.pending[0];
  F::isSpawnShield = v.pending[1];
  F::isxSpeed = v.pending[2];
  F::isxScore = v.pending[3];
  F::DspawnTimer = v.DspawnTimer;
  F::generate = v.generated[0];
  F::generateMagnet = v.generated[1];
  F::generateShield = v.generated[2];
  F::generateSpeedPower = v.generated[3];
  F::generateScorePower = v.generated[4];
  F::PickUpCount = v.PickUpCount;
  F::AdsAtPickUpCount = v.AdsAtPickUpCount;
  U::isGameoverAd = v.menu[0];
  U::isDpwer = v.menu[1];
  U::isSpower = v.menu[2];
  U::isMpower = v.menu[3];
}

class ClassWideState : public GameFixture {};

TEST_F(ClassWideState, TheFullResetIsAFreshProcess) {
  Start();
  WatchVideo::_instance = &world().CreateObject("Offer").AddComponent<WatchVideo>();
  ASSERT_TRUE(GameController::_instance);
  ASSERT_TRUE(GameController::_gc);
  ASSERT_TRUE(UIManager::_instace);
  ASSERT_TRUE(BlocksManager::_instance);
  ASSERT_NE(AdServiceManager::Instance(), nullptr);
  ASSERT_TRUE(FacebookManager::_instance);
  ASSERT_TRUE(powerSoundManager::_instance);
  Write(kDirty);

  ResetClassWideState();
  EXPECT_EQ(Read(), kFresh);
  EXPECT_FALSE(GameController::_instance);
  EXPECT_FALSE(GameController::_gc);
  EXPECT_FALSE(UIManager::_instace);
  EXPECT_FALSE(BlocksManager::_instance);
  EXPECT_FALSE(WatchVideo::_instance);
  EXPECT_FALSE(AdServiceManager::_Instance);
  EXPECT_FALSE(FacebookManager::_instance);
  EXPECT_FALSE(powerSoundManager::_instance);
  // Nothing left to find the old scene by, as in a process that has built no scene yet.
  EXPECT_EQ(AdServiceManager::Instance(), nullptr);
}

TEST_F(ClassWideState, EachGroupedResetTouchesOnlyItsOwnFields) {
  const struct {
    const char* name;
    void (*reset)();
    std::function<void(Values&)> expect;  // what the reset changes in kDirty
  } cases[] = {
      {"new game", ResetClassWideForNewGame,
       [](Values& v) {
         v.SCORE = 0;
         v.menu[0] = false;
       }},
      {"restart", ResetClassWideForRestart,
       [](Values& v) {
         v.SCORE = 0;
         v.pending = {};
         v.generated[0] = v.generated[1] = false;
         v.menu[0] = false;
       }},
      {"game over", ResetClassWideForGameOver,
       [](Values& v) {
         v.PickUpCount = 1;
         v.menu[1] = v.menu[2] = v.menu[3] = false;
       }},
      {"home", ResetClassWideForHome, [](Values& v) { v.menu[1] = v.menu[2] = v.menu[3] = false; }},
      {"food spawner start", ClearPendingPickupFlags, [](Values& v) { v.pending = {}; }},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(kDirty);
    c.reset();
    Values expected = kDirty;
    c.expect(expected);
    EXPECT_EQ(Read(), expected);
    EXPECT_TRUE(GameController::_instance) << "the scene's references stay";
  }
}

// ---- every class-wide field is in the full reset ---------------------------------------

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text with comments and string and character literals blanked, so only code is read.
std::string CodeOnly(std::string_view text) {
  std::string code(text);
  const auto blank = [&code](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < code.size(); ++i)
      if (code[i] != '\n') code[i] = ' ';
  };
  for (std::size_t i = 0; i < code.size();) {
    const std::string_view rest = std::string_view(code).substr(i);
    std::size_t end = i + 1;
    if (rest.starts_with("//")) {
      end = code.find('\n', i);
    } else if (rest.starts_with("/*")) {
      end = code.find("*/", i + 2);
      if (end != std::string::npos) end += 2;
    } else if (rest.starts_with("R\"") && (i == 0 || !std::isalnum(static_cast<unsigned char>(code[i - 1])))) {
      const std::size_t open = code.find('(', i);
      const std::string close = ")" + code.substr(i + 2, open - i - 2) + "\"";
      end = code.find(close, open);
      if (end != std::string::npos) end += close.size();
    } else if (rest[0] == '"' || rest[0] == '\'') {
      end = i + 1;
      while (end < code.size() && code[end] != rest[0]) end += code[end] == '\\' ? 2 : 1;
      ++end;
    } else {
      ++i;
      continue;
    }
    if (end == std::string::npos || end > code.size()) end = code.size();
    blank(i, end);
    i = end;
  }
  return code;
}

// Words and single punctuation characters.
std::vector<std::string> Tokens(std::string_view code) {
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < code.size();) {
    const auto c = static_cast<unsigned char>(code[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (std::isalnum(c) || c == '_') {
      std::size_t end = i;
      while (end < code.size() && (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_')) ++end;
      tokens.emplace_back(code.substr(i, end - i));
      i = end;
    } else {
      tokens.emplace_back(1, code[i++]);
    }
  }
  return tokens;
}

bool IsWord(const std::string& token) {
  return !token.empty() && (std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_');
}

// The class-wide fields a header declares: "Class::name" for each static data member that
// is neither const nor constexpr. A static variable in a function body or at namespace
// scope is listed too (it is class-wide state no reset can reach), marked as such.
std::vector<std::string> ClassWideFields(std::string_view header) {
  const std::vector<std::string> t = Tokens(CodeOnly(header));
  enum class Kind { Namespace, Class, Other };
  struct Scope {
    Kind kind;
    std::string name;
  };
  std::vector<Scope> scopes;
  std::size_t statement = 0;  // first token of the current statement
  std::vector<std::string> fields;
  const auto qualified = [&scopes](const std::string& name) {
    std::string path;
    for (const Scope& s : scopes)
      if (s.kind == Kind::Class) path += s.name + "::";
    if (!scopes.empty() && scopes.back().kind == Kind::Other) return path + name + " (a static variable in a body)";
    if (scopes.empty() || scopes.back().kind == Kind::Namespace) return path + name + " (a static at namespace scope)";
    return path + name;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == "{") {
      Scope scope{Kind::Other, {}};
      for (std::size_t j = statement; j < i; ++j) {
        if (t[j] == "namespace") scope.kind = Kind::Namespace;
        const bool keyword = t[j] == "class" || t[j] == "struct" || t[j] == "union";
        const bool templateParameter = j > 0 && (t[j - 1] == "<" || t[j - 1] == ",");
        const bool enumeration = j > 0 && t[j - 1] == "enum";
        if (keyword && !templateParameter && j + 1 < i && IsWord(t[j + 1]))
          scope = enumeration ? Scope{Kind::Other, {}} : Scope{Kind::Class, t[j + 1]};
      }
      scopes.push_back(scope);
      statement = i + 1;
      continue;
    }
    if (t[i] == "}") {
      if (!scopes.empty()) scopes.pop_back();
      statement = i + 1;
      continue;
    }
    if (t[i] == ";" ||
        (t[i] == ":" && i > 0 && (t[i - 1] == "public" || t[i - 1] == "private" || t[i - 1] == "protected"))) {
      statement = i + 1;
      continue;
    }
    if (t[i] != "static") continue;
    // The declaration after `static`: up to its end, at no depth of (), [], {} or <>.
    std::size_t j = i + 1;
    int angles = 0;
    std::vector<std::string> specifiers;
    bool function = false;
    for (; j < t.size(); ++j) {
      const std::string& x = t[j];
      if (x == "<") ++angles;
      if (x == ">") --angles;
      if (angles > 0) continue;
      if (x == "(" || x == "operator") function = true;
      if (function || x == "=" || x == "{" || x == "[" || x == ";" || x == ",") break;
      specifiers.push_back(x);
    }
    if (function) continue;  // a static member function: its body is read as usual
    // constexpr, or const after the last `*` (anywhere, with none), makes the object const.
    bool constant = false, constexpression = false;
    for (const std::string& s : specifiers) {
      if (s == "*") constant = false;
      if (s == "const") constant = true;
      if (s == "constexpr") constexpression = true;
    }
    constant = constant || constexpression;
    // Every declarator of the statement: its name is the last word before its end.
    for (;;) {
      std::string name;
      for (const std::string& s : specifiers)
        if (IsWord(s) && s != "const" && s != "inline" && s != "thread_local") name = s;
      if (!constant && !name.empty()) fields.push_back(qualified(name));
      // Past the initializer to the next declarator or the end.
      int depth = 0;
      for (; j < t.size(); ++j) {
        if (t[j] == "(" || t[j] == "[" || t[j] == "{") ++depth;
        if (t[j] == ")" || t[j] == "]" || t[j] == "}") --depth;
        if (depth == 0 && (t[j] == "," || t[j] == ";")) break;
      }
      if (j >= t.size() || t[j] == ";") break;
      specifiers.clear();
      for (++j; j < t.size() && t[j] != "=" && t[j] != "{" && t[j] != "[" && t[j] != "," && t[j] != ";"; ++j)
        specifiers.push_back(t[j]);
    }
    i = j;
    statement = j + 1;
  }
  return fields;
}

// Every "Class::name" the full reset writes: in its own body and in the bodies of the
// functions of its file that it calls, at any depth.
std::set<std::string> NamesTheFullResetReaches(std::string_view source) {
  const std::string code = CodeOnly(source);
  std::map<std::string, std::string> bodies;  // of the file's functions without parameters
  for (std::size_t at = code.find("()"); at != std::string::npos; at = code.find("()", at + 2)) {
    std::size_t nameEnd = at, open = at + 2;
    while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(code[nameEnd - 1]))) --nameEnd;
    std::size_t nameStart = nameEnd;
    while (nameStart > 0 &&
           (std::isalnum(static_cast<unsigned char>(code[nameStart - 1])) || code[nameStart - 1] == '_'))
      --nameStart;
    while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open]))) ++open;
    if (nameStart == nameEnd || open >= code.size() || code[open] != '{') continue;
    std::size_t close = open;
    for (int depth = 0; close < code.size(); ++close) {
      if (code[close] == '{') ++depth;
      if (code[close] == '}' && --depth == 0) break;
    }
    bodies[code.substr(nameStart, nameEnd - nameStart)] = code.substr(open, close - open);
  }
  std::set<std::string> names, reached;
  std::vector<std::string> todo = {"ResetClassWideState"};
  while (!todo.empty()) {
    const std::string function = todo.back();
    todo.pop_back();
    if (!reached.insert(function).second || !bodies.contains(function)) continue;
    const std::vector<std::string> t = Tokens(bodies[function]);
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (i + 3 < t.size() && IsWord(t[i]) && t[i + 1] == ":" && t[i + 2] == ":" && IsWord(t[i + 3]))
        names.insert(t[i] + "::" + t[i + 3]);
      if (i + 1 < t.size() && IsWord(t[i]) && t[i + 1] == "(") todo.push_back(t[i]);
    }
  }
  return names;
}

// The reader itself, on the shapes a header may use.
TEST(ClassWideRegistryTest, TheReaderFindsEveryClassWideField) {
  constexpr std::string_view kHeader = R"(
    // static int inComment;
    namespace sc {
    static int atNamespace = 0;
    class Outer final : public Base<Outer> {
     public:
      static inline bool a = false, b = false,
                         c = false;
      static inline Ref<Outer> handle;
      static inline std::array<int, 3> table{1, 2, 3};
      static inline const char* text = "static int inString;";
      static inline char* const fixed = nullptr;
      static constexpr int kLimit = 3;
      static const int kOther;
      static void Function(int x);
      static float Body(float y) { static int counter = 0; return y + static_cast<float>(counter); }
      template <class T> static T Make();
      struct Inner { static inline int deep = 0; };
      enum class Mode { A, B };
     private:
      static inline std::map<std::string, int> kept_;
    };
    }  // namespace sc
  )";
  EXPECT_THAT(
      ClassWideFields(kHeader),
      ::testing::ElementsAre("atNamespace (a static at namespace scope)", "Outer::a", "Outer::b", "Outer::c",
                             "Outer::handle", "Outer::table", "Outer::text",
                             "Outer::counter (a static variable in a body)", "Outer::Inner::deep", "Outer::kept_"));
  EXPECT_THAT(NamesTheFullResetReaches(R"(
    namespace { void Helper() { A::x = false; } }
    void Unused() { A::never = 1; }
    void ResetClassWideState() {
      Helper();
      B::y.reset();  // C::z is only a comment
      D::chained = E::other = 0;
    })"),
              ::testing::UnorderedElementsAre("A::x", "B::y", "D::chained", "E::other"));
}

TEST(ClassWideRegistryTest, TheFullResetReachesEveryClassWideFieldOfTheHeaders) {
  const fs::path src = fs::path(SNAKE_SOURCE_DIR) / "src";
  const std::set<std::string> reset = NamesTheFullResetReaches(Slurp(src / "flow/class_wide_state.cpp"));
  std::set<std::string> declared;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (entry.path().extension() != ".h") continue;
    const std::string header = fs::relative(entry.path(), src).string();
    for (const std::string& field : ClassWideFields(Slurp(entry.path()))) {
      declared.insert(field);
      EXPECT_TRUE(reset.contains(field)) << field << ", declared in src/" << header
                                         << ", is not put back by ResetClassWideState (src/flow/class_wide_state.cpp)";
    }
  }
  // The reader still finds the fields it must (a single field and one of a list).
  EXPECT_TRUE(declared.contains("FacebookManager::_instance"));
  EXPECT_TRUE(declared.contains("FoodManager::generateScorePower"));
}

}  // namespace
}  // namespace sc::testing
