#include "sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "music.h"
#include "waiting.h"

namespace sc::art {
namespace {

Samples of_length(float seconds) { return Samples(static_cast<std::size_t>(samples_for(seconds))); }

// A short knock: a falling sine body and a band-passed tick. Heard at every hit, so soft.
Samples make_hit() {
  Samples s = of_length(0.11f);
  Noise noise(0x1234567u);
  Svf band;
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float f = 120.0f + 260.0f * std::exp(-t / 0.012f);
    const float body = sine(advance(phase, f)) * std::exp(-t / 0.03f);
    const float tick = band.process(noise.next(), 2200.0f, 1.2f).band * std::exp(-t / 0.005f);
    s[i] = std::tanh(1.4f * (body + 1.6f * tick)) * Adsr{0.0008f, 0.05f, 0.3f, 0.03f}.at(t, 0.08f);
  }
  normalise(s, 0.75f);
  return s;
}

// A quick rising blip with a soft second harmonic: the most frequent sound, short and light.
Samples make_food_sound() {
  Samples s = of_length(0.14f);
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float f = 620.0f * std::pow(2.0f, std::min(t / 0.06f, 1.0f));  // an octave up in 60 ms
    advance(phase, f);
    const float tone = sine(phase) + 0.25f * sine(2.0f * phase) * std::exp(-t / 0.04f);
    s[i] = tone * Adsr{0.003f, 0.05f, 0.5f, 0.06f}.at(t, 0.08f);
  }
  normalise(s, 0.7f);
  return s;
}

// A glittering rising arpeggio of bell tones (FM), longer and brighter than food.
Samples make_pickup_sound() {
  Samples s = of_length(0.6f);
  constexpr std::array<float, 4> kNotes = {76, 79, 84, 88};  // E5 G5 C6 E6
  for (std::size_t n = 0; n < kNotes.size(); ++n) {
    const std::size_t first = static_cast<std::size_t>(samples_for(0.06f * static_cast<float>(n)));
    const float hz = midi_hz(kNotes[n]);
    float carrier = 0.0f, modulator = 0.0f;
    for (std::size_t i = first; i < s.size(); ++i) {
      const float t = static_cast<float>(i - first) * kDt;
      advance(carrier, hz);
      advance(modulator, 1.41f * hz);  // an inharmonic ratio rings like a small bell
      const float index = 1.6f * std::exp(-t / 0.05f);
      const float bell = std::sin(kTau * carrier + index * sine(modulator));
      s[i] += bell * Adsr{0.002f, 0.2f, 0.0f, 0.1f}.at(t, 0.3f) * (n == kNotes.size() - 1 ? 1.2f : 0.8f);
    }
  }
  fade_ends(s, 0.003f);
  normalise(s, 0.7f);
  return s;
}

// A spent block: a soft pop that falls away, band-passed noise sweeping down over a sinking tone.
Samples make_spent() {
  Samples s = of_length(0.4f);
  Noise noise(0x5BE27u);
  Svf band;
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float sweep = 3200.0f * std::exp(-t / 0.09f) + 350.0f;
    const float dust = band.process(noise.next(), sweep, 1.4f).band * std::exp(-t / 0.1f);
    const float tone = triangle(advance(phase, 540.0f * std::exp(-t / 0.25f))) * std::exp(-t / 0.07f);
    s[i] = (1.3f * dust + 0.8f * tone) * Adsr{0.002f, 0.12f, 0.4f, 0.15f}.at(t, 0.25f);
  }
  normalise(s, 0.7f);
  return s;
}

// An explosion: a sub thump, noise whose low-pass closes as it dies, and a soft saturation.
Samples make_bomb() {
  Samples s = of_length(1.1f);
  Noise noise(0xB00Bu);
  Svf rumble;
  OnePole crackleFilter;
  Noise crackles(0xC4AC);
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float cutoff = 180.0f + 5200.0f * std::exp(-t / 0.08f);
    const float roar = rumble.process(noise.next(), cutoff, 0.8f).low * std::exp(-t / 0.28f);
    const float f = 36.0f + 90.0f * std::exp(-t / 0.06f);
    const float thump = sine(advance(phase, f)) * std::exp(-t / 0.2f);
    const float pop = crackles.next() > 0.985f ? crackles.next() : 0.0f;  // sparse debris
    const float debris = crackleFilter.low(pop, 3000.0f) * std::exp(-t / 0.35f) * std::min(t / 0.05f, 1.0f);
    s[i] = std::tanh(1.8f * (1.5f * roar + thump + 2.0f * debris)) * Adsr{0.002f, 0.3f, 0.5f, 0.6f}.at(t, 0.5f);
  }
  normalise(s, 0.8f);
  return s;
}

