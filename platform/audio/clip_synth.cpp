#include "platform/audio/clip_synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/audio/mixer.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/job_pool.hpp"
#include "platform/core/threads.hpp"

namespace dd {
namespace {

constexpr int kRate = Mixer::kSampleRate;

// The mix, in dBFS of each clip's loudness at full volume: effects sit a few dB over the music so a
// swing or a sale reads clearly without jumping out, the interface click a little under them, and
// the world's own sounds (steps, wind, birds) under the music.
constexpr float kLevelMusic = -23.0f;
constexpr float kLevelEffect = -19.0f;
constexpr float kLevelInterface = -21.0f;
constexpr float kLevelSteps = -26.0f;
constexpr float kLevelBirds = -28.0f;
constexpr float kLevelWind = -31.0f;
constexpr double kTau = 6.283185307179586;

double midi_hz(int note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Small deterministic noise source; every clip seeds its own.
struct Noise {
  uint64_t s;
  float next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<float>((s >> 40) & 0xFFFFFF) / 8388608.0f - 1.0f;  // [-1, 1)
  }
  float uniform(float lo, float hi) { return lo + (next() * 0.5f + 0.5f) * (hi - lo); }
};

// A sample buffer being rendered. A looping track wraps writes past its end to its start, so the
// tails of the last notes ring on into the first bar and the loop has no seam.
struct Track {
  std::vector<float> s;
  bool wrap;
  Track(double seconds, bool loop) : s(static_cast<size_t>(seconds * kRate)), wrap(loop) {}
  void add(int64_t i, float v) {
    const auto n = static_cast<int64_t>(s.size());
    if (i < 0 || i >= n) {
      if (!wrap) return;
      i %= n;
      if (i < 0) i += n;
    }
    s[static_cast<size_t>(i)] += v;
  }
  static int64_t at(double t) { return static_cast<int64_t>(std::llround(t * kRate)); }
};

// One cycle of a waveform made of harmonics (amplitudes of harmonics 1, 2, 3, ...), read with
// linear interpolation: cheap enough for the long music loops.
struct Wave {
  static constexpr int kSize = 2048;
  std::array<float, kSize + 1> t{};
  explicit Wave(std::initializer_list<float> harmonics) {
    float peak = 0;
    for (int i = 0; i < kSize; ++i) {
      double x = 0;
      int h = 1;
      for (float a : harmonics) x += a * std::sin(kTau * h++ * i / kSize);
      t[static_cast<size_t>(i)] = static_cast<float>(x);
      peak = std::max(peak, std::fabs(t[static_cast<size_t>(i)]));
    }
    for (auto& v : t) v /= peak > 0 ? peak : 1.0f;
    t[kSize] = t[0];
  }
  float at(double phase) const {  // phase in cycles
    double p = (phase - std::floor(phase)) * kSize;
    auto i = static_cast<size_t>(p);
    float f = static_cast<float>(p - static_cast<double>(i));
    return t[i] + (t[i + 1] - t[i]) * f;
  }
};

const Wave& sine() {
  static const Wave w{1.0f};
  return w;
}
const Wave& soft_square() {
  static const Wave w{1.0f, 0.0f, 0.33f, 0.0f, 0.2f, 0.0f, 0.14f, 0.0f, 0.08f};
  return w;
}
const Wave& warm() {
  static const Wave w{1.0f, 0.5f, 0.3f, 0.2f, 0.12f, 0.08f, 0.05f};
  return w;
}

struct Env {
  double attack = 0.005;
  double decay = 0.3;  // time constant toward the sustain level
  float sustain = 0.0f;
  double release = 0.1;  // time constant after the note ends
};

void tone(Track& tr, double start, double dur, double hz, float amp, const Wave& w, Env e,
          double glide_to = 0) {
  int64_t n = Track::at(dur + 6 * e.release), first = Track::at(start);
  if (!tr.wrap) n = std::min<int64_t>(n, static_cast<int64_t>(tr.s.size()) - first);
  // The envelope's exponentials as per-sample factors: one multiply a sample instead of an exp().
  const double decay_k = std::exp(-1.0 / (e.decay * kRate)), release_k = std::exp(-1.0 / (e.release * kRate));
  const int64_t attack_end = Track::at(e.attack), note_end = Track::at(dur);
  double decaying = 1.0, released = 1.0, phase = 0;
  for (int64_t i = 0; i < n; ++i) {
    double g;
    if (i < attack_end) {
      g = static_cast<double>(i) / static_cast<double>(attack_end);
    } else {
      g = e.sustain + (1 - e.sustain) * decaying;
      decaying *= decay_k;
    }
    if (i > note_end) {
      released *= release_k;
      g *= released;
      if (released < 1e-4) break;
    }
    double f =
        glide_to > 0 ? hz + (glide_to - hz) * std::min(1.0, static_cast<double>(i) / (dur * kRate)) : hz;
    phase += f / kRate;
    tr.add(first + i, static_cast<float>(g * amp) * w.at(phase));
  }
}

// A plucked string (Karplus-Strong): a noise burst circulating through a damped delay line.
void pluck(Track& tr, double start, double hz, float amp, double t60, Noise& rnd, float bright = 0.5f) {
  auto len = static_cast<size_t>(std::max(2.0, kRate / hz));
  std::vector<float> line(len);
  float lp = 0;
  for (auto& v : line) {
    lp += bright * (rnd.next() - lp);
    v = lp;
  }
  float loss = static_cast<float>(std::pow(0.001, 1.0 / (t60 * hz)));
  int64_t n = Track::at(t60), first = Track::at(start);
  size_t k = 0;
  for (int64_t i = 0; i < n; ++i) {
    size_t k1 = k + 1 == len ? 0 : k + 1;
    float out = line[k];
    line[k] = loss * 0.5f * (line[k] + line[k1]);
    float fade = i < 64 ? static_cast<float>(i) / 64.0f : 1.0f;
    tr.add(first + i, out * amp * fade);
    k = k1;
  }
}

// Filtered noise with an attack and an exponential decay: `low` (0..1) smooths it, `high` (0..1)
// removes its low part.
void noise(Track& tr, double start, double dur, float amp, double attack, double decay, float low, float high,
           Noise& rnd) {
  int64_t n = Track::at(dur), first = Track::at(start);
  float lp = 0, lp2 = 0;
  for (int64_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    float g = static_cast<float>(t < attack ? t / attack : std::exp(-(t - attack) / decay));
    lp += low * (rnd.next() - lp);
    lp2 += (1.0f - high) * 0.2f * (lp - lp2);
    tr.add(first + i, (lp - high * lp2) * g * amp);
  }
}

void kick(Track& tr, double start, float amp) {
  tone(tr, start, 0.12, 130.0, amp, sine(), {0.002, 0.09, 0.0f, 0.05}, 42.0);
}

// A struck bell or metal: inharmonic partials, the higher ones dying faster.
void bell(Track& tr, double start, double hz, float amp, double decay) {
  static constexpr double kRatio[] = {1.0, 2.76, 5.40, 8.93};
  static constexpr float kAmp[] = {1.0f, 0.45f, 0.22f, 0.1f};
  for (int p = 0; p < 4; ++p)
    tone(tr, start, 0.01, hz * kRatio[p], amp * kAmp[p], sine(),
         {0.001, decay / (1 + p), 0.0f, decay / (1 + p)});
}

void clink(Track& tr, double start, float amp, Noise& rnd) {
  double base = rnd.uniform(2400.0f, 3400.0f);
  static constexpr double kRatio[] = {1.0, 1.47, 2.09, 2.94};
  for (int p = 0; p < 4; ++p)
    tone(tr, start, 0.005, base * kRatio[p], amp / (1 + p), sine(),
         {0.0005, 0.09 / (1 + 0.5 * p), 0.0f, 0.02});
  noise(tr, start, 0.01, amp * 0.4f, 0.0005, 0.002, 1.0f, 0.9f, rnd);
}

// A feedback echo; on a looping track it runs twice round so the echoes of the end reach the start.
void echo(Track& tr, double delay, float feedback, float wet) {
  auto d = static_cast<size_t>(delay * kRate);
  size_t n = tr.s.size();
  if (d == 0 || d >= n) return;
  std::vector<float> line(d, 0.0f);
  std::vector<float> out = tr.s;
  int passes = tr.wrap ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (size_t i = 0; i < n; ++i) {
      size_t k = i % d;
      float delayed = line[k];
      line[k] = tr.s[i] + delayed * feedback;
      if (pass == passes - 1) out[i] = tr.s[i] + delayed * wet;
    }
  tr.s = std::move(out);
}

// How loud a clip sounds: for a loop the RMS of the whole loop, for a one-shot the RMS of its
// loudest 100 ms, since a short sound is heard at its loudest moment.
float loudness(const std::vector<float>& s, bool loop) {
  if (s.empty()) return 0.0f;
  if (loop) {
    double e = 0;
    for (float v : s) e += double(v) * v;
    return static_cast<float>(std::sqrt(e / static_cast<double>(s.size())));
  }
  const size_t w = std::min<size_t>(s.size(), kRate / 10);
  double e = 0, best = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    e += double(s[i]) * s[i];
    if (i >= w) e -= double(s[i - w]) * s[i - w];
    if (i + 1 >= w) best = std::max(best, e);
  }
  return static_cast<float>(std::sqrt(std::max(0.0, best) / static_cast<double>(w)));
}

// Scales a rendered clip to its place in the mix (`level_db` in dBFS of loudness() at full volume),
// never past a peak of 0.97, and fades a one-shot's end so it stops without a click.
AudioClip finish(const char* name, Track& tr, float level_db) {
  float m = 0;
  for (float v : tr.s) m = std::max(m, std::fabs(v));
  const float l = loudness(tr.s, tr.wrap);
  float g = l > 0 ? std::pow(10.0f, level_db / 20.0f) / l : 0.0f;
  if (m * g > 0.97f) g = 0.97f / m;
  for (auto& v : tr.s) v *= g;
  if (!tr.wrap) {  // end on silence, without a click
    size_t fade = std::min<size_t>(tr.s.size(), kRate / 100);
    for (size_t i = 0; i < fade; ++i) tr.s[tr.s.size() - 1 - i] *= static_cast<float>(i) / fade;
  }
  return AudioClip(name, kRate, std::move(tr.s));
}

// Chord tones (root, third, fifth, octave) of a chord given by its root and whether it is minor.
struct Chord {
  int root;
  bool minor;
  int tone(int i) const {
    static constexpr std::array<int, 6> kMajor = {0, 4, 7, 12, 16, 19};
    static constexpr std::array<int, 6> kMinor = {0, 3, 7, 12, 15, 19};
    const auto& steps = minor ? kMinor : kMajor;
    return root + steps[static_cast<size_t>(i) % steps.size()];
  }
};

}  // namespace

