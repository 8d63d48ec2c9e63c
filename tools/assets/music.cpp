#include "music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace sc::art {
namespace {

constexpr float kBeat = 60.0f / kMusicBpm;  // seconds
constexpr int kBeatsPerBar = 4;

std::size_t at_beat(float beat) { return static_cast<std::size_t>(samples_for(beat * kBeat)); }

// ---- instruments: each renders one note from its start to the end of its release -------

// Lead: a saw softened by a triangle, through a low-pass that closes after the attack, with
// a vibrato that fades in on held notes.
Samples lead_note(float note, float gate) {
  const Adsr env{0.012f, 0.25f, 0.55f, 0.14f};
  Samples s(static_cast<std::size_t>(samples_for(env.length(gate))));
  const float hz = midi_hz(note);
  Svf filter;
  float phase = 0.0f, vibPhase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float vibDepth = 0.008f * std::clamp((t - 0.18f) / 0.25f, 0.0f, 1.0f);  // fraction of the pitch
    const float f = hz * (1.0f + vibDepth * sine(advance(vibPhase, 5.2f)));
    advance(phase, f);
    const float raw = 0.55f * saw(phase, f * kDt) + 0.45f * triangle(phase);
    const float cutoff = 1300.0f + 1700.0f * std::exp(-t / 0.09f);
    s[i] = filter.process(raw, cutoff, 0.9f).low * env.at(t, gate);
  }
  return s;
}

// Pad: three slightly detuned saws under a dark low-pass, slow to swell and to fade.
Samples pad_note(float note, float gate) {
  const Adsr env{0.45f, 0.8f, 0.75f, 0.7f};
  Samples s(static_cast<std::size_t>(samples_for(env.length(gate))));
  const float hz = midi_hz(note);
  constexpr std::array<float, 3> kDetune = {-0.004f, 0.0f, 0.0045f};
  std::array<float, 3> phases = {0.0f, 0.33f, 0.71f};
  Svf filter;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    float raw = 0.0f;
    for (std::size_t v = 0; v < phases.size(); ++v) {
      const float f = hz * (1.0f + kDetune[v]);
      raw += saw(advance(phases[v], f), f * kDt);
    }
    s[i] = filter.process(raw / 3.0f, 850.0f, 0.6f).low * env.at(t, gate);
  }
  return s;
}

// Bass: a round sine with a little filtered saw for edge, plucked.
Samples bass_note(float note, float gate) {
  const Adsr env{0.004f, 0.22f, 0.6f, 0.06f};
  Samples s(static_cast<std::size_t>(samples_for(env.length(gate))));
  const float hz = midi_hz(note);
  Svf filter;
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    advance(phase, hz);
    const float edge = filter.process(saw(phase, hz * kDt), 250.0f + 700.0f * std::exp(-t / 0.05f), 0.8f).low;
    s[i] = (0.8f * sine(phase) + 0.45f * edge) * env.at(t, gate);
  }
  return s;
}

// Pluck: two-operator FM, the brightness dying away faster than the note (a soft mallet).
Samples pluck_note(float note, float gate) {
  const Adsr env{0.002f, 0.28f, 0.0f, 0.08f};
  Samples s(static_cast<std::size_t>(samples_for(env.length(gate))));
  const float hz = midi_hz(note);
  float carrier = 0.0f, modulator = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float index = 1.6f * std::exp(-t / 0.06f);
    advance(modulator, 2.0f * hz);
    advance(carrier, hz);
    s[i] = std::sin(kTau * carrier + index * sine(modulator)) * env.at(t, gate);
  }
  return s;
}

// ---- drums --------------------------------------------------------------------------

Samples kick() {
  Samples s(static_cast<std::size_t>(samples_for(0.4f)));
  Noise noise(0x4B1Cu);
  OnePole click;
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float f = 48.0f + 110.0f * std::exp(-t / 0.035f);
    const float body = sine(advance(phase, f)) * std::exp(-t / 0.16f);
    const float snap = click.low(noise.next(), 2500.0f) * std::exp(-t / 0.004f);
    s[i] = (body + 0.6f * snap) * std::min(t / 0.0015f, 1.0f) * std::clamp((0.4f - t) / 0.05f, 0.0f, 1.0f);
  }
  return s;
}

