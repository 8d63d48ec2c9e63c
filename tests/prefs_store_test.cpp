/*
 * Checks the preference stores from the outside: what they return, what they warn about on stderr
 * and what they leave on disk. One fixture gives a test its own folder, and a parameterized suite
 * on top of it runs the same rules against the memory store and the JSON store in both of its
 * writing modes. The later tests prepare a file, build a JSON store on it, change values and then
 * inspect the file or open a second store. Order matters there: stderr capture starts before the
 * step that should warn, and the file is read only after a flush, a frame end on the frame thread,
 * or the store's destruction.
 */
#include "platform/io/prefs_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sc {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Json = nlohmann::json;

// Compares floats by their bits, because == calls 0.0f and -0.0f equal and would hide a sign lost
// on the way through the file.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Returns void because ASSERT_TRUE leaves the enclosing function with a bare return. A failure
// here ends this helper only; the calling test is marked failed but runs on.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

// Yields an empty string for a file that cannot be opened as well as for an empty one, so a test
// that must tell these apart checks fs::exists too.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits without the newlines: "a\nb\n" gives two lines and empty text gives none. A last line
// lacking its newline is returned like the others, so that has to be checked on the raw text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line of captured stderr must be a whole warning line.
void ExpectOnlyWarningLines(const std::string& err) {
  // Split lines no longer show whether the last one was finished, so the closing newline is
  // checked on the whole text. No output at all passes too, which is why callers also look for
  // specific words.
  EXPECT_TRUE(err.empty() || err.back() == '\n') << err;
  for (const auto& line : Lines(err)) EXPECT_EQ(line.rfind("warning: ", 0), 0u) << line;
}