AudioClip synth_click() {
  Track tr(0.07, false);
  Noise rnd{0xC11C};
  tone(tr, 0.0, 0.002, 1900.0, 0.6f, sine(), {0.0005, 0.008, 0.0f, 0.004});
  tone(tr, 0.0, 0.004, 950.0, 0.5f, sine(), {0.0005, 0.015, 0.0f, 0.008});
  noise(tr, 0.0, 0.01, 0.3f, 0.0003, 0.0015, 1.0f, 0.8f, rnd);
  return finish("click", tr, kLevelInterface);
}

AudioClip synth_dig(int variant) {
  // Each variant is another bite: its own grit, a thud a little higher or lower, a longer or shorter
  // slide of earth. Variant 0 is the original swing.
  static constexpr uint64_t kSeed[] = {0xD16, 0xD17, 0xD18};
  static constexpr float kThud[] = {0.9f, 0.8f, 1.0f};
  static constexpr double kSlide[] = {0.45, 0.38, 0.5};
  static constexpr const char* kName[] = {"dig", "dig_2", "dig_3"};
  const auto v = static_cast<size_t>(std::clamp(variant, 0, 2));
  Track tr(0.5, false);
  Noise rnd{kSeed[v]};
  kick(tr, 0.0, kThud[v]);
  noise(tr, 0.0, 0.08, 0.5f, 0.001, 0.02, 0.9f, 0.0f, rnd);          // the blade's impact
  noise(tr, 0.02, kSlide[v], 0.45f, 0.015, 0.11, 0.25f, 0.3f, rnd);  // earth scraping and sliding
  for (int i = 0; i < 7; ++i)                                        // grit and pebbles
    noise(tr, rnd.uniform(0.05f, 0.32f), 0.02, rnd.uniform(0.1f, 0.25f), 0.0005, 0.004, 0.8f, 0.6f, rnd);
  return finish(kName[v], tr, kLevelEffect);
}

