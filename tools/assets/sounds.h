#pragma once
// Every sound the game ships, synthesised from a few oscillators, noise and envelopes, and
// the writer of their files: 22050 Hz mono 16-bit PCM WAV (assets/sounds/<name>.wav).
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace sc::art {

inline constexpr int kRate = 22050;

using Samples = std::vector<float>;

struct SoundRecipe {
  std::string_view name;      // file name without ".wav"
  std::string_view waitsFor;  // a feature of waiting.h, or empty when the game loads it today
  std::function<Samples()> synth;
};

std::vector<SoundRecipe> sound_recipes();

// Canonical 44-byte RIFF/WAVE header and the samples, clamped to [-1, 1]; on failure prints
// one line naming the file.
bool save_wav(const Samples& samples, const std::filesystem::path& path);

}  // namespace sc::art
