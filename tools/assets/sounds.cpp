#include "sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "shapes.h"
#include "waiting.h"

namespace sc::art {
namespace {

constexpr float kDt = 1.0f / static_cast<float>(kRate);

int samples_for(float seconds) { return static_cast<int>(std::lround(seconds * static_cast<float>(kRate))); }

// Small deterministic noise source (xorshift32).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// One-pole low-pass filter.
class LowPass {
 public:
  float process(float x, float cutoff) {
    const float k = 1.0f - std::exp(-kTau * cutoff * kDt);
    y_ += k * (x - y_);
    return y_;
  }

 private:
  float y_ = 0.0f;
};

float midi_hz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Band-limited correction for the square wave's jumps.
float poly_blep(float t, float dt) {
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

float square(float phase, float dt, float duty) {
  float v = phase < duty ? 1.0f : -1.0f;
  v += poly_blep(phase, dt);
  v -= poly_blep(std::fmod(phase + 1.0f - duty, 1.0f), dt);
  return v;
}

float triangle(float phase) { return 4.0f * std::abs(phase - 0.5f) - 1.0f; }

float sine(float phase) { return std::sin(kTau * phase); }

// Linear attack, then a power-curve decay that reaches zero exactly at `len`.
float envelope(float t, float attack, float len, float curve) {
  if (t < 0.0f || t >= len) return 0.0f;
  if (t < attack) return t / attack;
  return std::pow(1.0f - (t - attack) / (len - attack), curve);
}

void normalise(Samples& s, float peak) {
  float m = 0.0f;
  for (const float v : s) m = std::max(m, std::abs(v));
  if (m <= 0.0f) return;
  for (float& v : s) v *= peak / m;
}

// Short fades at both ends so a one-shot never clicks.
void fade_ends(Samples& s, float seconds) {
  const std::size_t n = std::min(s.size() / 2, static_cast<std::size_t>(samples_for(seconds)));
  for (std::size_t i = 0; i < n; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(n);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

Samples make_hit() {
  Samples s(static_cast<std::size_t>(samples_for(0.08f)));
  Noise noise(0x1234567u);
  LowPass lp;
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float f = 95.0f + 200.0f * std::exp(-t / 0.012f);
    phase = std::fmod(phase + f * kDt, 1.0f);
    const float body = sine(phase) * std::exp(-t / 0.028f);
    const float click = lp.process(noise.next(), 3500.0f) * std::exp(-t / 0.006f);
    s[i] = std::tanh(1.6f * (0.9f * body + 1.2f * click)) * envelope(t, 0.001f, 0.08f, 0.6f);
  }
  normalise(s, 0.8f);
  return s;
}

Samples make_food_sound() {
  Samples s(static_cast<std::size_t>(samples_for(0.12f)));
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float f = 560.0f * std::pow(1300.0f / 560.0f, std::min(t / 0.07f, 1.0f));
    phase = std::fmod(phase + f * kDt, 1.0f);
    s[i] = (0.7f * sine(phase) + 0.2f * square(phase, f * kDt, 0.5f)) * envelope(t, 0.004f, 0.12f, 2.0f);
  }
  normalise(s, 0.7f);
  return s;
}

Samples make_pickup_sound() {
  Samples s(static_cast<std::size_t>(samples_for(0.3f)));
  constexpr std::array<float, 4> kNotes = {84, 88, 91, 96};
  for (std::size_t n = 0; n < kNotes.size(); ++n) {
    const float start = 0.055f * static_cast<float>(n);
    const float len = 0.3f - start;
    const float f = midi_hz(kNotes[n]);
    const int first = samples_for(start);
    for (int i = first; i < static_cast<int>(s.size()); ++i) {
      const float t = static_cast<float>(i - first) * kDt;
      const float e = envelope(t, 0.003f, len, 1.0f) * std::exp(-t / 0.07f);
      const float tone = sine(f * t) + 0.3f * sine(2.0f * f * t) + 0.15f * sine(3.01f * f * t) * std::exp(-t / 0.02f);
      s[static_cast<std::size_t>(i)] += tone * e;
    }
  }
  fade_ends(s, 0.002f);
  normalise(s, 0.7f);
  return s;
}

Samples make_bomb() {
  Samples s(static_cast<std::size_t>(samples_for(0.6f)));
  Noise noise(0xB00Bu);
  LowPass lp1;
  LowPass lp2;
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float cutoff = 250.0f + 4500.0f * std::exp(-t / 0.07f);
    const float rumble = lp2.process(lp1.process(noise.next(), cutoff), cutoff) * std::exp(-t / 0.16f);
    const float f = 32.0f + 80.0f * std::exp(-t / 0.05f);
    phase = std::fmod(phase + f * kDt, 1.0f);
    const float thump = sine(phase) * std::exp(-t / 0.14f);
    s[i] = std::tanh(2.2f * (1.6f * rumble + 0.9f * thump)) * envelope(t, 0.002f, 0.6f, 0.7f);
  }
  normalise(s, 0.9f);
  return s;
}

// Exactly one second: every partial and the pulse complete whole cycles, so the loop is seamless.
Samples make_power_loop() {
  Samples s(static_cast<std::size_t>(kRate));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float pulse = 0.55f + 0.45f * (0.5f - 0.5f * std::cos(kTau * 4.0f * t));
    const float hum = sine(110.0f * t) + 0.5f * sine(220.0f * t) + 0.25f * sine(330.0f * t);
    const float shimmer = 0.12f * sine(880.0f * t) * (0.5f - 0.5f * std::cos(kTau * 8.0f * t));
    s[i] = (hum * pulse + shimmer);
  }
  normalise(s, 0.35f);
  return s;
}

Samples make_click() {
  Samples s(static_cast<std::size_t>(samples_for(0.04f)));
  Noise noise(0xC11Cu);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float tone = sine(1800.0f * t) * std::exp(-t / 0.006f) + 0.5f * sine(900.0f * t) * std::exp(-t / 0.012f);
    s[i] = (tone + 0.3f * noise.next() * std::exp(-t / 0.0015f)) * envelope(t, 0.0005f, 0.04f, 1.0f);
  }
  normalise(s, 0.6f);
  return s;
}

