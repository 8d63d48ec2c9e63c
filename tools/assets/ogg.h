#pragma once
// The writer of the sound files: mono OGG Vorbis at the synth's rate. The stream's serial
// number is fixed, so the same samples always give the same bytes.
#include <filesystem>
#include <string_view>

#include "synth.h"

namespace sc::art {

// Encodes `samples` (clamped to [-1, 1]) at variable bit rate `quality` (-0.1 .. 1) with
// a TITLE comment; on failure prints one line naming the file.
bool save_ogg(const Samples& samples, std::string_view title, float quality, const std::filesystem::path& path);

}  // namespace sc::art