// A fresh folder per test, removed afterwards.
class PrefsTest : public ::testing::Test {
 protected:
  PrefsTest() {
    // The folder name joins process id, suite and test name, so test processes running at the same
    // time do not share a folder.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("sc-prefs-") + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name();
    // Parameterized tests have slashes in their names, such as "Stores/PrefsRulesTest", and a
    // slash here would turn one folder into nested ones. It becomes "Stores_PrefsRulesTest".
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = fs::temp_directory_path() / name;
    // A process id can come round again, so a folder left by an aborted run may already have this
    // name; it is emptied before use.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Only the path is set. The file itself does not exist until a test or a store writes it.
    file_ = dir_ / "prefs.json";
  }
  ~PrefsTest() override {
    // The overload taking an error code does not throw on a file system error, which matters in a
    // destructor, where an escaping exception would end the whole test program.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The suffix goes after the full name, giving "prefs.json.bad"; replace_extension would give
  // "prefs.bad" instead.
  fs::path bad() const { return fs::path(file_.native() + ".bad"); }

  fs::path dir_;
  fs::path file_;
};

// ---- rules every store follows ----

using StoreFactory = std::function<std::unique_ptr<PrefsStore>(const fs::path& file)>;

// One store under test: the name becomes part of the test's name, and the factory takes the file
// path even for a store that keeps nothing on disk.
struct StoreKind {
  const char* name;
  StoreFactory make;
};

// Each test of this suite runs once per store kind, so a rule written here must hold for memory
// and file alike. Tests that look at the file belong in the JSON suites.
class PrefsRulesTest : public PrefsTest, public ::testing::WithParamInterface<StoreKind> {
 protected:
  std::unique_ptr<PrefsStore> Make() { return GetParam().make(file_); }
};

TEST_P(PrefsRulesTest, AbsentAndDeletedKeysReadDefaults) {
  auto store = Make();
  EXPECT_FALSE(store->HasKey("Sound"));
  // Without a default argument a missing key reads as zero; with one it reads as that argument.
  // Both forms are checked before the key is set and the second again after its deletion.
  EXPECT_EQ(store->GetInt("Sound"), 0);
  EXPECT_EQ(store->GetInt("Sound", 7), 7);
  EXPECT_EQ(store->GetFloat("Best"), 0.0f);
  EXPECT_EQ(store->GetFloat("Best", 2.5f), 2.5f);

  store->SetInt("Sound", 1);
  store->SetFloat("Best", 12.5f);
  EXPECT_TRUE(store->HasKey("Sound"));
  EXPECT_EQ(store->GetInt("Sound", 7), 1);
  EXPECT_EQ(store->GetFloat("Best", 2.5f), 12.5f);

  store->DeleteKey("Sound");
  store->DeleteKey("Best");
  store->DeleteKey("NeverSet");  // harmless
  EXPECT_FALSE(store->HasKey("Sound"));
  EXPECT_FALSE(store->HasKey("Best"));
  EXPECT_EQ(store->GetInt("Sound", 7), 7);
  EXPECT_EQ(store->GetFloat("Best", 2.5f), 2.5f);
}

// A deleted entry's storage is reused for the next new key: whatever key and type it
// takes, the store reads as if the entry were new.
TEST_P(PrefsRulesTest, EntriesSetAfterDeletionsReadAsNew) {
  auto store = Make();
  store->SetInt("MagnetPowerCount", 1);
  store->SetFloat("Best", 3.5f);
  store->DeleteKey("MagnetPowerCount");
  store->DeleteKey("Best");
  store->SetFloat("DestroyerPowerCount", 2.5f);  // longer than either gone key
  // A one-letter key after two longer gone ones: if a reused entry kept letters of its old key,
  // this lookup would miss.
  store->SetInt("A", 4);
  store->SetInt("Best", 9);  // a gone key again, as the other type
  EXPECT_FALSE(store->HasKey("MagnetPowerCount"));
  EXPECT_EQ(store->GetFloat("DestroyerPowerCount"), 2.5f);
  EXPECT_EQ(store->GetInt("A"), 4);
  EXPECT_EQ(store->GetInt("Best"), 9);
  // "Best" held the float 3.5 before its deletion and holds an int now. Reading 7 shows that the
  // old float did not come back with the reused entry.
  EXPECT_EQ(store->GetFloat("Best", 7.0f), 7.0f);
}

// Room kept for a key leaves it unset, whatever is set or deleted around it, until the
// key itself is set; a key already set keeps its value.
TEST_P(PrefsRulesTest, AKeyKeptRoomForStaysUnsetUntilSet) {
  auto store = Make();
  store->SetInt("Sound", 1);
  const std::uint64_t revision = store->revision();
  store->KeepRoomFor("currentValue");
  store->KeepRoomFor("currentValue");  // twice: one entry's room
  store->KeepRoomFor("Sound");
  // Keeping room is no change of a value, so watchers of the revision must not be woken by it.
  EXPECT_EQ(store->revision(), revision);
  EXPECT_FALSE(store->HasKey("currentValue"));
  EXPECT_EQ(store->GetFloat("currentValue", 1.0f), 1.0f);
  EXPECT_EQ(store->GetInt("Sound"), 1);
  store->SetInt("otherValue12", 3);  // a new key as long: not in the kept room
  store->DeleteKey("otherValue12");
  EXPECT_FALSE(store->HasKey("currentValue"));
  store->SetFloat("currentValue", 4.5f);
  EXPECT_EQ(store->GetFloat("currentValue"), 4.5f);
  EXPECT_FALSE(store->HasKey("otherValue12"));
  // From here on the key has a deleted entry of its own. Keeping room again and then setting the
  // other type must still give a plain readable value.
  store->DeleteKey("currentValue");
  store->KeepRoomFor("currentValue");  // its deleted entry is the room
  store->SetInt("currentValue", 2);
  EXPECT_EQ(store->GetInt("currentValue"), 2);
}

TEST_P(PrefsRulesTest, AKeyHoldsOneTypeAndTheOtherReadsDefault) {
  auto store = Make();
  store->SetInt("K", 5);
  EXPECT_EQ(store->GetFloat("K", 9.0f), 9.0f);
  EXPECT_EQ(store->GetInt("K", 9), 5);

  // Setting the other type replaces the value instead of adding a second one: HasKey stays true,
  // but the int 5 is gone and GetInt falls back to its default of 9.
  store->SetFloat("K", 2.5f);
  EXPECT_TRUE(store->HasKey("K"));
  EXPECT_EQ(store->GetInt("K", 9), 9);
  EXPECT_EQ(store->GetFloat("K", 9.0f), 2.5f);

  store->SetInt("K", -3);
  EXPECT_EQ(store->GetInt("K", 9), -3);
  EXPECT_EQ(store->GetFloat("K", 9.0f), 9.0f);

  // Keys differ by their exact text.
  EXPECT_FALSE(store->HasKey("k"));
  EXPECT_FALSE(store->HasKey("K "));
}

TEST_P(PrefsRulesTest, NonFiniteFloatsAreRefusedAndKeepTheOldValue) {
  auto store = Make();
  store->SetFloat("F", 1.25f);
  store->SetInt("I", 4);
  ::testing::internal::CaptureStderr();
  // NaN and both infinities are each tried on a float key, on an int key and on a new key. The
  // refusal must leave the first at 1.25, the second an int of 4, and the third unset.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    store->SetFloat("F", bad);
    store->SetFloat("I", bad);
    store->SetFloat("New", bad);
  }
  // Flushed while stderr is still captured, so that whatever saving might print falls under the
  // line check below as well.
  store->Flush();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("warning: "));
  EXPECT_THAT(err, HasSubstr("'F'"));
  ExpectOnlyWarningLines(err);
  EXPECT_EQ(store->GetFloat("F"), 1.25f);
  EXPECT_EQ(store->GetInt("I"), 4);
  EXPECT_FALSE(store->HasKey("New"));
}

