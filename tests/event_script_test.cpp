/*
 * Tests the parser of input scripts, the loader that reads one from disk, and the player that
 * hands its events out frame by frame. Script text becomes a vector of InputEvent in file order,
 * or an EventScriptError whose one-line message starts with the file name and, for a bad line, its
 * number. The file tests write scripts into a folder of their own and expect the same events and
 * messages through LoadEventScript. The player tests build events by hand with Ev; the player is
 * asked for rising frame numbers and gives up whatever it has passed.
 */
#include "platform/io/event_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace sc {
namespace {

using Kind = InputEvent::Kind;

// Kinds without a position or key leave the defaults, and ExpectEvents compares those too: a
// release that carried stray coordinates would fail.
InputEvent Ev(long long frame, Kind kind, float x = 0, float y = 0, std::string key = {}) {
  return InputEvent{frame, kind, x, y, std::move(key)};
}

// The size is asserted first, so the loop cannot read past the shorter vector. Coordinates are
// compared exactly, not within a tolerance, so the parser must give the same float as the literal
// in the test.
void ExpectEvents(const std::vector<InputEvent>& got, const std::vector<InputEvent>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(got[i].frame, want[i].frame);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].x, want[i].x);
    EXPECT_EQ(got[i].y, want[i].y);
    EXPECT_EQ(got[i].key, want[i].key);
  }
}

TEST(EventScript, ParsesTheDocumentedExample) {
  const std::string text =
      "# comment lines and blank lines are ignored; trailing comments too\n"
      "\n"
      "frame 30 press 270 800     # primary pointer goes down\n"
      "frame 31 hold 300 800      # moved\n"
      "frame 40 release           # up\n"
      "frame 50 key back          # back key\n"
      "frame 60 key f3\n";
  ExpectEvents(ParseEventScript(text, "events.txt"),
               {Ev(30, Kind::Press, 270, 800), Ev(31, Kind::Hold, 300, 800), Ev(40, Kind::Release),
                Ev(50, Kind::Key, 0, 0, "back"), Ev(60, Kind::Key, 0, 0, "f3")});
}

// The name only labels failures; the text is parsed whole and must give exactly the wanted events.
struct GoodScript {
  const char* name;
  std::string text;
  std::vector<InputEvent> want;
};

