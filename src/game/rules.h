#pragma once
// The rules number: what a game's outcome depends on beyond its seed, settings and input.
// It changes with every change that alters outcomes (contact order, physics, a rule), so a
// recording or a state line says which rules made it, and a replay under other rules
// warns that it will differ.

namespace sc {

// 1: the rules as they stood when the number was introduced
// 2: a full-screen ad card suspends the game (its clock, routines and sound) while it shows
// 3: portable maths, the same numbers on every platform
// 4: contacts of one step in a defined order, the tail parked
inline constexpr int kRulesVersion = 4;

}  // namespace sc