AudioClip synth_step(int variant) {
  // A boot on grass and soil: the heel's dull thump, then the toe's short crunch.
  static constexpr const char* kName[] = {"step_1", "step_2", "step_3", "step_4"};
  const auto v = static_cast<size_t>(std::clamp(variant, 0, 3));
  Track tr(0.22, false);
  Noise rnd{0x57E9 + v};
  tone(tr, 0.0, 0.03, 90.0 + 12.0 * static_cast<double>(v), 0.5f, sine(), {0.002, 0.03, 0.0f, 0.02}, 60.0);
  noise(tr, 0.0, 0.08, 0.5f, 0.002, 0.02, 0.35f, 0.2f, rnd);
  noise(tr, 0.05 + 0.01 * static_cast<double>(v), 0.1, 0.35f, 0.003, 0.025, 0.7f, 0.5f, rnd);
  return finish(kName[v], tr, kLevelSteps);
}

AudioClip synth_bird(int variant) {
  // A small songbird: two to four quick whistles gliding between 2.5 and 5 kHz.
  static constexpr const char* kName[] = {"bird_1", "bird_2", "bird_3"};
  const auto v = static_cast<size_t>(std::clamp(variant, 0, 2));
  Track tr(0.7, false);
  Noise rnd{0xB1D + v};
  const int notes = 2 + static_cast<int>(v);
  for (int i = 0; i < notes; ++i) {
    double t = 0.02 + 0.13 * i + rnd.uniform(0.0f, 0.03f);
    double from = rnd.uniform(2600.0f, 4200.0f), to = from * rnd.uniform(0.75f, 1.35f);
    tone(tr, t, 0.07, from, 0.4f, sine(), {0.006, 0.05, 0.4f, 0.015}, to);
  }
  return finish(kName[v], tr, kLevelBirds);
}