// A clap: three quick bursts of band-passed noise and a longer tail, over a short tone.
Samples clap() {
  Samples s(static_cast<std::size_t>(samples_for(0.3f)));
  Noise noise(0xC1A9u);
  Svf band;
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    float env = 0.0f;
    for (int burst = 0; burst < 3; ++burst) {
      const float u = t - 0.011f * static_cast<float>(burst);
      if (u >= 0.0f) env = std::max(env, std::exp(-u / 0.006f));
    }
    env = std::max(env, 0.7f * std::exp(-std::max(t - 0.022f, 0.0f) / 0.09f) * (t >= 0.022f ? 1.0f : 0.0f));
    const float hiss = band.process(noise.next(), 1400.0f, 1.1f).band;
    const float tone = sine(advance(phase, 190.0f)) * std::exp(-t / 0.035f);
    s[i] = (1.4f * hiss * env + 0.35f * tone) * std::clamp((0.3f - t) / 0.04f, 0.0f, 1.0f);
  }
  return s;
}

// A hat: noise with everything below the top octave filtered away; `decay` tells closed from open.
Samples hat(float decay, std::uint32_t seed) {
  const float len = decay * 6.0f;
  Samples s(static_cast<std::size_t>(samples_for(len)));
  Noise noise(seed);
  Svf high;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) * kDt;
    const float hiss = high.process(noise.next(), 6500.0f, 0.8f).high;
    s[i] = hiss * std::exp(-t / decay) * std::min(t / 0.001f, 1.0f) * std::clamp((len - t) / 0.01f, 0.0f, 1.0f);
  }
  return s;
}

// ---- the score ----------------------------------------------------------------------

struct Chord {
  float root;                   // the bass note
  std::array<float, 3> voices;  // the pad's voicing
};

// Am F C G | Am F C G | F G Em Am | Dm G C E (the E leads back to the Am at the top).
constexpr Chord kAm{45, {57, 60, 64}}, kF{41, {57, 60, 65}}, kC{48, {55, 60, 64}}, kG{43, {55, 59, 62}},
    kEm{40, {55, 59, 64}}, kDm{38, {57, 62, 65}}, kE{40, {56, 59, 64}};
constexpr std::array<Chord, kMusicBars> kChords = {kAm, kF, kC, kG, kAm, kF, kC, kG, kF, kG, kEm, kAm, kDm, kG, kC, kE};

struct Note {
  float beat, beats, pitch;  // beat within its bar
};
using Bar = std::vector<Note>;

// Two-bar phrases: a question (bars 1-4), its answer (5-8), a higher middle (9-12) and a
// turn that falls onto G# to lead back to the A that opens the tune.
const std::array<Bar, kMusicBars> kMelody = {{
    {{0, 0.5f, 69}, {0.5f, 0.5f, 72}, {1, 1, 76}, {2, 0.5f, 74}, {2.5f, 1.5f, 72}},
    {{0, 1.5f, 77}, {1.5f, 0.5f, 76}, {2, 1, 72}},
    {{0, 0.5f, 72}, {0.5f, 0.5f, 76}, {1, 1, 79}, {2, 0.5f, 77}, {2.5f, 1.5f, 76}},
    {{0, 1, 74}, {1, 0.5f, 71}, {1.5f, 0.5f, 74}, {2, 1.5f, 74}},
    {{0, 0.5f, 69}, {0.5f, 0.5f, 72}, {1, 1, 76}, {2, 0.5f, 74}, {2.5f, 1.5f, 72}},
    {{0, 0.5f, 77}, {0.5f, 0.5f, 76}, {1, 0.5f, 77}, {1.5f, 0.5f, 79}, {2, 2, 81}},
    {{0, 1.5f, 79}, {1.5f, 0.5f, 77}, {2, 1, 76}, {3, 1, 72}},
    {{0, 2, 74}, {2, 0.5f, 71}, {2.5f, 0.5f, 74}, {3, 1, 79}},
    {{0, 1.5f, 81}, {1.5f, 0.5f, 79}, {2, 2, 77}},
    {{0, 1.5f, 79}, {1.5f, 0.5f, 77}, {2, 2, 74}},
    {{0, 1.5f, 76}, {1.5f, 0.5f, 74}, {2, 1, 71}, {3, 1, 76}},
    {{0, 3, 72}, {3, 0.5f, 74}, {3.5f, 0.5f, 76}},
    {{0, 1.5f, 77}, {1.5f, 0.5f, 76}, {2, 1, 74}, {3, 1, 77}},
    {{0, 1.5f, 79}, {1.5f, 0.5f, 77}, {2, 1, 74}, {3, 1, 71}},
    {{0, 1, 72}, {1, 1, 76}, {2, 1, 79}, {3, 1, 81}},
    {{0, 1.5f, 76}, {1.5f, 0.5f, 74}, {2, 2, 68}},
}};

