#pragma once
// The background music: a 16-bar tune at 120 beats a minute (32 s) that loops seamlessly.
#include "synth.h"

namespace sc::art {

inline constexpr float kMusicBpm = 120.0f;
inline constexpr int kMusicBars = 16;

Samples make_music();

}  // namespace sc::art