TEST(EventScript, AcceptsGoodScripts) {
  // Several rows sit right on a limit. Frame 1099511627775 is 2^40 - 1, the last one allowed, and
  // "frame 1 key x" has 13 characters, so padding it with kMaxEventScriptLine - 13 spaces fills a
  // line exactly. The byte order mark is a literal of its own because the f of "frame" is a hex
  // digit and would otherwise be read as part of the last escape.
  const std::vector<GoodScript> cases = {
      {"empty", "", {}},
      {"only comments and blanks", "# a\n   \n\t# b\n\n", {}},
      {"crlf, tabs, no final newline",
       "frame\t0\tpress 1 2\r\nframe 0 release\r\nframe 3 key a",
       {Ev(0, Kind::Press, 1, 2), Ev(0, Kind::Release), Ev(3, Kind::Key, 0, 0, "a")}},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "frame 1 key space\n",
       {Ev(1, Kind::Key, 0, 0, "space")}},
      {"decimals and negatives",
       "frame 5 press 12.5 -3.25\nframe 5 hold 1e2 0\nframe 6 release\n",
       {Ev(5, Kind::Press, 12.5f, -3.25f), Ev(5, Kind::Hold, 100, 0), Ev(6, Kind::Release)}},
      {"same frame kept in file order",
       "frame 2 key b\nframe 2 key a\nframe 2 key c\n",
       {Ev(2, Kind::Key, 0, 0, "b"), Ev(2, Kind::Key, 0, 0, "a"), Ev(2, Kind::Key, 0, 0, "c")}},
      {"comment glued to a token",
       "frame 3 press 1 1\nframe 4 release#x\n",
       {Ev(3, Kind::Press, 1, 1), Ev(4, Kind::Release)}},
      {"key names in any case",
       "frame 0 key F12\nframe 0 key Return\nframe 0 key 7\nframe 0 key ESCAPE\n",
       {Ev(0, Kind::Key, 0, 0, "f12"), Ev(0, Kind::Key, 0, 0, "return"), Ev(0, Kind::Key, 0, 0, "7"),
        Ev(0, Kind::Key, 0, 0, "escape")}},
      {"arrow keys",
       "frame 9 key left\nframe 9 key right\nframe 9 key up\nframe 9 key down\n",
       {Ev(9, Kind::Key, 0, 0, "left"), Ev(9, Kind::Key, 0, 0, "right"), Ev(9, Kind::Key, 0, 0, "up"),
        Ev(9, Kind::Key, 0, 0, "down")}},
      {"pointer left down at the end", "frame 1 press 0 0\n", {Ev(1, Kind::Press, 0, 0)}},
      {"the last frame a script may name", "frame 1099511627775 key z\n", {Ev(kMaxScriptFrame, Kind::Key, 0, 0, "z")}},
      {"time steps from none to a second", "frame 0 dt 0\nframe 1 dt 1\n", {Ev(0, Kind::Dt, 0), Ev(1, Kind::Dt, 1)}},
      {"held keys, a time step, a size, a window run",
       "frame 0 window\nframe 0 dt 0.016667\nframe 0 size 600 1000\nframe 1 keydown LEFT\nframe 1 keydown a\n"
       "frame 4 keyup left\nframe 4 keydown left\nframe 5 key tab\n",
       {Ev(0, Kind::Window), Ev(0, Kind::Dt, 0.016667f), Ev(0, Kind::Size, 600, 1000),
        Ev(1, Kind::KeyDown, 0, 0, "left"), Ev(1, Kind::KeyDown, 0, 0, "a"), Ev(4, Kind::KeyUp, 0, 0, "left"),
        Ev(4, Kind::KeyDown, 0, 0, "left"), Ev(5, Kind::Key, 0, 0, "tab")}},
      {"line of exactly the limit",
       "frame 1 key x" + std::string(kMaxEventScriptLine - 13, ' ') + "\n",
       {Ev(1, Kind::Key, 0, 0, "x")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectEvents(ParseEventScript(c.text, "s.txt"), c.want);
  }
}

// A wanted text may be just the start of the message, so that rows which differ only in their
// input need not repeat the full wording.
struct BadScript {
  std::string text;
  std::string want;  // the whole message must start with this
};

TEST(EventScript, RejectsBadLinesNamingFileAndLine) {
  // Fifteen characters plus kMaxEventScriptLine of comment. The part before the # is a good line,
  // so this shows that the limit counts the raw line, comment included.
  const std::string tooLong = "frame 1 key x #" + std::string(kMaxEventScriptLine, 'c');
  // Two kinds of frame number are too large. 9223372036854775808 is 2^63, does not fit a signed
  // 64-bit integer and is refused as a number; 9223372036854775807 can be read but lies above 2^40
  // - 1 and gets the "at most" message. 1e39 is refused because a float ends near 3.4e38. The row
  // with a zero byte passes its length, 16, since a plain literal would end at that byte. Pointer
  // and key rules depend on earlier lines, so those rows need more than one.
  const std::vector<BadScript> cases = {
      {"frame 1 prss 3 4\n",
       "events.txt:1: unknown action 'prss' (expected press, hold, release, key, keydown, keyup, dt, size or window)"},
      {"# c\n\nframe 30 key a\nframe 30 key b\nframe 20 key c\n", "events.txt:5: frame 20 comes before frame 30"},
      {"# c\nframe 1 press 5\n", "events.txt:2: press needs x and y"},
      {"frame 1 press\n", "events.txt:1: press needs x and y"},
      {"frame 1 press 1 1\nframe 2 hold 4\n", "events.txt:2: hold needs x and y"},
      {"\n\n\n\n\n\nframe 7 key fx\n", "events.txt:7: unknown key 'fx'"},
      {"frame 1 key f0\n", "events.txt:1: unknown key 'f0'"},
      {"frame 1 key f13\n", "events.txt:1: unknown key 'f13'"},
      {"frame 1 key f01\n", "events.txt:1: unknown key 'f01'"},
      {"frame 1 key ab\n", "events.txt:1: unknown key 'ab'"},
      {"frame 1 key\n", "events.txt:1: key needs a key name"},
      {"frame 1 key a b\n", "events.txt:1: key takes one key name, got extra 'b'"},
      {"frame 1 press 1 2\nframe 2 release now\n", "events.txt:2: release takes nothing, got extra 'now'"},
      {"frame 1 press 1 2 3\n", "events.txt:1: press takes only x and y, got extra '3'"},
      {"frame 1 press abc 2\n", "events.txt:1: press: x must be a finite number, got 'abc'"},
      {"frame 1 press 1 2px\n", "events.txt:1: press: y must be a finite number, got '2px'"},
      {"frame 1 press nan 2\n", "events.txt:1: press: x must be"},
      {"frame 1 press 1 inf\n", "events.txt:1: press: y must be"},
      {"frame 1 press 1e39 0\n", "events.txt:1: press: x must be"},  // beyond float
      {"frame 1 press +1 0\n", "events.txt:1: press: x must be"},
      {"frame -1 key a\n", "events.txt:1: frame number must be a whole number >= 0, got '-1'"},
      {"frame 1.5 key a\n", "events.txt:1: frame number must be"},
      {"frame 9223372036854775808 key a\n", "events.txt:1: frame number must be"},
      // Frames a run reaches: the one after the last must still be countable.
      {"frame 1 key a\nframe 1099511627776 key a\n",
       "events.txt:2: frame number must be at most 1099511627775 (2^40 - 1), got '1099511627776'"},
      {"frame 9223372036854775807 dt 0.01\n", "events.txt:1: frame number must be at most 1099511627775"},
      {"frame\n", "events.txt:1: frame needs a frame number"},
      {"frame 3\n", "events.txt:1: frame 3 needs an action"},
      {"frames 3 key a\n", "events.txt:1: expected 'frame N ACTION ...', got 'frames'"},
      {"30 press 1 1\n", "events.txt:1: expected 'frame N ACTION ...'"},
      {"frame 1 PRESS 1 1\n", "events.txt:1: unknown action 'PRESS'"},
      {"frame 1 hold 1 1\n", "events.txt:1: hold while the pointer is up"},
      {"frame 1 release\n", "events.txt:1: release while the pointer is up"},
      {"frame 1 press 1 1\nframe 2 release\nframe 3 release\n", "events.txt:3: release while the pointer is up"},
      {"frame 1 press 1 1\nframe 2 press 1 1\n",
       "events.txt:2: press while the pointer is already down (pressed on line 1)"},
      {"frame 1 key a\n" + tooLong + "\n", "events.txt:2: line is longer than 4096 characters"},
      {"frame 1 key \x01\x02\n", "events.txt:1: unknown key '\\x01\\x02'"},
      {std::string("frame 1 key a\0b\n", 16), "events.txt:1: unknown key 'a\\x00b'"},
      // Held keys, time steps and sizes.
      {"frame 1 keydown left\nframe 2 keydown left\n", "events.txt:2: keydown left while it is held"},
      {"frame 1 keyup left\n", "events.txt:1: keyup left while it is not held"},
      {"frame 1 keydown left\nframe 2 keyup left\nframe 3 keyup left\n",
       "events.txt:3: keyup left while it is not held"},
      {"frame 1 keydown back\n", "events.txt:1: the back key is pressed, never held"},
      {"frame 1 keydown\n", "events.txt:1: keydown needs a key name"},
      {"frame 1 keyup zz\n", "events.txt:1: unknown key 'zz'"},
      {"frame 1 dt\n", "events.txt:1: dt needs a time step in seconds"},
      {"frame 1 dt 1.5\n", "events.txt:1: dt must be a number from 0 to 1, got '1.5'"},
      {"frame 1 dt -0.1\n", "events.txt:1: dt must be"},
      {"frame 1 dt nan\n", "events.txt:1: dt must be"},
      {"frame 1 dt 0.1 0.2\n", "events.txt:1: dt takes one time step, got extra '0.2'"},
      {"frame 1 size 540\n", "events.txt:1: size needs a width and a height"},
      {"frame 1 size 0 960\n", "events.txt:1: size: a whole number from 1 to 16384 expected, got '0'"},
      {"frame 1 size 540 16385\n", "events.txt:1: size: a whole number from 1 to 16384 expected, got '16385'"},
      {"frame 1 size 54.5 960\n", "events.txt:1: size: a whole number"},
      {"frame 1 size 1 2 3\n", "events.txt:1: size takes only a width and a height, got extra '3'"},
      {"frame 1 window now\n", "events.txt:1: window takes nothing, got extra 'now'"},
  };
  for (const auto& c : cases) {
    // Cut to 80 characters, because the overlong row would flood the failure output.
    SCOPED_TRACE(c.text.substr(0, 80));
    try {
      ParseEventScript(c.text, "events.txt");
      // ADD_FAILURE lets the remaining rows run, where FAIL would leave the test at the first one.
      ADD_FAILURE() << "no EventScriptError";
    } catch (const EventScriptError& e) {
      const std::string msg = e.what();
      // Compares only as much of the message as the row gives. A message shorter than that simply
      // differs, as substr stops at its end.
      EXPECT_EQ(msg.substr(0, c.want.size()), c.want) << msg;
      EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    }
  }
}

TEST(EventScript, RejectsTextLargerThanTheLimit) {
  // One byte over the limit, and all of it blank lines: without the size check this would parse as
  // an empty script and raise nothing.
  const std::string big(kMaxEventScriptBytes + 1, '\n');
  try {
    ParseEventScript(big, "big.txt");
    FAIL() << "no EventScriptError";
  } catch (const EventScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "big.txt: file is larger than 16 MiB");
  }
}

