// Sound design: short, soft and in one key (C major) so effects sit well over the music.
#include "tools/assetgen/sounds.h"

#include <cmath>
#include <stdexcept>

namespace assetgen {
namespace {

Pcm Silence(double seconds) {
  Pcm p;
  p.samples.assign(size_t(std::llround(seconds * kSampleRate)), 0.f);
  return p;
}

// A mellow plucked voice (marimba-like): strong fundamental, quickly fading overtones.
Tone Pluck(int midi, double length, double gain) {
  Tone t;
  t.hz = NoteHz(midi);
  t.attack = 0.003;
  t.decay = length * 0.45;
  t.length = length;
  t.release = 0.08;
  t.gain = gain;
  t.harmonics = {1.0, 0.0, 0.35, 0.0, 0.12};
  t.harmonicDecay = 9;
  return t;
}

// A soft electric-piano voice for chords.
Tone Keys(int midi, double length, double gain) {
  Tone t;
  t.hz = NoteHz(midi);
  t.attack = 0.01;
  t.decay = 0.6;
  t.sustain = 0.35;
  t.length = length;
  t.release = 0.25;
  t.gain = gain;
  t.harmonics = {1.0, 0.45, 0.18, 0.08};
  t.harmonicDecay = 3;
  return t;
}

// A bright brass-like voice for the fanfare.
Tone Brass(int midi, double length, double gain) {
  Tone t;
  t.hz = NoteHz(midi);
  t.attack = 0.03;
  t.decay = 0.4;
  t.sustain = 0.6;
  t.length = length;
  t.release = 0.2;
  t.gain = gain;
  t.harmonics = {1.0, 0.6, 0.45, 0.3, 0.2, 0.12, 0.07};
  t.harmonicDecay = 1.5;
  t.vibratoHz = 5.5;
  t.vibratoDepth = 0.12;
  return t;
}

Pcm TouchButton() {
  Pcm p = Silence(0.12);
  Tone t;
  t.hz = 1100;
  t.glideTo = 620;
  t.attack = 0.001;
  t.decay = 0.018;
  t.length = 0.05;
  t.release = 0.03;
  t.gain = 0.8;
  t.harmonics = {1.0, 0.25};
  AddTone(p, 0, t);
  AddNoise(p, 0, 0.015, 0.25, 3000, 1500, 7);
  Reverb(p, 0.12, 0.6);
  return p;
}

Pcm HeCheng() {
  Pcm p = Silence(1.0);
  const int notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
  for (int i = 0; i < 4; ++i) AddBell(p, i * 0.06, NoteHz(notes[i]), 0.7, 0.35);
  AddTone(p, 0.18, Pluck(72, 0.5, 0.25));
  AddNoise(p, 0, 0.35, 0.1, 4000, 9000, 11);
  Reverb(p, 0.3, 1.0);
  return p;
}

Pcm Pass() {
  Pcm p = Silence(1.8);
  const int run[] = {72, 76, 79};  // C5 E5 G5
  for (int i = 0; i < 3; ++i) AddTone(p, i * 0.13, Brass(run[i], 0.11, 0.3));
  for (int note : {72, 76, 79, 84}) AddTone(p, 0.42, Brass(note, 0.9, 0.2));
  for (int i = 0; i < 5; ++i) AddBell(p, 0.42 + i * 0.07, NoteHz(96 + (i % 2) * 7), 0.6, 0.1);
  Reverb(p, 0.3, 1.1);
  return p;
}

Pcm Fail() {
  Pcm p = Silence(1.4);
  const int notes[] = {67, 64, 60};  // G4 E4 C4, gently down
  for (int i = 0; i < 3; ++i) {
    Tone t = Keys(notes[i], i == 2 ? 0.6 : 0.22, 0.35);
    t.vibratoHz = 4.5;
    t.vibratoDepth = i == 2 ? 0.25 : 0;
    AddTone(p, i * 0.25, t);
  }
  AddTone(p, 0.5, Keys(48, 0.6, 0.2));
  Reverb(p, 0.3, 1.0);
  return p;
}

Pcm Skill() {
  Pcm p = Silence(0.9);
  AddNoise(p, 0, 0.5, 0.5, 400, 6000, 23);
  for (int i = 0; i < 6; ++i)
    AddBell(p, 0.2 + i * 0.05, NoteHz(84 + 2 * i + (i > 2 ? 1 : 0)), 0.45, 0.18);
  Tone rise = Pluck(60, 0.4, 0.3);
  rise.glideTo = NoteHz(84);
  AddTone(p, 0, rise);
  Reverb(p, 0.3, 1.0);
  return p;
}

Pcm CheHui() {
  Pcm p = Silence(0.45);
  Tone t;
  t.hz = 880;
  t.glideTo = 360;
  t.attack = 0.005;
  t.decay = 0.2;
  t.sustain = 0.3;
  t.length = 0.22;
  t.release = 0.1;
  t.gain = 0.5;
  t.harmonics = {1.0, 0.3, 0.1};
  AddTone(p, 0, t);
  AddTone(p, 0.2, Pluck(67, 0.15, 0.25));
  Reverb(p, 0.2, 0.8);
  return p;
}

Pcm Tip() {
  Pcm p = Silence(0.6);
  AddBell(p, 0, NoteHz(88), 0.45, 0.4);      // E6
  AddBell(p, 0.12, NoteHz(95), 0.45, 0.35);  // B6
  Reverb(p, 0.25, 0.9);
  return p;
}

Pcm Reset() {
  Pcm p = Silence(0.65);
  for (int i = 0; i < 5; ++i) {
    AddNoise(p, i * 0.055, 0.04, 0.5, 900 + 200 * i, 500, uint32_t(31 + i));
    AddTone(p, i * 0.055, Pluck(60 + 2 * i, 0.06, 0.15));
  }
  Tone up = Pluck(67, 0.25, 0.3);
  up.glideTo = NoteHz(79);
  AddTone(p, 0.3, up);
  Reverb(p, 0.2, 0.8);
  return p;
}

// 16 bars of 4/4 at 120 beats a minute over C G Am F, four times round: 32 s. Every voice is
// written with wrap-around and the reverb runs as a loop, so the end flows into the start.
Pcm GameBgm() {
  const double beat = 0.5, bar = 4 * beat;
  const int bars = 16;
  Pcm p = Silence(bars * bar);
  const int roots[4] = {48, 43, 45, 41};  // C3 G2 A2 F2
  const int chords[4][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69}};
  // Melody steps over the chord tones, one pattern per pair of bars.
  const int pattern[4][8] = {{0, 2, 1, 2, 0, 1, 2, 4},
                             {2, 1, 0, 1, 2, 4, 3, 2},
                             {4, 2, 3, 1, 2, 0, 1, 2},
                             {0, 1, 2, 3, 4, 3, 2, 1}};
  for (int b = 0; b < bars; ++b) {
    int c = b % 4;
    double t0 = b * bar;
    // Bass: root on 1 and 3, fifth on the off-beats.
    for (int k = 0; k < 4; ++k) {
      int note = k % 2 == 0 ? roots[c] : roots[c] + 7;
      Tone bass = Pluck(note, 0.4, 0.32);
      bass.harmonics = {1.0, 0.5, 0.2};
      AddTone(p, t0 + k * beat, bass, true);
    }
    // Chords on beats 2 and 4.
    for (int k : {1, 3})
      for (int n : chords[c]) AddTone(p, t0 + k * beat, Keys(n, 0.35, 0.07), true);
    // Melody: eighth notes, rests on a few steps so it breathes.
    const int* pat = pattern[(b / 4) % 4];
    int scale[5] = {chords[c][0] + 12, chords[c][1] + 12, chords[c][2] + 12, chords[c][0] + 24,
                    chords[c][1] + 24};
    for (int k = 0; k < 8; ++k) {
      if ((b % 2 == 1 && k == 7) || (k == 3 && b % 4 == 2)) continue;
      AddTone(p, t0 + k * beat / 2, Pluck(scale[pat[k]], 0.22, 0.16), true);
    }
    // Light percussion: soft kick on 1 and 3, shaker on the off-beats.
    for (int k : {0, 2}) {
      Tone kick;
      kick.hz = 110;
      kick.glideTo = 45;
      kick.attack = 0.002;
      kick.decay = 0.08;
      kick.length = 0.12;
      kick.release = 0.05;
      kick.gain = 0.45;
      AddTone(p, t0 + k * beat, kick, true);
    }
    for (int k = 0; k < 8; ++k)
      if (k % 2 == 1)
        AddNoise(p, t0 + k * beat / 2, 0.06, 0.12, 6000, 9000, uint32_t(100 + b * 8 + k), true);
  }
  Reverb(p, 0.22, 1.0, true);
  return p;
}

struct Entry {
  SoundSpec spec;
  Pcm (*make)();
};

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = {{{"touchButton.mp3", 0.12, false}, TouchButton},
                                             {{"heCheng.mp3", 1.0, false}, HeCheng},
                                             {{"pass.mp3", 1.8, false}, Pass},
                                             {{"fail.mp3", 1.4, false}, Fail},
                                             {{"skill.mp3", 0.9, false}, Skill},
                                             {{"cheHui.mp3", 0.45, false}, CheHui},
                                             {{"tip.mp3", 0.6, false}, Tip},
                                             {{"reset.mp3", 0.65, false}, Reset},
                                             {{"gameBgm.mp3", 32.0, true}, GameBgm}};
  return entries;
}

}  // namespace

const std::vector<SoundSpec>& SoundList() {
  static const std::vector<SoundSpec> list = [] {
    std::vector<SoundSpec> out;
    for (const Entry& e : Entries()) out.push_back(e.spec);
    return out;
  }();
  return list;
}

Pcm MakeSound(const std::string& file) {
  for (const Entry& e : Entries()) {
    if (e.spec.file != file) continue;
    Pcm p = e.make();
    if (!e.spec.loops) Declick(p);
    Normalize(p, e.spec.loops ? 0.7 : 0.85);
    return p;
  }
  throw std::invalid_argument("unknown sound " + file);
}

}  // namespace assetgen