// Readers that show stored values every frame keep them until the revision moves: it must
// move on every change and only then.
TEST_P(PrefsRulesTest, TheRevisionMovesOnEveryChangeAndOnlyThen) {
  auto store = Make();
  store->SetInt("I", 4);
  store->SetFloat("F", 1.5f);
  store->SetFloat("Z", 0.0f);            // so -0 below replaces a stored 0 rather than making a key
  ::testing::internal::CaptureStderr();  // the refused sets warn
  // The steps build on each other and must stay in this order: "the same int" is only the same
  // because the step before stored 5, and "a delete of nothing" needs the delete just before it.
  const struct {
    const char* what;
    std::function<void(PrefsStore&)> step;
    bool moves;
  } cases[] = {
      {"a new int", [](PrefsStore& s) { s.SetInt("New", 1); }, true},
      {"another int", [](PrefsStore& s) { s.SetInt("I", 5); }, true},
      {"the same int", [](PrefsStore& s) { s.SetInt("I", 5); }, false},
      {"an int turned float", [](PrefsStore& s) { s.SetFloat("I", 5.0f); }, true},
      {"the same float", [](PrefsStore& s) { s.SetFloat("F", 1.5f); }, false},
      {"-0 after 0", [](PrefsStore& s) { s.SetFloat("Z", -0.0f); }, true},
      {"the same -0", [](PrefsStore& s) { s.SetFloat("Z", -0.0f); }, false},
      {"a refused float", [](PrefsStore& s) { s.SetFloat("F", std::numeric_limits<float>::quiet_NaN()); }, false},
      {"a refused key", [](PrefsStore& s) { s.SetInt("\xff", 1); }, false},
      {"a delete", [](PrefsStore& s) { s.DeleteKey("New"); }, true},
      {"a delete of nothing", [](PrefsStore& s) { s.DeleteKey("New"); }, false},
      {"reads", [](PrefsStore& s) { (void)s.GetInt("I"), (void)s.HasKey("F"), s.EndFrame(); }, false},
  };
  // A watch reports a change on its first look, so a reader fills its cached value without a
  // special case. The second look must then be quiet, or the loop below would start from a pending
  // change.
  PrefsWatch watch;
  EXPECT_TRUE(watch.Changed(*store)) << "the first look";
  EXPECT_FALSE(watch.Changed(*store));
  for (const auto& c : cases) {
    const std::uint64_t before = store->revision();
    c.step(*store);
    // The raw number and the watch are checked apart: the first shows that the store counts
    // correctly, the second that the watch follows it and has consumed the previous step's change.
    EXPECT_EQ(store->revision() != before, c.moves) << c.what;
    EXPECT_EQ(watch.Changed(*store), c.moves) << c.what;
  }
  store->Flush();
  ::testing::internal::GetCapturedStderr();
  // A cached value belongs to one store, so the watch must also report a change when it is handed
  // a different store, even though nothing was set in that one.
  MemoryPrefsStore other;
  EXPECT_TRUE(watch.Changed(other)) << "another store";
}