// Any bytes give events or a one-line EventScriptError: nothing else escapes.
TEST(EventScript, SurvivesArbitraryBytes) {
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  // Holds the letters of the main words, digits, separators and the characters special to the
  // format, so random picks often look like tokens.
  const std::string alphabet = "frame 0123456789 press hold release key back f1\n\t\r#.-e";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int len = static_cast<int>(rng() % 200);
    // About one byte in four is fully random, including zero bytes and bytes above 127; the rest
    // come from the alphabet.
    for (int i = 0; i < len; ++i) {
      // Mostly script-like bytes so parsing goes deep, with raw bytes mixed in.
      text += (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    }
    // Half of the rounds start with a good frame number; otherwise nearly all of them would stop
    // at the first word and the action parsing would hardly be reached.
    if (round % 2 == 0) text = "frame 1 " + text;
    try {
      // The result is ignored, since random text may happen to be a good script. An exception of
      // another type is not caught here, and the test framework reports it as a failure.
      ParseEventScript(text, "junk");
    } catch (const EventScriptError& e) {
      const std::string msg = e.what();
      // rfind with position 0 matches only at the start, so this asks whether the message begins
      // with the given name.
      EXPECT_EQ(msg.rfind("junk:", 0), 0u) << msg;
      EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    }
  }
}

