#pragma once
// What a game record takes from the world at the game scene's load, and how a replay puts
// it back: the random state, the clock, the stored values the game knows and the plain
// class-wide fields. (References among the class-wide fields need nothing: the old scene's
// objects are gone at the load, so every one reads empty.)
#include <string>

#include "record/game_record.h"

namespace sc {

class World;
class PrefsStore;

// Fills the record's start from `world` as it stands at a scene load.
void CaptureRecordStart(World& world, GameRecord& record);

// Puts the record's start into a world not yet loaded and its store; empty on success,
// else why not (an unknown field or stored value, a value out of range).
std::string ApplyRecordStart(const GameRecord& record, World& world, PrefsStore& prefs);

}  // namespace sc