TEST_P(PrefsRulesTest, KeysThatAreNotUtf8AreRefused) {
  auto store = Make();
  ::testing::internal::CaptureStderr();
  // Four ways to break UTF-8: a byte that occurs in no sequence, a lead byte with its continuation
  // missing, an overlong form of the slash, and an encoded surrogate. A check of lead bytes alone
  // would let some of these through.
  for (const char* key : {"\xff", "ab\xc3", "\xc0\xaf", "\xed\xa0\x80"}) {
    store->SetInt(key, 1);
    store->SetFloat(key, 1.0f);
    EXPECT_FALSE(store->HasKey(key)) << key;
  }
  // The literal is split before the "e" because a hex escape takes all hex digits that follow;
  // unsplit, \x9fe would be read as a single escape that is too large for a char.
  store->SetInt(
      "Gr\xc3\xbc\xc3\x9f"
      "e \xf0\x9f\x90\x8d",
      3);  // valid: umlaut, eszett, snake
  store->Flush();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("UTF-8"));
  EXPECT_THAT(err, HasSubstr("'\\xff'"));  // the raw byte is not copied into the log
  ExpectOnlyWarningLines(err);
  EXPECT_EQ(store->GetInt("Gr\xc3\xbc\xc3\x9f"
                          "e \xf0\x9f\x90\x8d"),
            3);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PrefsRulesTest,
    ::testing::Values(StoreKind{"Memory", [](const fs::path&) { return std::make_unique<MemoryPrefsStore>(); }},
                      StoreKind{"Json", [](const fs::path& f) { return std::make_unique<JsonPrefsStore>(f); }},
                      StoreKind{"JsonOnFrameThread",
                                [](const fs::path& f) {
                                  // The same JSON store, but with its writes done on the calling
                                  // thread, so both writing modes have to obey the same rules.
                                  return std::make_unique<JsonPrefsStore>(f, JsonPrefsStore::WriteOn::FrameThread);
                                }}),
    [](const ::testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

// ---- JSON file ----

using JsonPrefsTest = PrefsTest;

// "i0", "f3", ...: appended rather than "i" + string, on which GCC 12's -Wrestrict misfires.
std::string Key(char kind, std::size_t i) {
  std::string key(1, kind);
  key += std::to_string(i);
  return key;
}

TEST_F(JsonPrefsTest, ValuesSurviveANewStoreBitForBit) {
  // The two limits of int are the values most easily damaged by a detour through another number
  // type.
  const std::vector<int> ints = {
      0, 1, -1, 42, 1000000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  // Values where a text round trip tends to slip: both zeros, fractions with no exact binary form,
  // the neighbours of 2^24 where floats stop holding each whole number, the largest and smallest
  // normal values, and denormals.
  const std::vector<float> floats = {0.0f,
                                     -0.0f,
                                     0.1f,
                                     1.0f / 3.0f,
                                     -1.5f,
                                     16777216.0f,
                                     16777215.0f,
                                     16777218.0f,
                                     123456.789f,
                                     std::nextafter(1.0f, 2.0f),
                                     3.4e38f,
                                     FLT_MAX,
                                     -FLT_MAX,
                                     FLT_MIN,
                                     std::numeric_limits<float>::denorm_min(),
                                     -std::numeric_limits<float>::denorm_min(),
                                     1e-40f,
                                     std::nextafter(FLT_MIN, 0.0f),
                                     3.14159265f,
                                     1e-7f};
  {
    JsonPrefsStore store(file_);
    for (std::size_t i = 0; i < ints.size(); ++i) store.SetInt(Key('i', i), ints[i]);
    for (std::size_t i = 0; i < floats.size(); ++i) store.SetFloat(Key('f', i), floats[i]);
    // A key that changed type must end up in one section of the file only. Were it left in both,
    // the next load would drop it, as it does with the "Both" entry further down.
    store.SetFloat("switched", 1.0f);
    store.SetInt("switched", 8);  // now an int only
    store.SetInt("gone", 1);
    store.DeleteKey("gone");
    store.EndFrame();
  }
  JsonPrefsStore again(file_);
  // The default 99 is not among the stored values, so a key lost on the way shows up as a mismatch
  // instead of passing by chance.
  for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(again.GetInt(Key('i', i), 99), ints[i]);
  for (std::size_t i = 0; i < floats.size(); ++i) {
    EXPECT_EQ(Bits(again.GetFloat(Key('f', i), 99.0f)), Bits(floats[i])) << "value " << floats[i];
  }
  EXPECT_EQ(again.GetInt("switched"), 8);
  EXPECT_EQ(again.GetFloat("switched", 5.0f), 5.0f);
  EXPECT_FALSE(again.HasKey("gone"));
}

TEST_F(JsonPrefsTest, FileIsPrettyPrintedWithSortedKeys) {
  {
    JsonPrefsStore store(file_);
    store.SetInt("Sound", 1);
    store.SetFloat("BESTSCORE_NEW", 1234.5f);
    store.SetInt("Music", 0);
  }
  // The exact text is compared. "Sound" was set before "Music" yet stands after it, so the output
  // depends on the values and not on the order of the sets. 1234.5 is exact in binary, which keeps
  // its digits short.
  EXPECT_EQ(ReadFile(file_),
            "{\n"
            "  \"floats\": {\n"
            "    \"BESTSCORE_NEW\": 1234.5\n"
            "  },\n"
            "  \"ints\": {\n"
            "    \"Music\": 0,\n"
            "    \"Sound\": 1\n"
            "  }\n"
            "}\n");
}

TEST_F(JsonPrefsTest, UnsavedChangesAreWrittenOnDestructionAndNothingIsWrittenWithoutChanges) {
  // Neither "a" nor "b" exists yet, so the save has to create the folders, and their absence is an
  // easy sign that nothing was written.
  const fs::path nested = dir_ / "a" / "b" / "prefs.json";
  {
    JsonPrefsStore store(nested);
    EXPECT_EQ(store.path(), nested);
    store.EndFrame();
    store.Flush();
    EXPECT_FALSE(fs::exists(dir_ / "a"));  // nothing changed, nothing written
    store.SetInt("Level", 3);              // no EndFrame before the store goes away
  }
  // Opened after the first store's scope has ended, because it is the destructor that writes the
  // pending value here.
  JsonPrefsStore again(nested);
  EXPECT_EQ(again.GetInt("Level"), 3);
}

TEST_F(JsonPrefsTest, ManyFramesOfChangesEndWithTheLastValues) {
  {
    JsonPrefsStore store(file_);
    for (int frame = 0; frame < 2000; ++frame) {
      store.SetInt("Frame", frame);
      store.SetFloat("Time", static_cast<float>(frame) * 0.016f);
      if (frame % 3 == 0) store.SetInt("Every3", frame);
      store.EndFrame();
    }
    // Frames may end faster than the file is written, so the test flushes before it reads.
    // Intermediate frames need not reach the disk; only the final state is checked.
    store.Flush();
    const Json j = Json::parse(ReadFile(file_));
    EXPECT_EQ(j["ints"]["Frame"], 1999);
    // The last frame is 1999, which 3 does not divide, so this key was last set in frame 1998 and
    // must survive the later saves that did not touch it.
    EXPECT_EQ(j["ints"]["Every3"], 1998);
    // The expected value is computed in float just as the loop did it. It has no exact decimal
    // form, hence the comparison by bits.
    EXPECT_EQ(Bits(j["floats"]["Time"].get<float>()), Bits(1999.0f * 0.016f));
  }
  JsonPrefsStore again(file_);
  EXPECT_EQ(again.GetInt("Frame"), 1999);
}

// Without a writer thread (the browser build), the file holds a frame's values as soon as
// the frame ends, and a file that cannot be written is tried again on the next change.
TEST_F(JsonPrefsTest, OnTheFrameThreadEachFrameIsWrittenAtItsEnd) {
  JsonPrefsStore store(file_, JsonPrefsStore::WriteOn::FrameThread);
  store.SetInt("Best", 12);
  EXPECT_FALSE(fs::exists(file_));
  store.EndFrame();
  EXPECT_EQ(Json::parse(ReadFile(file_))["ints"]["Best"], 12);
  fs::remove(file_);
  fs::create_directory(file_);  // in the way: the write fails and the value stays in memory
  store.SetInt("Best", 13);
  store.EndFrame();
  EXPECT_EQ(store.GetInt("Best"), 13);
  fs::remove(file_);
  store.SetInt("Skin", 2);
  store.EndFrame();
  const Json j = Json::parse(ReadFile(file_));
  // "Best" was not set again after the failed write, only "Skin" was. Finding 13 here shows that a
  // retry writes the whole state and not just the newest change.
  EXPECT_EQ(j["ints"]["Best"], 13);
  EXPECT_EQ(j["ints"]["Skin"], 2);
}

// A file that cannot be used as a whole, as opposed to one with single bad entries. The content is
// a std::string because some cases contain NUL bytes.
struct CorruptCase {
  const char* name;
  std::string content;
  const char* problem;  // part of the warning
};

class CorruptPrefsTest : public PrefsTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptPrefsTest, StartsEmptyKeepsTheFileAsideAndWarnsOnce) {
  const CorruptCase& c = GetParam();
  WriteFile(file_, c.content);
  // An earlier bad file is already in place, so that moving the new one aside has to overwrite it
  // rather than fail or choose another name.
  WriteFile(bad(), "older bad file");
  ::testing::internal::CaptureStderr();
  {
    JsonPrefsStore store(file_);
    // The capture ends right after construction, so the single expected warning must come from
    // loading, not from a later save.
    const std::string err = ::testing::internal::GetCapturedStderr();
    const auto lines = Lines(err);
    // An ASSERT, since the lines below index the first element and must not run on an empty list.
    ASSERT_EQ(lines.size(), 1u) << err;
    EXPECT_EQ(lines[0].rfind("warning: ", 0), 0u) << err;
    EXPECT_THAT(lines[0], HasSubstr(file_.string()));
    EXPECT_THAT(lines[0], HasSubstr(c.problem));
    EXPECT_THAT(lines[0], HasSubstr(bad().string()));

    EXPECT_FALSE(store.HasKey("A"));
    EXPECT_EQ(store.GetInt("A", 5), 5);
    // The file was moved, not copied: nothing stands at the normal path until the set below is
    // written when the store goes out of scope.
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(ReadFile(bad()), c.content);  // the old .bad was replaced

    store.SetInt("A", 2);
  }
  JsonPrefsStore again(file_);  // the game starts over with a good file
  EXPECT_EQ(again.GetInt("A"), 2);
  EXPECT_EQ(ReadFile(bad()), c.content);
}

// Strings with embedded NULs are built with an explicit length, as a plain literal conversion
// would stop at the first NUL; the 24 counts 18 bytes of JSON, 2 NULs and 4 letters. The last case
// is valid JSON apart from its size, just over 1 MiB because of trailing spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptPrefsTest,
    ::testing::Values(CorruptCase{"Empty", "", "not valid JSON"},
                      CorruptCase{"Truncated", "{\"ints\": {\"A\": 1, \"B\"", "not valid JSON"},
                      CorruptCase{"NotJson", "Sound=1\n", "not valid JSON"},
                      CorruptCase{"TrailingGarbage", "{\"ints\": {\"A\": 1}} x", "not valid JSON"},
                      CorruptCase{"BinaryJunk", std::string("\x00\xff\x01{", 4), "not valid JSON"},
                      CorruptCase{"NulThenJunk", std::string("{\"ints\": {\"A\": 1}}\0\0junk", 24), "NUL"},
                      CorruptCase{"DeeplyNested", std::string(20000, '['), "not valid JSON"},
                      CorruptCase{"ArrayAtTop", "[{\"ints\": {\"A\": 1}}]", "not a JSON object"},
                      CorruptCase{"NumberAtTop", "42", "not a JSON object"},
                      CorruptCase{"IntsIsAString", "{\"ints\": \"A\", \"floats\": {}}", "\"ints\""},
                      CorruptCase{"FloatsIsAnArray", "{\"ints\": {\"A\": 1}, \"floats\": [1.5]}", "\"floats\""},
                      CorruptCase{"TooLarge", "{\"ints\": {\"A\": 1}}" + std::string(1024 * 1024, ' '), "too large"}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

TEST_F(JsonPrefsTest, BadEntriesAreDroppedAndGoodOnesKept) {
  // This is a raw string, so \n in "bad\nkey" reaches the JSON reader as an escape and the key
  // really contains a newline. "TooBig" and "TooSmall" lie one step outside the int range, and
  // "Huge" is 2^64-1, which a careless cast would turn into -1.
  const std::string content = R"({
  "ints": {
    "Good": 5, "Min": -2147483648, "Max": 2147483647, "Integral": 3.0,
    "TooBig": 2147483648, "TooSmall": -2147483649, "Huge": 18446744073709551615,
    "Fraction": 1.5, "Text": "7", "Flag": true, "Nothing": null, "List": [1],
    "Both": 1, "bad\nkey": "x"
  },
  "floats": {
    "GoodF": 1.25, "WholeF": 3, "TextF": "1.0", "OutOfRange": 1e39, "Both": 2.5, "Obj": {}
  },
  "version": 2
})";
  WriteFile(file_, content);
  ::testing::internal::CaptureStderr();
  JsonPrefsStore store(file_);
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(store.GetInt("Good"), 5);
  EXPECT_EQ(store.GetInt("Min"), std::numeric_limits<int>::min());
  EXPECT_EQ(store.GetInt("Max"), std::numeric_limits<int>::max());
  // 3.0 is written as a fraction but is a whole number, so it is taken as 3, while 1.5 is dropped.
  // The other way round, a plain 3 among the floats is accepted as 3.0.
  EXPECT_EQ(store.GetInt("Integral"), 3);
  EXPECT_EQ(store.GetFloat("GoodF"), 1.25f);
  EXPECT_EQ(store.GetFloat("WholeF"), 3.0f);
  // "Both" stands in both sections, and as a key holds one type, neither value wins. "OutOfRange"
  // is 1e39, which fits a double but not a float, whose limit is about 3.4e38.
  for (const char* dropped : {"TooBig", "TooSmall", "Huge", "Fraction", "Text", "Flag", "Nothing", "List", "Both",
                              "bad\nkey", "TextF", "OutOfRange", "Obj", "version"}) {
    EXPECT_FALSE(store.HasKey(dropped)) << dropped;
  }
  // The newline in the bad key must appear as \x0a in the warning; copied raw, it would split the
  // message and break the rule of one whole warning per line.
  for (const char* named : {"'TooBig'", "'TooSmall'", "'Huge'", "'Fraction'", "'Text'", "'Flag'", "'Nothing'", "'List'",
                            "'Both'", "'bad\\x0akey'", "'TextF'", "'OutOfRange'", "'Obj'", "'version'"}) {
    EXPECT_THAT(err, HasSubstr(named));
  }
  ExpectOnlyWarningLines(err);
  for (const auto& line : Lines(err)) EXPECT_THAT(line, HasSubstr(file_.string()));
  EXPECT_FALSE(fs::exists(bad()));
  EXPECT_EQ(ReadFile(file_), content);  // left for the player to fix until the next change
}

