/*
 * Builds sound clips by adding voices into a buffer of samples and then processing the whole
 * buffer. Tones, bells and noise bursts compute one sample at a time and all mix through Put,
 * which adds to what is there, so voices may overlap and come in any order. The buffer must
 * already have its full length, since nothing here extends it. Reverb, Declick and Normalize
 * rewrite the finished mix, so they belong after the last voice, with Normalize at the end because
 * the earlier steps change the peak.
 */
#include "tools/assetgen/synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {
constexpr double kTwoPi = 6.283185307179586;

double Envelope(const Tone& t, double time) {
  double level;
  if (time < t.attack) {
    level = time / t.attack;
  } else {
    double d = time - t.attack;
    // The floor on decay avoids dividing by zero. With sustain 0 the level is down to about 0.37
    // one decay time after the attack.
    level = t.sustain + (1 - t.sustain) * std::exp(-d / std::max(t.decay, 1e-4));
  }
  if (time > t.length) {
    double at =
        t.sustain + (1 - t.sustain) * std::exp(-(t.length - t.attack) / std::max(t.decay, 1e-4));
    level = std::min(level, at) * std::max(0.0, 1 - (time - t.length) / std::max(t.release, 1e-4));
  }
  return level;
}

void Put(Pcm& out, int64_t index, float v, bool wrap) {
  int64_t n = int64_t(out.samples.size());
  if (n == 0) return;
  // The second modulo handles negative positions: with n = 100, index -3 gives 97. Without wrap,
  // samples outside the clip are dropped.
  if (wrap) index = ((index % n) + n) % n;
  if (index >= 0 && index < n) out.samples[size_t(index)] += v;
}

}  // namespace

// Twelve semitones double the frequency: 69 gives 440 Hz and 81 gives 880 Hz.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

void AddTone(Pcm& out, double start, const Tone& t, bool wrap) {
  double total = t.length + t.release;
  int64_t n = int64_t(total * kSampleRate), s0 = int64_t(std::llround(start * kSampleRate));
  // Each harmonic accumulates its own phase, so glides and vibrato bend the pitch without jumps in
  // the waveform.
  std::vector<double> phase(t.harmonics.size(), 0.0);
  for (int64_t i = 0; i < n; ++i) {
    double time = double(i) / kSampleRate;
    double hz = t.hz;
    if (t.glideTo > 0)
      hz = t.hz * std::pow(t.glideTo / t.hz, std::min(1.0, time / std::max(t.length, 1e-3)));
    if (t.vibratoDepth > 0)
      hz *= std::pow(2.0, t.vibratoDepth / 12 * std::sin(kTwoPi * t.vibratoHz * time) *
                              std::min(1.0, time * 4));
    double v = 0;
    for (size_t k = 0; k < t.harmonics.size(); ++k) {
      double partialHz = hz * double(k + 1);
      // Partials close to half the sample rate would alias; higher ones are higher still, so the
      // loop can stop.
      if (partialHz > kSampleRate * 0.45) break;
      phase[k] += kTwoPi * partialHz / kSampleRate;
      v += t.harmonics[k] * std::exp(-t.harmonicDecay * double(k) * time) * std::sin(phase[k]);
    }
    Put(out, s0 + i, float(v * Envelope(t, time) * t.gain), wrap);
  }
}

// Frequency modulation at 3.5 times the pitch gives inharmonic, bell-like overtones. The envelope
// ends near exp(-4.5), about 1% of its peak.
void AddBell(Pcm& out, double start, double hz, double length, double gain, bool wrap) {
  int64_t n = int64_t(length * kSampleRate), s0 = int64_t(std::llround(start * kSampleRate));
  for (int64_t i = 0; i < n; ++i) {
    double t = double(i) / kSampleRate;
    double index = 2.2 * std::exp(-t * 6);  // brightness fades as the bell rings out
    double mod = std::sin(kTwoPi * hz * 3.5 * t) * index;
    double env = std::min(1.0, t / 0.002) * std::exp(-t * 4.5 / length);
    double v =
        std::sin(kTwoPi * hz * t + mod) * env + 0.25 * std::sin(kTwoPi * hz * 2.0 * t) * env * env;
    Put(out, s0 + i, float(v * gain), wrap);
  }
}