Samples make_gameover() {
  Samples s(static_cast<std::size_t>(samples_for(0.7f)));
  struct Tone {
    float start, len, note, slide;
  };
  constexpr std::array<Tone, 3> kTones = {{{0.0f, 0.2f, 67, 0}, {0.18f, 0.2f, 64, 0}, {0.36f, 0.34f, 60, -3}}};
  LowPass lp;
  for (const Tone& tone : kTones) {
    const int first = samples_for(tone.start);
    float phase = 0.0f;
    for (int i = first; i < static_cast<int>(s.size()); ++i) {
      const float t = static_cast<float>(i - first) * kDt;
      if (t >= tone.len) break;
      const float f = midi_hz(tone.note + tone.slide * std::clamp((t - 0.08f) / (tone.len - 0.08f), 0.0f, 1.0f));
      phase = std::fmod(phase + f * kDt, 1.0f);
      const float v = 0.45f * square(phase, f * kDt, 0.5f) + 0.6f * triangle(phase);
      s[static_cast<std::size_t>(i)] += v * envelope(t, 0.006f, tone.len, 1.3f);
    }
  }
  for (float& v : s) v = lp.process(v, 2500.0f);
  fade_ends(s, 0.003f);
  normalise(s, 0.7f);
  return s;
}

// Two bars at 120 bpm (exactly 4 s). Notes are mixed with wrap-around indexing, so
// anything ringing past the end lands at the start and the loop is seamless.
Samples make_music() {
  constexpr float kBeat = 0.5f;
  Samples s(static_cast<std::size_t>(samples_for(8 * kBeat)));
  const std::size_t n = s.size();
  auto add_note = [&](float beat, float beats, float note, bool lead) {
    const std::size_t first = static_cast<std::size_t>(samples_for(beat * kBeat));
    const float len = beats * kBeat;
    const float f = midi_hz(note);
    const int count = samples_for(len);
    float phase = 0.0f;
    for (int i = 0; i < count; ++i) {
      const float t = static_cast<float>(i) * kDt;
      phase = std::fmod(phase + f * kDt, 1.0f);
      const float release = std::clamp((len - t) / 0.03f, 0.0f, 1.0f);
      float v = 0.0f;
      if (lead) {
        const float e = std::min(t / 0.005f, 1.0f) * (0.55f + 0.45f * std::exp(-t / 0.08f)) * release;
        v = 0.22f * square(phase, f * kDt, 0.25f) * e;
      } else {
        const float e = std::min(t / 0.004f, 1.0f) * (0.5f + 0.5f * std::exp(-t / 0.12f)) * release;
        v = 0.55f * triangle(phase) * e;
      }
      s[(first + static_cast<std::size_t>(i)) % n] += v;
    }
  };

  // C | G | Am | F, two beats each; bass walks root, octave, fifth, octave.
  constexpr std::array<float, 4> kRoots = {48, 43, 45, 41};
  constexpr std::array<float, 4> kWalk = {0, 12, 7, 12};
  for (std::size_t chord = 0; chord < kRoots.size(); ++chord) {
    for (std::size_t k = 0; k < kWalk.size(); ++k) {
      add_note(static_cast<float>(chord * 2) + 0.5f * static_cast<float>(k), 0.45f, kRoots[chord] + kWalk[k], false);
    }
  }
  struct Step {
    float beat, len, note;
  };
  constexpr std::array<Step, 14> kMelody = {{{0.0f, 0.5f, 76}, {0.5f, 0.5f, 79}, {1.0f, 0.5f, 84}, {1.5f, 0.5f, 79},
                                             {2.0f, 0.5f, 83}, {2.5f, 0.5f, 79}, {3.0f, 1.0f, 86}, {4.0f, 0.5f, 84},
                                             {4.5f, 0.5f, 81}, {5.0f, 0.5f, 76}, {5.5f, 0.5f, 81}, {6.0f, 0.5f, 77},
                                             {6.5f, 0.5f, 81}, {7.0f, 1.0f, 79}}};
  for (const Step& step : kMelody) add_note(step.beat, step.len * 0.9f, step.note, true);

  // Soft hi-hat on the off-beats.
  Noise noise(0x5EEDu);
  for (int beat = 0; beat < 8; ++beat) {
    const std::size_t first = static_cast<std::size_t>(samples_for((static_cast<float>(beat) + 0.5f) * kBeat));
    float prev = 0.0f;
    for (int i = 0; i < samples_for(0.03f); ++i) {
      const float t = static_cast<float>(i) * kDt;
      const float x = noise.next();
      const float high = x - prev;  // crude high-pass keeps only the hiss
      prev = x;
      s[(first + static_cast<std::size_t>(i)) % n] += 0.05f * high * std::exp(-t / 0.008f);
    }
  }
  normalise(s, 0.35f);
  return s;
}

void put_u16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::vector<SoundRecipe> sound_recipes() {
  return {
      {"hit", {}, make_hit},
      {"food", {}, make_food_sound},
      {"pickup", waits::kSoundEffects, make_pickup_sound},
      {"bomb", waits::kSoundEffects, make_bomb},
      {"power_loop", waits::kSoundEffects, make_power_loop},
      {"click", {}, make_click},
      {"gameover", waits::kSoundEffects, make_gameover},
      {"music", waits::kMusic, make_music},
  };
}

bool save_wav(const Samples& samples, const std::filesystem::path& path) {
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + data_bytes);
  out += "RIFF";
  put_u32(out, 36 + data_bytes);
  out += "WAVEfmt ";
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, 1);  // mono
  put_u32(out, kRate);
  put_u32(out, kRate * 2);  // byte rate
  put_u16(out, 2);          // block align
  put_u16(out, 16);         // bits per sample
  out += "data";
  put_u32(out, data_bytes);
  for (const float v : samples) {
    const auto q = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    put_u16(out, static_cast<std::uint16_t>(q));
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "make_assets: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace sc::art