TEST_F(JsonPrefsTest, HandEditedFilesLoad) {
  WriteFile(file_, R"({"floats": {"Volume": 0.1, "Near": 3.4028235e38}})");  // no "ints" at all
  JsonPrefsStore store(file_);
  EXPECT_EQ(store.GetFloat("Volume"), 0.1f);
  // Read as a double, 3.4028235e38 is slightly above FLT_MAX but rounds to it as a float. A range
  // check made on the double without rounding would reject this value.
  EXPECT_EQ(store.GetFloat("Near"), FLT_MAX);
}

TEST_F(JsonPrefsTest, WritesReplaceTheFileAtomically) {
  WriteFile(file_, R"({"ints": {"Old": 1}, "floats": {"Keep": 0.5}})");
  // A temp file of another process that is still running (this test's parent): the
  // write uses its own and leaves that one alone.
  const std::string other = "prefs.json.tmp-" + std::to_string(::getppid());
  WriteFile(dir_ / other, "{\"ints\": {\"Old\"");
  {
    JsonPrefsStore store(file_);
    EXPECT_EQ(store.GetInt("Old"), 1);
    EXPECT_EQ(store.GetFloat("Keep"), 0.5f);
    store.SetInt("New", 2);
    store.EndFrame();
    store.Flush();

    // After a save the folder holds the file and the other process's temp file only, so the
    // store's own temp file must have been renamed away.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("prefs.json", other));

    const Json j = Json::parse(ReadFile(file_));
    EXPECT_EQ(j["ints"]["Old"], 1);
    EXPECT_EQ(j["ints"]["New"], 2);
    EXPECT_EQ(j["floats"]["Keep"], 0.5);
  }
  JsonPrefsStore again(file_);
  EXPECT_EQ(again.GetInt("New"), 2);
}

