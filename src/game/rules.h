#pragma once
// The rules number: what a game's outcome depends on beyond its seed, settings and input.
// It changes with every change that alters outcomes (contact order, physics, a rule), so a
// recording or a state line says which rules made it, and a replay under other rules
// warns that it will differ.

namespace sc {

inline constexpr int kRulesVersion = 1;

}  // namespace sc