// The bass under each bar: root, a pushed root, the fifth and the octave.
constexpr std::array<Note, 5> kBassLine = {
    {{0, 0.8f, 0}, {1.5f, 0.4f, 0}, {2, 0.8f, 7}, {3, 0.4f, 0}, {3.5f, 0.4f, 12}}};

// The pluck plays the chord upwards in eighths, from the fifth bar on.
constexpr std::array<int, 8> kArpOrder = {0, 1, 2, 1, 0, 1, 2, 1};

Samples render_melody() {
  Samples lead(at_beat(kMusicBars * kBeatsPerBar));
  for (std::size_t bar = 0; bar < kMelody.size(); ++bar) {
    for (const Note& n : kMelody[bar]) {
      const float start = static_cast<float>(bar * kBeatsPerBar) + n.beat;
      mix(lead, lead_note(n.pitch, n.beats * kBeat * 0.92f), at_beat(start), 1.0f, true);
    }
  }
  // A quiet dotted-eighth echo that keeps the lead from sounding dry.
  const std::size_t delay = at_beat(0.75f);
  Samples echo(delay, 0.0f);
  std::size_t pos = 0;
  OnePole dark;
  process_loop(lead, [&](float x) {
    const float back = echo[pos];
    echo[pos] = x + 0.35f * dark.low(back, 2500.0f);
    pos = (pos + 1) % delay;
    return x + 0.3f * back;
  });
  return lead;
}

Samples render_harmony() {
  const std::size_t length = at_beat(kMusicBars * kBeatsPerBar);
  Samples pad(length), bass(length), pluck(length);
  for (std::size_t bar = 0; bar < kChords.size(); ++bar) {
    const Chord& chord = kChords[bar];
    const float first = static_cast<float>(bar * kBeatsPerBar);
    for (const float v : chord.voices) mix(pad, pad_note(v, 4 * kBeat - 0.25f), at_beat(first), 1.0f, true);
    for (const Note& n : kBassLine) {
      mix(bass, bass_note(chord.root + n.pitch, n.beats * kBeat), at_beat(first + n.beat), 1.0f, true);
    }
    if (bar >= 4) {
      for (std::size_t k = 0; k < kArpOrder.size(); ++k) {
        const float pitch = chord.voices[static_cast<std::size_t>(kArpOrder[k])] + 12.0f;
        mix(pluck, pluck_note(pitch, 0.4f * kBeat), at_beat(first + 0.5f * static_cast<float>(k)), 1.0f, true);
      }
    }
  }
  Samples out(length);
  mix(out, pad, 0, 0.55f, false);
  mix(out, bass, 0, 0.9f, false);
  mix(out, pluck, 0, 0.16f, false);
  return out;
}

Samples render_drums() {
  const std::size_t length = at_beat(kMusicBars * kBeatsPerBar);
  Samples drums(length);
  const Samples k = kick(), c = clap(), closed = hat(0.018f, 0x4A7u), open = hat(0.11f, 0x0BE4u);
  for (int bar = 0; bar < kMusicBars; ++bar) {
    const float first = static_cast<float>(bar * kBeatsPerBar);
    const bool fill = bar % 8 == 7;  // the last bar of each half turns round with extra claps
    for (const float b : {0.0f, 2.0f}) mix(drums, k, at_beat(first + b), 1.0f, true);
    if (bar % 2 == 1) mix(drums, k, at_beat(first + 2.5f), 0.7f, true);
    for (const float b : {1.0f, 3.0f}) mix(drums, c, at_beat(first + b), 0.55f, true);
    if (fill) {
      for (const float b : {3.5f, 3.75f}) mix(drums, c, at_beat(first + b), 0.35f, true);
    }
    for (int e = 0; e < 8; ++e) {
      const float b = 0.5f * static_cast<float>(e);
      if (e == 7 && bar % 2 == 1) {
        mix(drums, open, at_beat(first + b), 0.22f, true);
      } else {
        mix(drums, closed, at_beat(first + b), e % 2 == 1 ? 0.28f : 0.16f, true);  // off-beats lean in
      }
    }
  }
  return drums;
}

}  // namespace

Samples make_music() {
  Samples lead = render_melody(), harmony = render_harmony(), drums = render_drums();
  Samples out(lead.size());
  mix(out, lead, 0, 0.55f, false);
  mix(out, harmony, 0, 0.45f, false);
  mix(out, drums, 0, 0.45f, false);
  // A gentle low-pass over the whole mix takes the fizz off the top.
  OnePole warm;
  process_loop(out, [&](float x) { return warm.low(x, 6000.0f); });
  normalise(out, 0.6f);
  return out;
}

}  // namespace sc::art