// Numbers beyond the double range make the JSON reader refuse the whole document; here each
// one drops only its own entry, and the player's best score survives.
TEST_F(JsonPrefsTest, NumbersBeyondDoubleRangeDropOnlyTheirEntry) {
  // 400 nines are a whole number far beyond the double limit of about 1.8e308, so the overflow is
  // tested without an exponent as well.
  const std::string digits(400, '9');
  const std::string content = R"({
  "ints": {"BigE": 1e400, "BigDigits": )" +
                              digits + R"(, "NegDigits": -)" + digits + R"(, "Keep": 5,
           "1e400": 7, "Text": "1e400"},
  "floats": {"BigF": -1E+400, "BESTSCORE_NEW": 12.5, "Tiny": 1e-400}
})";
  WriteFile(file_, content);
  ::testing::internal::CaptureStderr();
  JsonPrefsStore store(file_);
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(store.GetInt("Keep"), 5);
  EXPECT_EQ(store.GetInt("1e400"), 7);  // a key is text, never a number
  EXPECT_EQ(store.GetFloat("BESTSCORE_NEW"), 12.5f);
  // The default of 1 separates the two outcomes: zero means the entry was kept and rounded down,
  // while 1 would mean it had been dropped.
  EXPECT_EQ(store.GetFloat("Tiny", 1.0f), 0.0f);  // below the range is just zero
  for (const char* dropped : {"BigE", "BigDigits", "NegDigits", "BigF", "Text"}) {
    EXPECT_FALSE(store.HasKey(dropped)) << dropped;
    EXPECT_THAT(err, HasSubstr(std::string("'") + dropped + "'"));
  }
  // The messages must name the range as the reason. "BigE" was too large for a double, but the
  // player is told about the 32-bit integer range that applies to its section.
  EXPECT_THAT(err, HasSubstr("'BigF', which is in \"floats\" and is out of the float range"));
  EXPECT_THAT(err, HasSubstr("'BigE', which is in \"ints\" and is out of the 32-bit integer range"));
  ExpectOnlyWarningLines(err);
  EXPECT_FALSE(fs::exists(bad()));
  EXPECT_EQ(ReadFile(file_), content);
}

// Temp files that a killed run left are removed at start-up: only this store's own
// pattern, only plain files, only when their process is gone.
TEST_F(JsonPrefsTest, StaleTempFilesOfGoneProcessesAreRemoved) {
  // Produces the id of a process that has surely ended. The child leaves through _exit so that it
  // runs none of the test program's exit handlers, and waitpid is needed because an unreaped child
  // still occupies its id.
  const auto gonePid = [] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return std::to_string(child);
  };
  const std::string gone = gonePid(), gone2 = gonePid(), gone3 = gonePid();
  const std::string alive = std::to_string(::getppid());
  WriteFile(file_, R"({"ints": {"A": 1}})");
  const fs::path removed = dir_ / ("prefs.json.tmp-" + gone);
  // Near misses of the one removable name: a live process, another file's prefix, letters after
  // the id, no id at all, the .bad file, and extra text in front. Each differs in one respect, so
  // a loosened match shows which part was lost.
  const std::vector<fs::path> kept = {
      dir_ / ("prefs.json.tmp-" + alive),  // its process still runs
      dir_ / ("other.json.tmp-" + gone),   // another store's
      dir_ / ("prefs.json.tmp-" + gone + "x"), dir_ / "prefs.json.tmp-", dir_ / "prefs.json.bad",
      dir_ / ("xprefs.json.tmp-" + gone),
  };
  WriteFile(removed, "{\"ints\"");
  for (const auto& p : kept) WriteFile(p, "keep");
  // The folder and the link carry fully matching names with ids of ended processes, so nothing but
  // their file type can save them from removal.
  fs::create_directory(dir_ / ("prefs.json.tmp-" + gone2));                         // a folder
  fs::create_symlink(dir_ / "prefs.json.bad", dir_ / ("prefs.json.tmp-" + gone3));  // a link

  JsonPrefsStore store(file_);
  EXPECT_EQ(store.GetInt("A"), 1);
  EXPECT_FALSE(fs::exists(removed));
  for (const auto& p : kept) EXPECT_EQ(ReadFile(p), "keep") << p;
  EXPECT_TRUE(fs::is_directory(dir_ / ("prefs.json.tmp-" + gone2)));
  EXPECT_TRUE(fs::is_symlink(dir_ / ("prefs.json.tmp-" + gone3)));
}

