/*
 * Turns numbers into sound a sample at a time: a caller steps a phase with advance, passes it to
 * an oscillator, shapes the result with an envelope or filter and mixes it into a buffer. The
 * noise source and both filters carry state from call to call, so each voice needs its own object,
 * called once per sample in time order.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace sc::art {

int samples_for(float seconds) { return static_cast<int>(std::lround(seconds * static_cast<float>(kRate))); }

float midi_hz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

float Noise::next() {
  // A nonzero state never becomes zero under these shifts. The top 24 bits fit a float exactly, so
  // the result runs from -1 to just under 1.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
}

float OnePole::low(float x, float cutoff) {
  const float k = 1.0f - std::exp(-kTau * cutoff * kDt);
  y_ += k * (x - y_);
  return y_;
}

Svf::Out Svf::process(float x, float cutoff, float resonance) {
  // The tangent below grows without bound toward half the sample rate, so the cutoff stops at 0.45
  // of the rate.
  const float fc = std::clamp(cutoff, 10.0f, 0.45f * static_cast<float>(kRate));
  const float g = std::tan(kPi * fc * kDt);
  const float k = 1.0f / resonance;
  const float a1 = 1.0f / (1.0f + g * (g + k));
  const float a2 = g * a1;
  const float a3 = g * a2;
  const float v3 = x - ic2_;
  const float v1 = a1 * ic1_ + a2 * v3;
  const float v2 = ic2_ + a2 * ic1_ + a3 * v3;
  ic1_ = 2.0f * v1 - ic1_;
  ic2_ = 2.0f * v2 - ic2_;
  return {v2, v1, x - k * v1 - v2};
}

float Adsr::at(float t, float gate) const {
  if (t < 0.0f || t >= gate + release) return 0.0f;
  auto held = [&](float u) {
    if (u < attack) return u / attack;
    // Exponential fall toward the sustain level, about 99 % there after `decay`.
    return sustain + (1.0f - sustain) * std::exp(-4.6f * (u - attack) / decay);
  };
  if (t < gate) return held(t);
  const float r = (t - gate) / release;
  // Release starts from the level reached, not from sustain: with attack 0.1 and gate 0.05 it
  // falls from 0.5.
  return held(gate) * (1.0f - r) * (1.0f - r);
}

float sine(float phase) { return std::sin(kTau * phase); }

float triangle(float phase) { return 4.0f * std::abs(phase - 0.5f) - 1.0f; }

namespace {
// Band-limited correction for a wave's jump at phase 0.
float poly_blep(float t, float dt) {
  // At phase 0 this gives -1, which moves saw from -1 to 0, the middle of its jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}
}  // namespace

float saw(float phase, float dt) { return 2.0f * phase - 1.0f - poly_blep(phase, dt); }

float advance(float& phase, float hz) {
  phase += hz * kDt;
  phase -= std::floor(phase);
  return phase;
}

void mix(Samples& into, const Samples& source, std::size_t at, float gain, bool wrap) {
  const std::size_t n = into.size();
  if (n == 0) return;
  for (std::size_t i = 0; i < source.size(); ++i) {
    std::size_t j = at + i;
    if (j >= n) {
      if (!wrap) break;
      j %= n;
    }
    into[j] += gain * source[i];
  }
}

float peak(const Samples& s) {
  float m = 0.0f;
  for (const float v : s) m = std::max(m, std::abs(v));
  return m;
}

float rms(const Samples& s) {
  if (s.empty()) return 0.0f;
  double sum = 0.0;
  for (const float v : s) sum += static_cast<double>(v) * v;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

void normalise(Samples& s, float target) {
  const float m = peak(s);
  if (m <= 0.0f) return;
  for (float& v : s) v *= target / m;
}

void fade_ends(Samples& s, float seconds) {
  // Half the buffer at most, so the two fades never overlap.
  const std::size_t n = std::min(s.size() / 2, static_cast<std::size_t>(samples_for(seconds)));
  for (std::size_t i = 0; i < n; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(n);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

}  // namespace sc::art