// Gives each test a folder of its own, emptied before the test and removed after it, and turns
// load errors into strings that can be compared.
class EventScriptFile : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process id together keep tests that run in parallel apart.
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("event_script_test_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // Runs after a failed ASSERT as well, so no folder is left behind by a failing test.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Binary mode writes the bytes as given, with no change to line ends, and the temporary stream
  // closes the file before the path is returned.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const auto p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  // A load that succeeds gives "no error", so a test that expects a message fails with a readable
  // difference.
  std::string LoadError(const std::filesystem::path& p) {
    try {
      LoadEventScript(p);
    } catch (const EventScriptError& e) {
      return e.what();
    }
    return "no error";
  }

  std::filesystem::path dir_;
};

TEST_F(EventScriptFile, LoadsAFileAndNamesItInErrors) {
  const auto good = Write("good.txt", "frame 2 press 10 20\nframe 3 release\n");
  ExpectEvents(LoadEventScript(good), {Ev(2, Kind::Press, 10, 20), Ev(3, Kind::Release)});

  const auto bad = Write("bad.txt", "frame 2 press 10 20\nframe 1 release\n");
  EXPECT_EQ(LoadError(bad), bad.string() + ":2: frame 1 comes before frame 2");
}

TEST_F(EventScriptFile, UnreadableFilesAreReportedWithTheReason) {
  const auto missing = dir_ / "missing.txt";
  EXPECT_EQ(LoadError(missing), missing.string() + ": cannot read: No such file or directory");
  // Only the start is checked here; the reason given for a folder has its exact check in the next
  // test.
  EXPECT_EQ(LoadError(dir_).rfind(dir_.string() + ": cannot read: ", 0), 0u) << LoadError(dir_);
}

// Only regular files are read: a FIFO would block the start until someone writes to it.
TEST_F(EventScriptFile, OnlyRegularFilesAreRead) {
  const auto fifo = dir_ / "fifo.txt";
  // Nobody opens the other end, so a loader that opened the FIFO for reading in the usual way
  // would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(LoadError(fifo), fifo.string() + ": cannot read: is a FIFO, not a regular file");
  EXPECT_EQ(LoadError(dir_), dir_.string() + ": cannot read: is a folder, not a regular file");
}

// The name is escaped, so the message stays on one line.
TEST_F(EventScriptFile, ControlBytesInTheNameAreEscaped) {
  // The line break in the name must appear as the four characters \x0a. The doubled backslash in
  // the expected text stands for a single one.
  EXPECT_EQ(LoadError(dir_ / "a\nb.txt"), dir_.string() + "/a\\x0ab.txt: cannot read: No such file or directory");
  // The same escaping must hold when the file can be read and the error comes from its content.
  const auto bad = Write("c\td.txt", "frame x\n");
  EXPECT_EQ(LoadError(bad), dir_.string() + "/c\\x09d.txt:1: frame number must be a whole number >= 0, got 'x'");
}