// A link is followed: the target is replaced in its own folder and the link stays a link.
TEST_F(JsonPrefsTest, ALinkedFileIsWrittenThroughTheLink) {
  fs::create_directories(dir_ / "real");
  const fs::path target = dir_ / "real" / "saved.json";
  WriteFile(target, R"({"ints": {"Old": 1}})");
  fs::create_symlink(fs::path("real") / "saved.json", file_);  // relative, as people make them
  {
    JsonPrefsStore store(file_);
    EXPECT_EQ(store.GetInt("Old"), 1);
    store.SetInt("New", 2);
    store.Flush();
  }
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(Json::parse(ReadFile(target))["ints"]["New"], 2);
  // Both folders are searched, since the temp file could have been left beside the link as well as
  // beside its target.
  for (const auto& folder : {dir_, dir_ / "real"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
  }
}

// Something already at this process's temp name is replaced, never written through.
TEST_F(JsonPrefsTest, ALeftoverAtTheTempNameIsNotWrittenThrough) {
  const fs::path victim = dir_ / "victim.txt";
  WriteFile(victim, "untouched");
  // The link sits at the very name this process will use for its temp file. Opening that name for
  // writing without removing it first would follow the link and overwrite the victim.
  fs::create_symlink(victim, dir_ / ("prefs.json.tmp-" + std::to_string(::getpid())));
  {
    JsonPrefsStore store(file_);
    store.SetInt("A", 1);
    store.Flush();
  }
  EXPECT_EQ(ReadFile(victim), "untouched");
  EXPECT_EQ(Json::parse(ReadFile(file_))["ints"]["A"], 1);
  // symlink_status looks at the name itself and does not follow it, so even a dangling link left
  // behind would count as present.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / ("prefs.json.tmp-" + std::to_string(::getpid())))));
}

// A FIFO or a socket where the file should be is never replaced by a save.
TEST_F(JsonPrefsTest, NeverReplacesWhatIsNotARegularFile) {
  // Each case puts something at the path and can tell afterwards whether it is still there. The
  // lambdas in "make" return void, as the ASSERT macros inside them require.
  const struct {
    const char* kind;
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> still;
  } cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       [](const fs::path& p) { return fs::is_fifo(p); }},
      {"FIFO",
       [](const fs::path& p) {  // through a link
         ASSERT_EQ(::mkfifo((p.native() + ".fifo").c_str(), 0644), 0);
         fs::create_symlink(p.filename().native() + ".fifo", p);
       },
       [](const fs::path& p) { return fs::is_symlink(p) && fs::is_fifo(p); }},
      {"socket",
       [](const fs::path& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         // A socket path must fit the small fixed array in sockaddr_un. The strict comparison
         // leaves room for the closing zero, which the zeroed struct already provides.
         ASSERT_LT(p.native().size(), sizeof(addr.sun_path));
         std::copy(p.native().begin(), p.native().end(), addr.sun_path);
         const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
         ::close(fd);  // the socket file stays after the socket is closed
         ASSERT_EQ(bound, 0) << std::strerror(errno);
       },
       [](const fs::path& p) { return fs::is_socket(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // A short folder name is used instead of the fixture's, whose long suite and test names could
    // push the socket path over that limit.
    const fs::path at = fs::temp_directory_path() / ("sc-nr-" + std::to_string(::getpid()));
    fs::remove_all(at);
    fs::create_directories(at);
    const fs::path file = at / "p.json";
    c.make(file);
    ::testing::internal::CaptureStderr();
    {
      // A blocking open of a FIFO for reading waits for a writer, and none will come here, so a
      // store that loaded it that way would hang this test.
      JsonPrefsStore store(file);
      store.SetInt("A", 1);
      store.Flush();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(c.still(file));
    EXPECT_THAT(err, HasSubstr(std::string("is a ") + c.kind + ", not a regular file"));
    ExpectOnlyWarningLines(err);
    fs::remove_all(at);
  }
}

// A save writes a new file and renames it over the old one; rewriting the old file in
// place would leave a half-written file after a kill. A hard link made before the save
// still names the old file, so it keeps the old content.
TEST_F(JsonPrefsTest, ASaveReplacesTheFileInsteadOfRewritingIt) {
  WriteFile(file_, R"({"ints": {"Old": 1}})");
  const fs::path link = dir_ / "link.json";
  fs::create_hard_link(file_, link);
  const std::string before = ReadFile(link);
  {
    JsonPrefsStore store(file_);
    store.SetInt("New", 2);
    store.EndFrame();
    store.Flush();
  }
  EXPECT_EQ(ReadFile(link), before);
  // The saved path now names a new file with a single link. A rewrite in place would leave the
  // count at 2 and change what the other link shows.
  EXPECT_EQ(fs::hard_link_count(file_), 1u);
  EXPECT_EQ(Json::parse(ReadFile(file_))["ints"]["New"], 2);
}

// Describes one way to make saving impossible, the piece of system error text the warning must
// contain, and how to undo it. The functions get the test's folder, since it is not known when the
// table is built.
struct WriteFailureCase {
  const char* name;
  // Makes the store's file unwritable; returns the path to store at.
  std::function<fs::path(const fs::path& dir)> setUp;
  const char* osError;
  // Makes it writable again.
  std::function<void(const fs::path& dir)> repair;
};

// Runs the same failure, warning and retry sequence for each obstacle, whatever the operating
// system calls the error.
class PrefsWriteFailureTest : public PrefsTest, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(PrefsWriteFailureTest, WarnsKeepsTheValuesAndRetriesOnTheNextChange) {
  const WriteFailureCase& c = GetParam();
  // The obstacle is set up before the store exists, so loading meets it too and may add a warning
  // of its own. The checks below therefore look at the last line for the save failure.
  const fs::path file = c.setUp(dir_);
  ::testing::internal::CaptureStderr();
  JsonPrefsStore store(file);
  store.SetInt("Coins", 10);
  store.SetFloat("Best", 99.5f);
  store.EndFrame();
  store.Flush();
  store.SetInt("Coins", 11);  // fails the same way again: not repeated in the log
  store.Flush();
  const std::string err = ::testing::internal::GetCapturedStderr();

  const auto lines = Lines(err);
  ExpectOnlyWarningLines(err);
  // Stops the test here if nothing was printed, because back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.back(), HasSubstr(file.string()));
  EXPECT_THAT(lines.back(), HasSubstr(c.osError));
  // Only lines containing "save" are counted. Two saves failed for the same reason, yet one such
  // line is expected, so that a lasting problem does not flood the log.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("save") != l.npos; }),
            1);
  EXPECT_EQ(store.GetInt("Coins"), 11);
  EXPECT_EQ(store.GetFloat("Best"), 99.5f);

  c.repair(dir_);
  // A fresh change is made after the repair to bring about the retry. The file must then hold 11
  // coins and the best score too, values whose own saves had failed.
  store.SetInt("Lives", 3);
  store.Flush();
  const Json j = Json::parse(ReadFile(file));
  EXPECT_EQ(j["ints"]["Coins"], 11);
  EXPECT_EQ(j["ints"]["Lives"], 3);
  EXPECT_EQ(j["floats"]["Best"], 99.5);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PrefsWriteFailureTest,
    ::testing::Values(
        // Tests run as root, which ignores permissions: a regular file in place of the folder
        // stops root too.
        WriteFailureCase{"ParentIsAFile",
                         [](const fs::path& dir) {
                           WriteFile(dir / "blocker", "x");
                           return dir / "blocker" / "prefs.json";
                         },
                         "Not a directory", [](const fs::path& dir) { fs::remove(dir / "blocker"); }},
        WriteFailureCase{"TargetIsAFolder",
                         [](const fs::path& dir) {
                           // A regular file cannot be renamed over a folder, so the final step of
                           // a save fails here even for root.
                           fs::create_directories(dir / "prefs.json" / "inside");
                           return dir / "prefs.json";
                         },
                         "directory", [](const fs::path& dir) { fs::remove_all(dir / "prefs.json"); }}),
    [](const ::testing::TestParamInfo<WriteFailureCase>& info) { return std::string(info.param.name); });

// ---- default location ----

// Sets or clears an environment variable for one test and restores it afterwards.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    // The old value is copied at once, since the pointer from getenv may become invalid with the
    // setenv or unsetenv that follows. An unset variable leaves old_ without a value, which is not
    // the same as an empty one.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvOverride() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly while another override is in force.
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  // Only the pointer is kept and the destructor uses it again, so the name must outlive the
  // object; the string literals passed below do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PrefsDefaultPath, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  // An empty or relative XDG_DATA_HOME counts as unset, as "relative/dir" shows by falling through
  // to the home folder. If HOME is missing or empty as well, the result is the bare file name,
  // relative to the working directory.
  const Case cases[] = {
      {"/data/xdg", "/home/pat", "/data/xdg/snake-climb/prefs.json"},
      {nullptr, "/home/pat", "/home/pat/.local/share/snake-climb/prefs.json"},
      {"", "/home/pat", "/home/pat/.local/share/snake-climb/prefs.json"},
      {"relative/dir", "/home/pat", "/home/pat/.local/share/snake-climb/prefs.json"},
      {"/data/xdg", nullptr, "/data/xdg/snake-climb/prefs.json"},
      {nullptr, nullptr, "prefs.json"},
      {"", "", "prefs.json"},
  };
  for (const Case& c : cases) {
    // Both overrides live for one pass of the loop, so each case starts from the real environment
    // and not from what the case before it set.
    const EnvOverride xdg("XDG_DATA_HOME", c.xdg);
    const EnvOverride home("HOME", c.home);
    // Null pointers are replaced by "(unset)" in the message, because a null char pointer must not
    // be streamed, and an empty value stays distinguishable from a missing one.
    EXPECT_EQ(JsonPrefsStore::DefaultPath(), c.expected)
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace sc
