// tools/assetgen/synth.h: the building blocks of the game's sounds: tones with harmonics and
// envelopes, bells, noise, and a small room reverb. Mono float samples at 44.1 kHz.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 44100;

struct Pcm {
  std::vector<float> samples;  // mono, -1..1
  double seconds() const { return double(samples.size()) / kSampleRate; }
};

double NoteHz(int midi);  // 69 = A4 = 440 Hz

struct Tone {
  double hz = 440;
  double glideTo = 0;  // end frequency of a pitch glide over the note; 0 = none
  double attack = 0.005, decay = 0.3, sustain = 0.0, release = 0.05;
  double length = 0.3;  // time until the release starts
  double gain = 0.5;
  std::vector<double> harmonics = {1.0};  // amplitude of partial k+1
  double harmonicDecay = 0;  // upper partials fade faster (per second, times the partial)
  double vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
};

// Adds a tone starting at `start` seconds. With `wrap`, what runs past the end continues at
// the beginning, so a looped track has no seam.
void AddTone(Pcm& out, double start, const Tone& t, bool wrap = false);
// A struck-bell voice (two-operator FM), bright and short.
void AddBell(Pcm& out, double start, double hz, double length, double gain, bool wrap = false);
// Filtered noise: `lowHz`..`highHz` sweeps the filter over the burst.
void AddNoise(Pcm& out, double start, double length, double gain, double lowHz, double highHz,
              uint32_t seed, bool wrap = false);

// Small-room reverb (parallel combs into all-passes). With `loop`, the tail of the end feeds
// the beginning as it would when the track repeats.
void Reverb(Pcm& pcm, double wet, double roomSize, bool loop = false);
// Gentle fade-in and fade-out of a few milliseconds so a one-shot never starts or ends with a
// jump.
void Declick(Pcm& pcm, double fadeSeconds = 0.004);
// Scales to the given peak (a little headroom keeps the encoded file from clipping).
void Normalize(Pcm& pcm, double peak = 0.85);

}  // namespace assetgen