AudioClip synth_wind() {
  // Twelve seconds of soft wind that loops without a seam: smoothed noise whose loudness rises and
  // falls in gusts made of whole cycles of the loop.
  constexpr double kLength = 12.0;
  Track tr(kLength, true);
  Noise rnd{0x3117D};
  const auto n = static_cast<int64_t>(tr.s.size());
  float lp = 0, lp2 = 0;
  // Run the filters once round the same noise first: the loop then starts from the state its end
  // leaves, so the wrap is as smooth as any other sample.
  for (int64_t i = 0; i < n; ++i) {
    lp += 0.02f * (rnd.next() - lp);
    lp2 += 0.05f * (lp - lp2);
  }
  Noise again{0x3117D};
  for (int64_t i = 0; i < n; ++i) {
    lp += 0.02f * (again.next() - lp);
    lp2 += 0.05f * (lp - lp2);
    double t = static_cast<double>(i) / kRate;
    double gust = 0.55 + 0.25 * std::sin(kTau * t / kLength) + 0.15 * std::sin(kTau * 3 * t / kLength + 1.3) +
                  0.05 * std::sin(kTau * 7 * t / kLength + 0.4);
    tr.s[static_cast<size_t>(i)] = (lp - 0.5f * lp2) * static_cast<float>(gust);
  }
  return finish("wind", tr, kLevelWind);
}

AudioClip synth_find() {
  // The sting of a find coming loose: a rising fanfare of bells over a warm chord.
  Track tr(1.4, false);
  const int run[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) bell(tr, 0.07 * i, midi_hz(run[i]), 0.4f, 0.5);
  for (int n : {60, 64, 67, 72}) tone(tr, 0.28, 0.6, midi_hz(n), 0.12f, warm(), {0.02, 0.5, 0.5f, 0.25});
  bell(tr, 0.28, midi_hz(91), 0.3f, 0.9);
  echo(tr, 0.14, 0.3f, 0.3f);
  return finish("find", tr, kLevelEffect);
}

AudioClip synth_refill() {
  Track tr(1.1, false);
  Noise rnd{0x5EF111};
  const int notes[] = {84, 88, 91, 96, 100, 103};  // C6 E6 G6 C7 E7 G7
  for (int i = 0; i < 6; ++i) bell(tr, 0.06 * i, midi_hz(notes[i]), 0.35f, 0.45);
  noise(tr, 0.0, 0.8, 0.08f, 0.2, 0.25, 1.0f, 0.95f, rnd);  // shimmer
  echo(tr, 0.11, 0.3f, 0.35f);
  return finish("refill", tr, kLevelEffect);
}