void AddNoise(Pcm& out, double start, double length, double gain, double lowHz, double highHz,
              uint32_t seed, bool wrap) {
  int64_t n = int64_t(length * kSampleRate), s0 = int64_t(std::llround(start * kSampleRate));
  uint32_t state = seed * 2654435761u + 1;
  double lp = 0, bp = 0;
  for (int64_t i = 0; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    double white = (double(state >> 8) / double(1 << 24)) * 2 - 1;
    double t = double(i) / n;
    // The sweep is geometric: from 400 to 6000 Hz it passes about 1549 Hz halfway. Both
    // frequencies must be positive.
    double fc = lowHz * std::pow(highHz / lowHz, t);
    // The cap holds f near 1.18; with this damping the filter becomes unstable above about 1.42.
    double f = 2 * std::sin(3.14159265 * std::min(fc, kSampleRate * 0.2) / kSampleRate);
    // State-variable band-pass around fc.
    double hp = white - lp - 0.7 * bp;
    bp += f * hp;
    lp += f * bp;
    double env = std::min(1.0, t * 20) * std::pow(1 - t, 2);
    Put(out, s0 + i, float(bp * env * gain), wrap);
  }
}

void Reverb(Pcm& pcm, double wet, double room, bool loop) {
  const int combLen[4] = {1557, 1617, 1491, 1422};
  const int apLen[2] = {225, 556};
  std::vector<std::vector<float>> comb(4), ap(2);
  // room scales only the comb delays and must leave each at least one sample long, as the index
  // wraps modulo the size.
  for (int i = 0; i < 4; ++i) comb[i].assign(size_t(combLen[i] * room), 0.f);
  for (int i = 0; i < 2; ++i) ap[i].assign(size_t(apLen[i]), 0.f);
  std::vector<size_t> ci(4, 0), ai(2, 0);
  std::vector<float> filt(4, 0.f);
  const float feedback = 0.78f, damp = 0.3f;
  const std::vector<float> dry = pcm.samples;
  // A loop runs through twice so the tail of the end is present at the start.
  int passes = loop ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (size_t i = 0; i < dry.size(); ++i) {
      float in = dry[i] * 0.25f, acc = 0;
      for (int c = 0; c < 4; ++c) {
        float y = comb[c][ci[c]];
        filt[c] = y * (1 - damp) + filt[c] * damp;
        comb[c][ci[c]] = in + filt[c] * feedback;
        ci[c] = (ci[c] + 1) % comb[c].size();
        acc += y;
      }
      for (int a = 0; a < 2; ++a) {
        float b = ap[a][ai[a]];
        float o = -acc + b;
        ap[a][ai[a]] = acc + b * 0.5f;
        ai[a] = (ai[a] + 1) % ap[a].size();
        acc = o;
      }
      // The first pass of a loop only fills the delay lines.
      if (pass == passes - 1) pcm.samples[i] = float(dry[i] * (1 - wet) + acc * wet);
    }
}

void Declick(Pcm& pcm, double fade) {
  // Capping at half the clip keeps the two fades from overlapping.
  size_t n = std::min(pcm.samples.size() / 2, size_t(fade * kSampleRate));
  for (size_t i = 0; i < n; ++i) {
    float g = float(i) / float(n);
    pcm.samples[i] *= g;
    pcm.samples[pcm.samples.size() - 1 - i] *= g;
  }
}

void Normalize(Pcm& pcm, double peak) {
  float m = 0;
  for (float s : pcm.samples) m = std::max(m, std::fabs(s));
  // Silence has no peak to scale by.
  if (m <= 0) return;
  float g = float(peak / m);
  for (float& s : pcm.samples) s *= g;
}

}  // namespace assetgen