// The double-speed loop, exactly 2 s: a driving sixteenth-note pulse of filtered saws with
// a filter that opens and closes once per loop, and a rushing air band. Note tails wrap
// and the filters run in their loop state, so it repeats without a seam.
Samples make_power_loop() {
  constexpr float kLength = 2.0f;
  constexpr float kSixteenth = kLength / 16.0f;
  Samples s = of_length(kLength);
  constexpr std::array<float, 16> kPattern = {45, 57, 52, 57, 45, 57, 55, 57, 45, 57, 52, 57, 48, 60, 55, 60};
  for (std::size_t k = 0; k < kPattern.size(); ++k) {
    const float hz = midi_hz(kPattern[k]);
    const Adsr env{0.003f, 0.06f, 0.35f, 0.04f};
    const float gate = kSixteenth * 0.7f;
    Samples note = of_length(env.length(gate));
    float a = 0.0f, b = 0.5f;
    for (std::size_t i = 0; i < note.size(); ++i) {
      const float t = static_cast<float>(i) * kDt;
      const float fa = hz * 0.997f, fb = hz * 1.003f;
      note[i] = 0.5f * (saw(advance(a, fa), fa * kDt) + saw(advance(b, fb), fb * kDt)) * env.at(t, gate);
    }
    mix(s, note, static_cast<std::size_t>(samples_for(kSixteenth * static_cast<float>(k))), k % 4 == 0 ? 1.0f : 0.7f,
        true);
  }
  Noise noise(0xA1Bu);
  Svf tone, air;
  std::size_t i = 0;
  process_loop(s, [&](float x) {
    const float t = static_cast<float>(i) * kDt;
    i = (i + 1) % s.size();
    const float lfo = 0.5f - 0.5f * std::cos(kTau * t / kLength);  // one sweep per loop
    const float body = tone.process(x, 500.0f + 2200.0f * lfo, 1.3f).low;
    const float rush = air.process(noise.next(), 2500.0f + 2500.0f * lfo, 0.7f).band * (0.3f + 0.7f * lfo);
    return body + 0.1f * rush;
  });
  normalise(s, 0.55f);
  return s;
}

// A button: a tiny wooden tick, high and brief.
Samples make_click() {
  Samples s = of_length(0.05f);
  Noise noise(0xC11Cu);
  Svf band;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float tone = sine(1750.0f * t) * std::exp(-t / 0.007f) + 0.5f * sine(880.0f * t) * std::exp(-t / 0.012f);
    const float tick = band.process(noise.next(), 3500.0f, 1.5f).band * std::exp(-t / 0.002f);
    s[i] = (tone + 0.6f * tick) * Adsr{0.0005f, 0.02f, 0.2f, 0.02f}.at(t, 0.03f);
  }
  normalise(s, 0.55f);
  return s;
}

// Game over: a falling minor phrase on a soft lead over a low chord, the last note sinking.
Samples make_gameover() {
  Samples s = of_length(2.0f);
  struct Tone {
    float start, gate, note, slide;
  };
  constexpr std::array<Tone, 4> kTones = {
      {{0.0f, 0.2f, 72, 0}, {0.22f, 0.2f, 67, 0}, {0.44f, 0.2f, 63, 0}, {0.66f, 0.75f, 60, -1}}};
  for (const Tone& tone : kTones) {
    const Adsr env{0.008f, 0.15f, 0.45f, 0.3f};
    const std::size_t first = static_cast<std::size_t>(samples_for(tone.start));
    float phase = 0.0f, vib = 0.0f;
    Svf filter;
    for (std::size_t i = first; i < s.size(); ++i) {
      const float t = static_cast<float>(i - first) * kDt;
      if (t >= env.length(tone.gate)) break;
      const float bend = tone.slide * std::clamp((t - 0.25f) / 0.5f, 0.0f, 1.0f);
      const float f = midi_hz(tone.note + bend) * (1.0f + 0.006f * sine(advance(vib, 5.0f)) * std::min(t / 0.3f, 1.0f));
      advance(phase, f);
      const float raw = 0.6f * triangle(phase) + 0.4f * saw(phase, f * kDt);
      s[i] += filter.process(raw, 1800.0f, 0.8f).low * env.at(t, tone.gate);
    }
  }
  // C minor underneath, swelling in and dying away with the last note.
  for (const float note : {48.0f, 55.0f, 63.0f}) {
    const Adsr env{0.3f, 0.6f, 0.6f, 0.6f};
    const float hz = midi_hz(note);
    float phase = 0.0f;
    Svf filter;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const float t = static_cast<float>(i) * kDt;
      advance(phase, hz);
      s[i] += 0.12f * filter.process(saw(phase, hz * kDt), 700.0f, 0.6f).low * env.at(t, 1.3f);
    }
  }
  fade_ends(s, 0.005f);
  normalise(s, 0.7f);
  return s;
}

// The splash sting: a quick rising major arpeggio of soft bells ending on a held octave,
// under a second so it is over before the menu's music starts.
Samples make_sting() {
  Samples s = of_length(0.9f);
  constexpr std::array<float, 4> kNotes = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (std::size_t n = 0; n < kNotes.size(); ++n) {
    const std::size_t first = static_cast<std::size_t>(samples_for(0.07f * static_cast<float>(n)));
    const float hz = midi_hz(kNotes[n]);
    const float hold = n + 1 == kNotes.size() ? 0.35f : 0.08f;
    const Adsr env{0.004f, 0.12f, 0.5f, 0.3f};
    float carrier = 0.0f, modulator = 0.0f;
    for (std::size_t i = first; i < s.size(); ++i) {
      const float t = static_cast<float>(i - first) * kDt;
      if (t >= env.length(hold)) break;
      advance(carrier, hz);
      advance(modulator, 2.0f * hz);  // a harmonic ratio: warm, not clangy
      const float index = 1.2f * std::exp(-t / 0.08f);
      s[i] += 0.3f * sine(carrier + index * sine(modulator) / kTau) * env.at(t, hold);
    }
  }
  fade_ends(s, 0.005f);
  normalise(s, 0.6f);
  return s;
}

}  // namespace

std::vector<SoundRecipe> sound_recipes() {
  return {
      {"hit", {}, make_hit},           {"food", {}, make_food_sound},   {"pickup", {}, make_pickup_sound},
      {"spent", {}, make_spent},       {"bomb", {}, make_bomb},         {"power_loop", {}, make_power_loop},
      {"click", {}, make_click},       {"gameover", {}, make_gameover}, {"music", {}, make_music, 0.2f},
      {"sting", {}, make_sting, 0.2f},
  };
}

}  // namespace sc::art