AudioClip synth_coins() {
  Track tr(0.7, false);
  Noise rnd{0xC01A5};
  const double when[] = {0.0, 0.085, 0.15, 0.27};
  const float amp[] = {0.8f, 0.55f, 0.65f, 0.4f};
  for (int i = 0; i < 4; ++i) clink(tr, when[i], amp[i], rnd);
  return finish("coins", tr, kLevelEffect);
}

AudioClip synth_sale() {
  Track tr(1.3, false);
  Noise rnd{0x5A1E};
  noise(tr, 0.0, 0.12, 0.6f, 0.002, 0.03, 0.35f, 0.1f, rnd);  // the drawer sliding out
  kick(tr, 0.0, 0.4f);
  bell(tr, 0.09, midi_hz(88), 0.5f, 0.6);   // "cha-"
  bell(tr, 0.21, midi_hz(93), 0.55f, 0.9);  // "-ching"
  bell(tr, 0.21, midi_hz(97), 0.3f, 0.9);
  for (int i = 0; i < 5; ++i) clink(tr, 0.32 + 0.07 * i + rnd.uniform(0.0f, 0.03f), 0.35f - 0.05f * i, rnd);
  return finish("sale", tr, kLevelEffect);
}

AudioClip synth_purchase() {
  Track tr(1.1, false);
  const int run[] = {79, 84, 88, 91};  // G5 C6 E6 G6
  for (int i = 0; i < 4; ++i)
    tone(tr, 0.075 * i, 0.1, midi_hz(run[i]), 0.3f, soft_square(), {0.004, 0.12, 0.3f, 0.05});
  for (int n : {84, 88, 91, 96}) tone(tr, 0.32, 0.35, midi_hz(n), 0.18f, warm(), {0.01, 0.4, 0.4f, 0.15});
  bell(tr, 0.32, midi_hz(96), 0.25f, 0.6);
  echo(tr, 0.125, 0.25f, 0.3f);
  return finish("purchase", tr, kLevelEffect);
}

AudioClip synth_music_menu() {
  // 96 beats a minute, 8 bars: Am F C G | Am F G E, a soft pad, a plucked bass and a slow arpeggio.
  const double beat = 60.0 / 96.0, bar = 4 * beat;
  const Chord chords[] = {{57, true}, {53, false}, {48, false}, {55, false},
                          {57, true}, {53, false}, {55, false}, {52, false}};
  Track tr(8 * bar, true);
  Noise rnd{0x4E4E};
  const int arp[] = {0, 1, 2, 3, 4, 3, 2, 1};
  for (int b = 0; b < 8; ++b) {
    const Chord& c = chords[b];
    double t0 = b * bar;
    for (int i = 0; i < 3; ++i) tone(tr, t0, bar, midi_hz(c.tone(i)), 0.07f, warm(), {0.45, 1.0, 0.8f, 0.5});
    pluck(tr, t0, midi_hz(c.root - 12), 0.5f, 2.2, rnd, 0.35f);
    pluck(tr, t0 + 2 * beat, midi_hz(c.root - 12), 0.35f, 1.6, rnd, 0.35f);
    for (int i = 0; i < 8; ++i) {
      if (i == 7 && b % 2 == 1) continue;  // a breath at the end of every second bar
      pluck(tr, t0 + i * beat / 2, midi_hz(c.tone(arp[i]) + 12), 0.22f, 1.4, rnd, 0.6f);
    }
  }
  echo(tr, 0.75 * beat, 0.35f, 0.3f);
  return finish("music_menu", tr, kLevelMusic);
}

