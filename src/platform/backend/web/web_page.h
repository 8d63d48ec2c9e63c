#pragma once
// The browser build's side of the page around the game (web/page.js): the browser's
// storage, the run's state for the page's tests, the end of a run. Only the browser build
// compiles this folder.
#include <string>

namespace sc::web {

// The folder kept in the browser's storage (IndexedDB), where the prefs and the leaderboard
// live; the page mounts it and reads it back before the game starts.
inline constexpr const char* kKeptFolder = "/kept";

// Whether the page could mount and read the kept folder: without it (a private window, a
// storage that fails) the game plays on from memory and the page says it will not remember.
bool StorageKept();

// Writes the kept folder out to the browser's storage; called after each save. A call made
// while a write is on its way makes one more write once it is done.
void SaveStorage();

// The run's state line for the page (Module.gameState), once a frame.
void PublishState(const std::string& json);

// The run is over: the page shows a failure's message; a headless run's --state line has
// gone to the console already.
void ReportEnd(int exitCode, const std::string& message);

}  // namespace sc::web
