#pragma once
// The audio backend for the app: SDL2_mixer when sound can be played, silence otherwise.
#include <memory>

#include "platform/audio.h"

namespace sc {

// SilentAudio for headless runs, silence when no audio device opens (with a warning; it
// keeps SDL's audio subsystem until it goes, as stopping that can block), else a
// mixer backend that plays OGG Vorbis (or WAV) clips, decoded once (at Preload or first play), on a
// fixed set of channels.
std::unique_ptr<AudioBackend> MakeAudio(bool headless);

}  // namespace sc