TEST_F(EventScriptFile, RejectsFilesLargerThanTheLimit) {
  // The limit applies to files as well as to text given directly, and here the message carries the
  // path.
  const auto big = Write("big.txt", std::string(kMaxEventScriptBytes + 1, '\n'));
  EXPECT_EQ(LoadError(big), big.string() + ": file is larger than 16 MiB");
  // Long comment lines keep the parse of a full-size file quick.
  std::string full;
  // One # , 4000 spaces and a line break: 4001 characters without the break, which stays under the
  // 4096 allowed for a line.
  std::string line(4002, ' ');  // built in place: GCC 12's -Wrestrict misfires on "#" + string
  line.front() = '#';
  line.back() = '\n';
  while (full.size() + line.size() <= kMaxEventScriptBytes) full += line;
  // Whole lines rarely fill the limit exactly, so line breaks make up the rest. At 16 MiB, 4192
  // lines of 4002 bytes come to 16776384, which leaves 832 bytes to add.
  full.resize(kMaxEventScriptBytes, '\n');
  const auto atLimit = Write("limit.txt", full);
  // A file of exactly the limit is accepted; with nothing but comments and blank lines it has no
  // events.
  EXPECT_TRUE(LoadEventScript(atLimit).empty());
}

TEST(EventPlayer, HandsOutEachFramesEventsInOrder) {
  EventPlayer player(
      {Ev(2, Kind::Press, 1, 1), Ev(2, Kind::Hold, 2, 2), Ev(5, Kind::Release), Ev(9, Kind::Key, 0, 0, "a")});
  std::vector<std::vector<Kind>> got;
  // Asks for each frame from 0 to 10, one beyond the last event, so frames without events are
  // covered before, between and after the others.
  for (long long f = 0; f <= 10; ++f) {
    std::vector<Kind> kinds;
    for (const auto& e : player.EventsFor(f)) {
      EXPECT_EQ(e.frame, f);
      kinds.push_back(e.kind);
    }
    got.push_back(kinds);
  }
  // The position in this list is the frame number: index 2 holds the press and the hold, index 5
  // the release, index 9 the key.
  const std::vector<std::vector<Kind>> want = {
      {}, {}, {Kind::Press, Kind::Hold}, {}, {}, {Kind::Release}, {}, {}, {}, {Kind::Key}, {}};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(player.Finished());
}

TEST(EventPlayer, DropsEventsOfFramesNeverAskedFor) {
  // One event each in frames 2, 5 and 9, while the test asks for 0, 6, 2 and 9.
  EventPlayer player({Ev(2, Kind::Key, 0, 0, "a"), Ev(5, Kind::Key, 0, 0, "b"), Ev(9, Kind::Key, 0, 0, "c")});
  EXPECT_TRUE(player.EventsFor(0).empty());
  EXPECT_TRUE(player.EventsFor(6).empty());  // frames 2 and 5 were skipped
  // The event of frame 9 is still to come, so dropping the two before it does not finish the
  // player.
  EXPECT_FALSE(player.Finished());
  EXPECT_TRUE(player.EventsFor(2).empty());  // already passed
  // Asking for a frame already passed must not disturb what is left: frame 9 still gives its
  // event.
  const auto nine = player.EventsFor(9);
  ASSERT_EQ(nine.size(), 1u);
  EXPECT_EQ(nine[0].key, "c");
  EXPECT_TRUE(player.Finished());
}

TEST(EventPlayer, OrdersHandBuiltEventsByFrameKeepingTies) {
  // The events arrive out of order and the player must sort them by frame: y comes first, then x
  // and z, which share frame 4 and keep the order they were given in.
  EventPlayer player({Ev(4, Kind::Key, 0, 0, "x"), Ev(1, Kind::Key, 0, 0, "y"), Ev(4, Kind::Key, 0, 0, "z")});
  ASSERT_EQ(player.EventsFor(1).size(), 1u);
  const auto four = player.EventsFor(4);
  ASSERT_EQ(four.size(), 2u);
  EXPECT_EQ(four[0].key, "x");
  EXPECT_EQ(four[1].key, "z");
}

TEST(EventPlayer, EmptyScriptIsFinished) {
  EventPlayer player({});
  // Finished before the first request: with no events there is nothing to wait for, and asking
  // anyway gives an empty result.
  EXPECT_TRUE(player.Finished());
  EXPECT_TRUE(player.EventsFor(0).empty());
}

}  // namespace
}  // namespace sc
