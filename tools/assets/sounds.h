#pragma once
// Every sound the game ships, synthesised from oscillators, noise, envelopes and filters
// (synth.h), and written as mono OGG Vorbis (assets/sounds/<name>.ogg).
#include <functional>
#include <string_view>
#include <vector>

#include "synth.h"

namespace sc::art {

struct SoundRecipe {
  std::string_view name;      // file name without ".ogg"
  std::string_view waitsFor;  // a feature of waiting.h, or empty when the game loads it today
  std::function<Samples()> synth;
  float quality = 0.3f;  // Vorbis quality, -0.1 .. 1
};

std::vector<SoundRecipe> sound_recipes();

}  // namespace sc::art
