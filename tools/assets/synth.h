#pragma once
// The building blocks the sounds are made of: band-limited and soft oscillators, envelopes,
// filters, noise, and mixing into buffers that wrap around so a loop's tail rings into its
// start. Everything is deterministic: the same calls give the same samples on every run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shapes.h"

namespace sc::art {

inline constexpr int kRate = 22050;
inline constexpr float kDt = 1.0f / static_cast<float>(kRate);

using Samples = std::vector<float>;

int samples_for(float seconds);
float midi_hz(float note);

// Small deterministic white noise source in [-1, 1) (xorshift32).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  float next();

 private:
  std::uint32_t state_;
};

// One-pole filters: a gentle 6 dB/octave slope.
class OnePole {
 public:
  float low(float x, float cutoff);
  float high(float x, float cutoff) { return x - low(x, cutoff); }

 private:
  float y_ = 0.0f;
};

// State-variable filter (trapezoidal), stable while its cutoff moves from sample to sample.
class Svf {
 public:
  struct Out {
    float low, band, high;
  };
  Out process(float x, float cutoff, float resonance = 0.707f);

 private:
  float ic1_ = 0.0f, ic2_ = 0.0f;
};

// Attack, decay to the sustain level while the note is held, release after it: the level
// at time t of a note held for `gate` seconds. Zero before 0 and from gate + release on.
struct Adsr {
  float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.05f;
  float at(float t, float gate) const;
  float length(float gate) const { return gate + release; }
};

// Oscillators over a phase in [0, 1); `dt` is the phase step per sample (frequency / rate).
float sine(float phase);
float triangle(float phase);
float saw(float phase, float dt);  // band-limited (polyBLEP)
// Advances a phase by `hz` for one sample, kept in [0, 1).
float advance(float& phase, float hz);

// Adds `source` into `into` from sample `at` on; with `wrap` the part past the end lands at
// the start (a loop's tail), otherwise it is dropped.
void mix(Samples& into, const Samples& source, std::size_t at, float gain, bool wrap);

// Runs `step` over the loop twice and keeps the second pass, so a filter or echo enters the
// loop in the state in which it leaves it and the seam stays smooth.
template <class Step>
void process_loop(Samples& s, Step step) {
  for (const float v : s) step(v);
  for (float& v : s) v = step(v);
}

float peak(const Samples& s);
float rms(const Samples& s);
// Scales so the largest sample is `target`.
void normalise(Samples& s, float target);
// Short fades at both ends so a one-shot never clicks.
void fade_ends(Samples& s, float seconds);

}  // namespace sc::art
