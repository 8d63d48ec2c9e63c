#pragma once
// The browser build's side of the page around the game (web/page.js): the browser's
// storage, the run's state for the page's tests, the end of a run. Only the browser build
// compiles this folder.
#include <string>

namespace sc::web {

// The page keeps one folder in the browser's storage (IndexedDB), "/kept", mounted and read
// back before the game starts and given to the game as XDG_DATA_HOME: the prefs and the
// leaderboard live there; without it (a private window, a storage that fails) the game
// plays on from memory and the page says it will not remember.

// Writes the kept folder out to the browser's storage; called after each save. A call made
// while a write is on its way makes one more write once it is done.
void SaveStorage();

// The run's state line for the page (Module.gameState), once a frame.
void PublishState(const std::string& json);

// The run is over: the page shows a failure's message; a headless run's --state line has
// gone to the console already.
void ReportEnd(int exitCode, const std::string& message);

}  // namespace sc::web
