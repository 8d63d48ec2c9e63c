#pragma once
// The audio backend for the app: SDL2_mixer when sound can be played, silence otherwise.
#include <memory>

#include "platform/media/audio.h"

namespace sc {

// SilentAudio for headless runs, silence when no audio device opens (with a warning; it
// keeps SDL's audio subsystem until it goes, as stopping that can block), else a
// mixer backend that plays OGG Vorbis (or WAV) clips on a fixed set of channels: short
// clips decoded once (at Preload or first play), long ones (the music) streamed, one at a time.
std::unique_ptr<AudioBackend> MakeAudio(bool headless);

}  // namespace sc