AudioClip synth_music_gameplay() {
  // 120 beats a minute, 8 bars: C G Am F twice; drums, an eighth-note bass, a sixteenth arpeggio and
  // a lead on the second half.
  const double beat = 0.5, bar = 4 * beat;
  const Chord chords[] = {{48, false}, {55, false}, {57, true}, {53, false}};
  Track tr(8 * bar, true);
  Noise rnd{0x6A3E};
  const int lead[8][4] = {{4, 3, 2, 1}, {2, 1, 0, 1}, {2, 3, 4, 3}, {3, 2, 1, 0},
                          {4, 4, 3, 2}, {1, 2, 3, 1}, {2, 1, 2, 4}, {3, 3, 2, 0}};
  for (int b = 0; b < 8; ++b) {
    const Chord& c = chords[b % 4];
    double t0 = b * bar;
    for (int q = 0; q < 4; ++q) {
      double t = t0 + q * beat;
      kick(tr, t, q % 2 == 0 ? 0.7f : 0.5f);
      if (q % 2 == 1) noise(tr, t, 0.2, 0.28f, 0.001, 0.05, 0.7f, 0.4f, rnd);  // snare
      noise(tr, t + beat / 2, 0.05, 0.1f, 0.0005, 0.012, 1.0f, 0.95f, rnd);    // hat
    }
    for (int e = 0; e < 8; ++e)
      pluck(tr, t0 + e * beat / 2, midi_hz(c.root - 12 + (e % 2 ? 12 : 0)), 0.4f, 0.5, rnd, 0.5f);
    for (int s = 0; s < 16; ++s)
      tone(tr, t0 + s * beat / 4, beat / 8, midi_hz(c.tone(s % 4) + 24), 0.05f, soft_square(),
           {0.002, 0.05, 0.0f, 0.03});
    if (b >= 4)
      for (int n = 0; n < 4; ++n)
        tone(tr, t0 + n * beat, beat * 0.8, midi_hz(c.tone(lead[b][n]) + 12), 0.12f, soft_square(),
             {0.01, 0.3, 0.5f, 0.08});
  }
  echo(tr, 0.75 * beat, 0.25f, 0.2f);
  return finish("music_gameplay", tr, kLevelMusic);
}

ClipLibrary& ClipLibrary::of(Engine& engine) {
  if (ClipLibrary* l = engine.service<ClipLibrary>()) return *l;
  return engine.emplace_service<ClipLibrary>();
}

namespace {
using Maker = AudioClip (*)();
constexpr Maker kMakers[] = {[] { return synth_dig(0); },
                             [] { return synth_dig(1); },
                             [] { return synth_dig(2); },
                             synth_refill,
                             synth_click,
                             synth_coins,
                             synth_sale,
                             synth_purchase,
                             synth_music_menu,
                             synth_music_gameplay,
                             [] { return synth_step(0); },
                             [] { return synth_step(1); },
                             [] { return synth_step(2); },
                             [] { return synth_step(3); },
                             [] { return synth_bird(0); },
                             [] { return synth_bird(1); },
                             [] { return synth_bird(2); },
                             synth_wind,
                             synth_find};
static_assert(std::size(kMakers) == std::size(ClipLibrary::kNames));

constexpr size_t kClipCount = std::size(ClipLibrary::kNames);

size_t clip_index(std::string_view name) {
  for (size_t i = 0; i < kClipCount; ++i)
    if (ClipLibrary::kNames[i] == name) return i;
  return kClipCount;
}
}  // namespace

ClipLibrary::ClipLibrary() : slots_(std::make_unique<Slot[]>(kClipCount)) {
  if (!kThreadsAvailable) return;  // made on request, where it is asked for
  makers_ = std::make_unique<JobShare>(2, "sounds");
  std::vector<size_t> order;
  for (const char* first : {"music_menu", "music_gameplay"}) order.push_back(clip_index(first));
  for (size_t i = 0; i < kClipCount; ++i)
    if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
  for (size_t i : order)
    makers_->queue([this, i] {
      if (!closing_.load(std::memory_order_relaxed)) make(i);
    });
}

ClipLibrary::~ClipLibrary() {
  closing_.store(true, std::memory_order_relaxed);
  makers_.reset();  // waits for the clips being made; those not begun are dropped
}

const AudioClip& ClipLibrary::make(size_t i) {
  Slot& s = slots_[i];
  std::call_once(s.made, [&] { s.clip = kMakers[i](); });
  return s.clip;
}

const AudioClip& ClipLibrary::get(std::string_view name) {
  const size_t i = clip_index(name);
  if (i < kClipCount) return make(i);
  static const AudioClip kNone;
  return kNone;
}

std::vector<AudioClip> ClipLibrary::family(std::string_view stem) {
  std::vector<AudioClip> out;
  for (std::string_view n : kNames)
    if (n == stem ||
        (n.size() > stem.size() + 1 && n.substr(0, stem.size()) == stem && n[stem.size()] == '_'))
      out.push_back(get(n));
  return out;
}

}  // namespace dd
