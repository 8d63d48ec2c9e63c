// Desktop input: the virtual finger that held keys drive, focus over each screen's
// controls, and the lines a recording writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/io/input_recorder.h"
#include "platform/io/window_memory.h"
#include "platform/ui/focus.h"
#include "platform/ui/virtual_finger.h"
#include "scenes/control_names.h"
#include "world_fixture.h"

namespace sc::testing {
namespace {

using State = GameController::GameState;

// ---- the virtual finger -----------------------------------------------------------

class FingerTest : public WorldFixture {
 protected:
  // A test that needs a clean world midway calls MakeWorld again itself, and must then reset
  // finger_ too.
  void SetUp() override { MakeWorld(); }
  // One turn of the app's loop: this frame's devices have written the input; the finger
  // steps, then the frame runs (and clears the edges) after `check` looked at it.
  template <class Check>
  void Turn(Check check) {
    finger_.Step(world(), world().input(), kDt);
    check(world().input());
    Frame();
  }
  // Carries the drag from one Turn to the next. MakeWorld knows nothing of it, so a new world does
  // not reset it.
  VirtualFinger finger_;
};

// The expected positions hold only while kDt is 1/60 of a second and the screen is 540 pixels
// wide.
constexpr float kStep = VirtualFinger::kRate * 540 * (1.0f / 60);  // pixels a frame on 540 x 960
// Pointer y counts down from the top of the 960 pixel screen, so this is a share of the height
// below the top edge.
constexpr float kY = VirtualFinger::kFingerY * 960;

// One frame of a case: the keys that change, then what the input must show after the finger's step
// and before the edges are cleared. A key not named keeps its state from the frame before, so an
// empty row means the keys stay as they were.
struct FingerFrame {
  std::vector<std::string> down, up;  // keys going down / up before the finger's step
  bool pointerDown, pointerHeld, pointerUp;
  float x;  // the pointer's x when it is held (ignored otherwise)
};

// The finger presses at the middle, x = 540 / 2 = 270, and does not move in that frame; each later
// frame of the drag adds or takes away one kStep. For "right" the pointer is at 270, 270 + kStep,
// 270 + 2 * kStep, and the frame in which the key goes up shows only the lift. With d and left
// both held the pointer lifts once and then stays up, although neither key was let go.
TEST_F(FingerTest, HeldKeysDragTheFingerAtAThumbsRate) {
  const struct {
    const char* name;
    std::vector<FingerFrame> frames;
  } cases[] = {
      {"right: press at the middle, move, lift",
       {{{"right"}, {}, true, true, false, 270},
        {{}, {}, false, true, false, 270 + kStep},
        {{}, {}, false, true, false, 270 + 2 * kStep},
        {{}, {"right"}, false, false, true, 0}}},
      {"a steers left like the left arrow",
       {{{"a"}, {}, true, true, false, 270},
        {{}, {}, false, true, false, 270 - kStep},
        {{}, {"a"}, false, false, true, 0}}},
      {"both directions cancel: the finger lifts",
       {{{"d"}, {}, true, true, false, 270}, {{"left"}, {}, false, false, true, 0}, {{}, {}, false, false, false, 0}}},
      {"a second key of the same side keeps the drag",
       {{{"right"}, {}, true, true, false, 270},
        {{"d"}, {}, false, true, false, 270 + kStep},
        {{}, {"right"}, false, true, false, 270 + 2 * kStep},
        {{}, {"d"}, false, false, true, 0}}},
      {"other keys move nothing", {{{"up"}, {}, false, false, false, 0}, {{"return"}, {}, false, false, false, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Some cases end with keys still held, such as d and left in the cancelling one. A new world
    // keeps them out of the next case.
    MakeWorld();
    // The finger is a member of the fixture, so without this it would go on with the state of the
    // previous case.
    finger_ = VirtualFinger{};
    int n = 0;
    for (const FingerFrame& f : c.frames) {
      SCOPED_TRACE("frame " + std::to_string(n++));
      // Keys go down before keys go up, so a row naming both would hold the new key before the old
      // one is let go.
      for (const auto& k : f.down) world().input().HoldKey(k);
      for (const auto& k : f.up) world().input().LiftKey(k);
      Turn([&](const Input& in) {
        EXPECT_EQ(in.pointerDown, f.pointerDown);
        EXPECT_EQ(in.pointerHeld, f.pointerHeld);
        EXPECT_EQ(in.pointerUp, f.pointerUp);
        // The position means something only while the pointer is held; rows that lift or rest
        // carry 0 for x, which is not compared.
        if (f.pointerHeld) {
          EXPECT_FLOAT_EQ(in.pointerPosition.x, f.x);
          EXPECT_FLOAT_EQ(in.pointerPosition.y, kY);
          EXPECT_TRUE(in.virtualPointer);
        }
      });
    }
  }
}

// Held right from the middle, the finger must come within one step of the right edge, lift there,
// and press again at 270 in the very next frame, with the key down all along.
TEST_F(FingerTest, AtTheEdgeTheFingerTakesANewGripAtTheMiddle) {
  world().input().HoldKey("right");
  int lifts = 0;
  float last = 0;
  // Stops in the frame of the first lift, so that the next Turn is the one right after it. The 200
  // frames are a bound: a finger that never lifts fails the check below instead of looping
  // forever.
  for (int i = 0; i < 200 && lifts == 0; ++i)
    Turn([&](const Input& in) {
      if (in.pointerUp) ++lifts;
      // Keeps the x of the last held frame, because the frame that lifts no longer counts as held.
      if (in.pointerHeld) last = in.pointerPosition.x;
    });
  ASSERT_EQ(lifts, 1);
  EXPECT_GT(last, 540 - kStep);
  Turn([](const Input& in) {
    EXPECT_TRUE(in.pointerDown);
    EXPECT_FLOAT_EQ(in.pointerPosition.x, 270);
  });
}

TEST_F(FingerTest, TheLastDeviceUsedWins) {
  // This reference is good for the whole test because MakeWorld is not called again here.
  Input& in = world().input();
  // A mouse press takes the pointer from the finger; the held key then waits.
  in.HoldKey("right");
  // Lets the finger press first, so that the mouse has a pointer to take over.
  Turn([](const Input&) {});
  in.Press({100, 100});
  Turn([](const Input& i) {
    EXPECT_FALSE(i.virtualPointer);
    EXPECT_EQ(i.pointerPosition, (Vec2{100, 100}));
  });
  // The right key is still down here. Holding it is not enough to win the pointer back; only a new
  // key press does that.
  Turn([](const Input& i) { EXPECT_EQ(i.pointerPosition, (Vec2{100, 100})) << "the key no longer drags"; });
  // A fresh press of a direction lifts the mouse's pointer, then the finger presses.
  in.LiftKey("right");
  // Left is a new press, unlike right, which has been held since the start.
  in.HoldKey("left");
  Turn([](const Input& i) {
    EXPECT_TRUE(i.pointerUp);
    EXPECT_FALSE(i.pointerDown) << "a lift and a press in one frame would be a click";
  });
  // The finger's own press comes one frame after the lift, so the game sees two separate gestures.
  Turn([](const Input& i) {
    EXPECT_TRUE(i.pointerDown);
    EXPECT_TRUE(i.virtualPointer);
  });
}

TEST_F(FingerTest, NeverPressesOnAControl) {
  // A button under the finger's resting point: the key would click it.
  GameObject& o = world().CreateObject("Under The Finger");
  auto& b = o.AddComponent<UiButton>();
  b.size = {200, 100};
  // Turns the pointer's height into a canvas position: the canvas has its origin at the centre
  // with y going up, while kY counts down from the top. With x = 0 the button is centred on the
  // point where the finger would press.
  o.SetPosition({0, kCanvasHeight / 2 - kY, 0});
  world().input().HoldKey("right");
  // Three frames, so that a press that is merely delayed is caught as well.
  for (int i = 0; i < 3; ++i) Turn([](const Input& in) { EXPECT_FALSE(in.pointerHeld); });
}

// ---- recording: the lines reproduce the input -------------------------------------

TEST(InputRecorder, LinesReplayToTheSameInput) {
  // The state the frame starts from. The recorder needs it because a frame's lines depend on what
  // was already down: a pointer that was held and moved gives a hold line, one that was held and
  // stayed put gives none.
  struct Before {
    bool held;
    Vec2 pos;
    std::vector<std::string> keys;
  };
  const auto at = [](Input& in, Vec2 p) { in.Press(p); };
  const struct {
    const char* name;
    Before before;
    std::function<void(Input&)> devices;
    // The exact lines for frame 7, in the order in which they must be replayed.
    std::vector<std::string> want;
  } cases[] = {
      {"nothing", {false, {}, {}}, [](Input&) {}, {}},
      {"press",
       {false, {}, {}},
       [&](Input& in) {
         at(in, {10, 20});
       },
       {"frame 7 press 10 20"}},
      {"click in one frame",
       {false, {}, {}},
       [&](Input& in) {
         // Coordinates are written without padding zeros: 1.5 and 2 become "1.5 2".
         at(in, {1.5f, 2});
         in.Release();
       },
       {"frame 7 press 1.5 2", "frame 7 release"}},
      {"drag",
       {true, {1, 1}, {}},
       [](Input& in) {
         in.Move({3, 4});
       },
       {"frame 7 hold 3 4"}},
      {"held still", {true, {1, 1}, {}}, [](Input&) {}, {}},
      {"move and lift",
       {true, {1, 1}, {}},
       [](Input& in) {
         in.Move({5, 5});
         in.Release();
       },
       {"frame 7 hold 5 5", "frame 7 release"}},
      {"lift and press again",
       {true, {1, 1}, {}},
       [&](Input& in) {
         in.Release();
         at(in, {9, 9});
       },
       {"frame 7 release", "frame 7 press 9 9"}},
      {"lift, click",
       {true, {1, 1}, {}},
       [&](Input& in) {
         // Three pointer changes in one frame must come out in this order. The parser refuses a
         // press while the pointer is down and a release while it is up, so another order would
         // not replay.
         in.Release();
         at(in, {9, 9});
         in.Release();
       },
       {"frame 7 release", "frame 7 press 9 9", "frame 7 release"}},
      {"keys",
       {false, {}, {"left"}},
       [](Input& in) {
         in.LiftKey("left");
         in.HoldKey("right");
         // Pushed into keysDown without being held, so it is recorded as a single "key" line and
         // not as a keydown.
         in.keysDown.push_back("f3");
         in.keysDown.push_back("left shift");  // no script name: the game never reads it
         // The back key has its own flag outside keysDown, yet the script writes it as a key named
         // back.
         in.backDown = true;
       },
       {"frame 7 keyup left", "frame 7 keydown right", "frame 7 key f3", "frame 7 key back"}},
      {"a key pressed and let go in the frame",
       {false, {}, {}},
       [](Input& in) {
         // Down and up within one frame leave nothing held, so one "key" line stands for the pair.
         in.HoldKey("return");
         in.LiftKey("return");
       },
       {"frame 7 key return"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Input in;
    if (c.before.held) in.Press(c.before.pos);
    for (const auto& k : c.before.keys) in.HoldKey(k);
    // Setting up the earlier state raised pointer and key edges of its own. They belong to the
    // frame before and must not be recorded as frame 7's.
    in.ClearEdges();
    // Copied before the devices act, so that the recorded lines alone have to bring the copy to
    // the same state.
    Input replay = in;
    c.devices(in);
    const auto lines = InputRecorder::LinesFor(7, c.before.held, c.before.pos, c.before.keys, in);
    EXPECT_EQ(lines, c.want);
    // The lines, parsed as a script would be and applied, give the same input.
    std::string text;
    // The parser checks the whole script, so a hold, release or keyup in frame 7 is accepted only
    // if an earlier frame put the pointer or key down.
    if (c.before.held)
      text += "frame 6 press " + std::to_string(c.before.pos.x) + " " + std::to_string(c.before.pos.y) + "\n";
    for (const auto& k : c.before.keys) text += "frame 6 keydown " + k + "\n";
    for (const auto& l : lines) text += l + "\n";
    std::vector<InputEvent> events = ParseEventScript(text, "rec.txt");
    // The frame 6 lines are there for the parser only. The copy already has that state, and
    // applying them would raise the cleared edges again.
    for (const InputEvent& e : events)
      if (e.frame == 7) ApplyInputEvent(e, replay);
    EXPECT_EQ(replay.pointerDown, in.pointerDown);
    EXPECT_EQ(replay.pointerUp, in.pointerUp);
    EXPECT_EQ(replay.pointerHeld, in.pointerHeld);
    // With no pointer activity in the frame there is no line for the position, so a difference
    // there would not matter.
    if (in.pointerHeld || in.pointerUp || in.pointerDown) {
      EXPECT_EQ(replay.pointerPosition, in.pointerPosition);
    }
    EXPECT_EQ(replay.keysHeld, in.keysHeld);
    EXPECT_EQ(replay.backDown, in.backDown);
    // Keys without a script name are left out of the recording, so the replay is held to the rest:
    // in the "keys" case right and f3, without left shift.
    std::vector<std::string> known;
    for (const auto& k : in.keysDown)
      if (IsScriptKeyName(k)) known.push_back(k);
    EXPECT_EQ(replay.keysDown, known);
  }
}

TEST(InputRecorder, HeaderDifferencesAreNamed) {
  // The second seed comes after the first frame line, so it is an ordinary comment and 5 stands.
  const RecordedRunHeader header =
      ReadRecordedRunHeader("# snake-climb input recording\n# seed 5\n# settings abc\nframe 0 dt 0.1\n# seed 9\n");
  ASSERT_TRUE(header.seed.has_value());
  EXPECT_EQ(*header.seed, 5u) << "only the opening comments count";
  EXPECT_EQ(header.settingsHash, "abc");
  EXPECT_TRUE(
      ReplayMismatches(header, {.seed = 5, .settingsHash = "abc", .splashSkipped = std::nullopt, .rules = std::nullopt})
          .empty());
  // The seed and the settings hash both differ, which gives two messages, the seed's first. The
  // size is asserted before either is read.
  const auto both = ReplayMismatches(
      header, {.seed = 6, .settingsHash = "abd", .splashSkipped = std::nullopt, .rules = std::nullopt});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_NE(both[0].find("--seed 5"), std::string::npos) << both[0];
  EXPECT_NE(both[1].find("another settings file"), std::string::npos) << both[1];
  // A script without a header records no seed and no hash, so there is nothing to disagree with,
  // whatever the run uses.
  EXPECT_TRUE(ReplayMismatches(ReadRecordedRunHeader("frame 1 key a\n"),
                               {.seed = 3, .settingsHash = "x", .splashSkipped = std::nullopt, .rules = 1})
                  .empty())
      << "hand-written scripts";
}

// ---- the window's place between runs ---------------------------------------------

TEST(WindowMemory, KeepsThePlaceAndIgnoresBrokenFiles) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("snake-window-" + std::to_string(::getpid()));
  // A folder left by an earlier run with the same id would break the "nothing yet" check.
  fs::remove_all(dir);
  const fs::path file = WindowMemoryPath(dir / "prefs.json");
  EXPECT_EQ(file, dir / "window.json");
  EXPECT_FALSE(LoadWindowPlacement(file).has_value()) << "nothing yet";
  // A negative x is a valid place, for instance on a screen to the left of the main one, and must
  // come back unchanged.
  ASSERT_TRUE(SaveWindowPlacement(file, {-20, 40, 600, 1000, true})) << "its folder is made";
  const auto back = LoadWindowPlacement(file);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->x, -20);
  EXPECT_EQ(back->y, 40);
  EXPECT_EQ(back->width, 600);
  EXPECT_EQ(back->height, 1000);
  EXPECT_TRUE(back->fullscreen);
  // In turn: an empty file, the wrong JSON type, missing fields, a zero width, a height beyond the
  // limit, a fractional position, and a number in place of a boolean. One bad field rejects the
  // whole placement.
  for (const char* broken : {"", "[1]", "{\"x\":1}", R"({"x":0,"y":0,"width":0,"height":9,"fullscreen":false})",
                             R"({"x":0,"y":0,"width":9,"height":99999,"fullscreen":false})",
                             R"({"x":0.5,"y":0,"width":9,"height":9,"fullscreen":false})",
                             R"({"x":0,"y":0,"width":9,"height":9,"fullscreen":1})"}) {
    SCOPED_TRACE(broken);
    // The stream is a temporary, so the text is flushed and the file closed before the load on the
    // next line.
    std::ofstream(file, std::ios::trunc) << broken;
    EXPECT_FALSE(LoadWindowPlacement(file).has_value());
  }
  fs::remove_all(dir);
}

// ---- focus over the game's screens ------------------------------------------------

class FocusTest : public GameFixture {
 protected:
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const UiButton* b : Focus::Order(world())) names.push_back(b->gameObject().name);
    return names;
  }
  // `want` appear in this order (other controls may sit between them); `absent` do not.
  void ExpectOrder(const std::vector<std::string>& want, const std::vector<std::string>& absent) {
    const auto names = Names();
    std::string shown;
    for (const auto& n : names) shown += "'" + n + "' ";
    // Each search starts just after the previous match, so a name that exists but comes too early
    // counts as missing.
    auto from = names.begin();
    for (const auto& w : want) {
      const auto it = std::find(from, names.end(), w);
      // A failed ASSERT leaves only this helper; the test that called it goes on.
      ASSERT_NE(it, names.end()) << w << " missing or out of order in " << shown;
      from = it + 1;
    }
    for (const auto& a : absent)
      EXPECT_EQ(std::find(names.begin(), names.end(), a), names.end()) << a << " in " << shown;
  }
  // Sends a press edge for a single frame, without marking the key as held.
  void Key(const char* name) {
    world().input().keysDown.emplace_back(name);
    Frame();
  }
  std::string Focused() const { return world_->focus().focused() ? world_->focus().focused()->gameObject().name : ""; }
};

TEST_F(FocusTest, EachScreenOrdersItsControlsTopToBottom) {
  Start();
  FramesFor(0.2f);
  // These traces last until the end of the test, so a late failure lists the earlier screens too;
  // the one added last is the screen at fault.
  SCOPED_TRACE("menu");
  ExpectOrder({"Start"}, {"Quit Yes", "Pause", "Resume", "Continue"});
  BackKey();
  SCOPED_TRACE("quit panel: its dim hides the menu");
  ExpectOrder({"Quit Yes", "Quit No"}, {"Start"});
  BackKey();
  ClickNamed("Start");
  SCOPED_TRACE("game");
  ExpectOrder({"Pause"}, {"Start", "Resume"});
  gc().gamePause();
  Frame();
  SCOPED_TRACE("paused");
  ExpectOrder({"Resume", "Home"}, {"Pause", "Start"});
  gc().GameResume();
  Frame();
  for (const auto& s : snake().BodyParts) world().Destroy(*s);
  // Cleared at once, because the list would otherwise still refer to the destroyed parts.
  snake().BodyParts.clear();
  gc().OpenRevieveScreen();
  Frame();
  SCOPED_TRACE("revive offer");
  ExpectOrder({std::string(control::kReviveButton), std::string(control::kNoThanks)}, {"Pause", "Continue"});
  gc().SetGameover();
  Frame();
  SCOPED_TRACE("game over");
  ExpectOrder({std::string(control::kContinue), std::string(control::kRestart), "Home"}, {"Pause", "No Thanks"});
}

TEST_F(FocusTest, KeysMoveFocusAndPressTheFocusedControl) {
  Start();
  FramesFor(0.2f);
  Key("return");  // PLAY, the menu's biggest control, has the focus
  EXPECT_EQ(GameController::gameState, State::GAME);
  gc().gamePause();
  Frame();
  Key("down");  // the pause's dim hid the focused control: focus went to the new RESUME
  EXPECT_EQ(Focused(), "Home");
  Key("up");
  EXPECT_EQ(Focused(), std::string(control::kResume));
  EXPECT_TRUE(world().focus().ringShown());
  // RESUME is first in the order, so up goes round to the last control, and the tab that follows
  // comes back to the first.
  Key("up");
  EXPECT_EQ(Focused(), Focus::Order(world()).back()->gameObject().name) << "wraps";
  Key("tab");
  EXPECT_EQ(Focused(), std::string(control::kResume));
  Key("space");
  EXPECT_FALSE(gc().paused());
  // The quit panel's two controls share a row: left and right move between them.
  gc().gotoHome();
  Frame(2);
  BackKey();
  Key("down");
  EXPECT_EQ(Focused(), "Quit No");
  Key("left");
  EXPECT_EQ(Focused(), "Quit Yes");
  Key("left");
  EXPECT_EQ(Focused(), "Quit Yes") << "nothing further left in the row";
  Key("right");
  Key("return");
  EXPECT_FALSE(gc().quitPanel->activeSelf()) << "NO closed the panel";
  // A mouse press hides the ring.
  world().input().Press({1, 1});
  Frame();
  EXPECT_FALSE(world().focus().ringShown());
}

// Left and right move only along a row: at a row's end focus stays, whatever follows in
// the order. The pause panel: RESUME and HOME each stand alone, the two switches share a row.
TEST_F(FocusTest, LeftAndRightStayAtTheEndsOfARow) {
  Start();
  FramesFor(0.2f);
  ClickNamed("Start");
  gc().gamePause();
  Frame();
  const std::string resume(control::kResume);
  ExpectOrder({resume, "Home", "Pause Sound Switch", "Pause Music Switch"}, {});
  const struct {
    std::string from;
    const char* key;
    std::string to;
  } cases[] = {
      {resume, "right", resume},
      {resume, "left", resume},
      {"Home", "right", "Home"},
      {"Home", "left", "Home"},
      {"Pause Sound Switch", "left", "Pause Sound Switch"},
      {"Pause Sound Switch", "right", "Pause Music Switch"},
      {"Pause Music Switch", "right", "Pause Music Switch"},
      {"Pause Music Switch", "left", "Pause Sound Switch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " " + c.key);
    // Focus stays where the previous case left it, so down is pressed until it reaches the
    // starting control. Eight presses are the bound; the ASSERT then tells a failed walk from a
    // failed left or right.
    for (int i = 0; i < 8 && Focused() != c.from; ++i) Key("down");
    ASSERT_EQ(Focused(), c.from);
    Key(c.key);
    EXPECT_EQ(Focused(), c.to);
    EXPECT_TRUE(gc().paused()) << "nothing was pressed";
  }
}

}  // namespace
}  // namespace sc::testing
