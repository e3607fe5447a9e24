// Synthesises the game's sound effects and music and encodes them as Ogg Vorbis.
// Everything is computed from fixed seeds and written with fixed stream serial
// numbers, so every run produces the same bytes.
//
// Usage: oggsynth <output folder>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic noise source (the same LCG constants the engine uses).
struct Noise {
    // Advances with unsigned arithmetic, which wraps modulo 2^32.
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    double Next() {  // -1 .. 1
        state = state * 214013u + 2531011u;
        // Takes bits 8 to 31 as a 24-bit value; 8388607.5 is half of 16777215, so 0 maps to -1 and
        // 16777215 maps to 1.
        return static_cast<double>((state >> 8) & 0xFFFFFF) / 8388607.5 - 1.0;
    }
};

// One-pole filters for shaping noise.
struct LowPass {
    double a, y = 0;
    // Coefficient from the cutoff; for 900 Hz at 22050 Hz, 2π·900/22050 ≈ 0.2565 and a ≈ 1 −
    // e^−0.2565 ≈ 0.226.
    LowPass(double cutoff, double rate) : a(1.0 - std::exp(-2.0 * kPi * cutoff / rate)) {}
    // Moves y a fraction a of the way toward x each sample, starting from silence.
    double operator()(double x) { return y += a * (x - y); }
    // Only the coefficient changes and y is kept, so sweeping the cutoff sample by sample causes
    // no jump.
    void SetCutoff(double cutoff, double rate) { a = 1.0 - std::exp(-2.0 * kPi * cutoff / rate); }
};

struct HighPass {
    LowPass lp;
    HighPass(double cutoff, double rate) : lp(cutoff, rate) {}
    // What the low-pass lets through is subtracted, leaving the part above the cutoff.
    double operator()(double x) { return x - lp(x); }
};

// Two-pole resonator: rings at a frequency when struck.
struct Resonator {
    double b1, b2, y1 = 0, y2 = 0;
    Resonator(double freq, double decaySeconds, double rate) {
        // Pole radius chosen so that r raised to (decaySeconds·rate) is 1/e; for 0.05 s at 22050
        // Hz, r = e^(−1/1102.5) ≈ 0.9991.
        double r = std::exp(-1.0 / (decaySeconds * rate));
        // b1 and b2 place the poles at radius r and angle 2π·freq/rate, so the filter rings at
        // freq.
        b1 = 2.0 * r * std::cos(2.0 * kPi * freq / rate);
        b2 = -r * r;
    }
    double operator()(double x) {
        double y = x + b1 * y1 + b2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct Sound {
    int channels;
    int rate;
    std::vector<float> samples;  // interleaved
    // Counts frames, not samples; channels must not be zero.
    size_t Frames() const { return samples.size() / channels; }
};

void Normalise(Sound& s, double peak) {
    // Starting from 1e-9 keeps an all-silent sound from dividing by zero.
    double m = 1e-9;
    for (float v : s.samples) m = std::fmax(m, std::fabs(v));
    // The loudest sample ends at exactly peak; for peak 0.8 and a loudest sample of 0.4, every
    // sample is doubled.
    double k = peak / m;
    for (float& v : s.samples) v = static_cast<float>(v * k);
}

// Short fades at both ends so no effect starts or stops with a click.
void Fade(Sound& s, double inSeconds, double outSeconds) {
    size_t n = s.Frames();
    // Lengths in frames truncate; 0.005 s at 22050 Hz gives 110 frames.
    size_t fi = static_cast<size_t>(inSeconds * s.rate), fo = static_cast<size_t>(outSeconds * s.rate);
    for (size_t i = 0; i < n; ++i) {
        double g = 1.0;
        // Linear ramp in; with 110 frames, frame 55 gets half gain. A zero-length fade never
        // enters this branch, so there is no division by zero.
        if (i < fi) g = static_cast<double>(i) / fi;
        // Ramp out over the last fo frames; the last frame keeps 1/fo, and where the ramps overlap
        // the smaller gain wins.
        if (i + fo > n) g = std::fmin(g, static_cast<double>(n - i) / fo);
        for (int c = 0; c < s.channels; ++c) s.samples[i * s.channels + c] *= static_cast<float>(g);
    }
}

// ------------------------------------------------------------------ effects

Sound FlameBurst() {
    Sound s{1, 22050, {}};
    const double len = 0.9;
    // 0.9 s at 22050 Hz is 19845 frames.
    size_t n = static_cast<size_t>(len * s.rate);
    Noise noise(74);
    LowPass body(900, s.rate), rumble(180, s.rate);
    HighPass hiss(2500, s.rate);
    double crackle = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / s.rate;
        // Rises linearly over 30 ms, then decays by e every 1/3.2 s.
        double env = std::fmin(1.0, t / 0.03) * std::exp(-t * 3.2);
        double w = noise.Next();
        // The body's cutoff starts at 2000 Hz and sinks toward 600 Hz.
        body.SetCutoff(600 + 1400 * std::exp(-t * 4.0), s.rate);
        // Noise is roughly uniform over −1 to 1, so about one sample in 400 starts a crackle,
        // which then fades by 0.93 per sample. Each loop draws up to three noise values; changing
        // how many or in what order changes the output bytes.
        if (noise.Next() > 0.995) crackle = 1.0;
        crackle *= 0.93;
        // The hiss is scaled by env here and again when stored, so it dies away faster than the
        // body.
        double v = 0.9 * body(w) + 0.8 * rumble(w) + 0.25 * hiss(w) * env + 0.5 * crackle * noise.Next();
        s.samples.push_back(static_cast<float>(v * env));
    }
    Normalise(s, 0.8);
    Fade(s, 0.005, 0.05);
    return s;
}

Sound EnergyZap() {
    Sound s{1, 22050, {}};
    const double len = 0.42;
    size_t n = static_cast<size_t>(len * s.rate);
    double phase = 0, phase2 = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / s.rate;
        // Pitch falls from 1920 Hz toward 220 Hz, with a 4% wobble at 38 Hz.
        double f = 220 + 1700 * std::exp(-t * 11.0);
        f *= 1.0 + 0.04 * std::sin(2 * kPi * 38 * t);
        // Phases count cycles; the fractional part is the position within the current cycle.
        phase += f / s.rate;
        // The second oscillator runs at 1.5 times the pitch.
        phase2 += 1.5 * f / s.rate;
        double saw = 2.0 * (phase - std::floor(phase)) - 1.0;
        double sq = (phase2 - std::floor(phase2)) < 0.5 ? 0.6 : -0.6;
        double env = std::fmin(1.0, t / 0.004) * std::exp(-t * 7.5);
        s.samples.push_back(static_cast<float>((0.6 * saw + 0.4 * sq + 0.4 * std::sin(2 * kPi * phase)) * env));
    }
    Normalise(s, 0.75);
    Fade(s, 0.002, 0.03);
    return s;
}

Sound Explosion() {
    Sound s{1, 22050, {}};
    const double len = 1.4;
    size_t n = static_cast<size_t>(len * s.rate);
    Noise noise(1500);
    LowPass lp(1200, s.rate), sub(120, s.rate);
    double phase = 0, crackle = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / s.rate;
        // The noise cutoff sweeps from 2600 Hz down toward 200 Hz.
        lp.SetCutoff(200 + 2400 * std::exp(-t * 6.0), s.rate);
        double w = noise.Next();
        // The boom's pitch drops from 108 Hz toward 38 Hz.
        double boomF = 38 + 70 * std::exp(-t * 9.0);
        phase += boomF / s.rate;
        double boom = std::sin(2 * kPi * phase) * std::exp(-t * 3.5);
        // The threshold starts at 0.982 and rises toward 0.992, so crackles come about twice as
        // often at the start as at the end.
        if (noise.Next() > 0.992 - 0.01 * std::exp(-t * 3)) crackle = 1.0;
        crackle *= 0.9;
        double env = std::fmin(1.0, t / 0.006) * std::exp(-t * 2.6);
        // The crackle reuses this sample's noise value w instead of drawing another.
        double v = (1.1 * lp(w) + 1.2 * sub(w)) * env + 0.9 * boom + 0.35 * crackle * w * env;
        s.samples.push_back(static_cast<float>(v));
    }
    Normalise(s, 0.9);
    Fade(s, 0.002, 0.15);
    return s;
}

Sound Glass() {
    Sound s{1, 22050, {}};
    const double len = 0.45;
    size_t n = static_cast<size_t>(len * s.rate);
    Noise noise(52);
    std::vector<Resonator> pings;
    const double freqs[] = {2900, 3650, 4400, 5200, 6100, 7300, 8400};
    // Higher pings ring longer: 0.05725 s at 2900 Hz, 0.0815 s at 8400 Hz.
    for (double f : freqs) pings.emplace_back(f, 0.05 + 0.02 * (f / 8000.0), s.rate);
    HighPass hp(3000, s.rate);
    // Clicks at fixed, irregular times: the pane cracks, then pieces land.
    const double hits[] = {0.0, 0.012, 0.05, 0.09, 0.14, 0.2, 0.27, 0.33};
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / s.rate;
        double excite = 0;
        for (size_t h = 0; h < sizeof(hits) / sizeof(hits[0]); ++h) {
            double dt = t - hits[h];
            // Each hit is a 2 ms noise burst, weaker by a tenth per index, so the last of the
            // eight is at 0.3.
            if (dt >= 0 && dt < 0.002) excite += noise.Next() * (1.0 - 0.1 * h);
        }
        double v = 0;
        // Which pings get the full strike changes every 20 ms; before 20 ms, pings 0, 3 and 6 get
        // 1.0 and the rest 0.4.
        for (size_t k = 0; k < pings.size(); ++k) v += pings[k](excite * ((k * 7 + static_cast<size_t>(t * 50)) % 3 == 0 ? 1.0 : 0.4));
        // Mixes the ringing with the raw click passed above 3 kHz.
        v = 0.02 * v + 0.6 * hp(excite);
        s.samples.push_back(static_cast<float>(v));
    }
    Normalise(s, 0.7);
    Fade(s, 0.0005, 0.05);
    return s;
}

// ------------------------------------------------------------------ music

struct Song {
    double bpm;
    int root;                  // MIDI note of the key's root
    std::vector<int> chords;   // chord roots in semitones from the root, one per bar
    std::vector<bool> minor;   // chord quality per bar
    // Indexed across bars, so a 32-step phrase spans four bars.
    std::vector<int> melody;   // scale steps per eighth note, -99 rest
    // Selects the major or natural minor scale for melody steps.
    bool majorKey;
    double seconds;
    uint32_t seed;
    // Fraction of the beat subdivision by which every odd-numbered note is pushed late.
    double swing;
    int lead;  // 0 square, 1 pluck, 2 saw
};

// Equal temperament with note 69 at 440 Hz; note 57 gives 220 Hz.
double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

int ScaleNote(int step, bool major) {
    static const int maj[] = {0, 2, 4, 5, 7, 9, 11};
    static const int min[] = {0, 2, 3, 5, 7, 8, 10};
    // Floor division, so negative steps fall into lower octaves.
    int oct = step >= 0 ? step / 7 : -((-step + 6) / 7);
    // For step −1 the octave is −1 and the index is 6, giving −12 + 10 = −2 in minor.
    int idx = step - oct * 7;
    return oct * 12 + (major ? maj[idx] : min[idx]);
}

struct Voice {
    double start, dur, freq, amp, pan;
    // start and dur are in seconds; pan runs from −1, left, to 1, right.
    int kind;  // 0 bass, 1 lead square, 2 pluck, 3 saw, 4 pad, 5 kick, 6 snare, 7 hat
};

Sound RenderSong(const Song& song) {
    Sound s{2, 44100, {}};
    size_t n = static_cast<size_t>(song.seconds * s.rate);
    // Zeroed first, since every voice is added into the buffer.
    s.samples.assign(n * 2, 0.0f);
    const double beat = 60.0 / song.bpm;
    const double bar = 4 * beat;
    std::vector<Voice> voices;
    Noise rnd(song.seed);
    // Rounded up so a partial last bar is still scheduled; samples past n are dropped when
    // rendering.
    int bars = static_cast<int>(std::ceil(song.seconds / bar));
    for (int b = 0; b < bars; ++b) {
        double t0 = b * bar;
        // chords repeat every chords.size() bars; minor is read with the same index, so it needs
        // at least as many entries.
        int ci = b % song.chords.size();
        int chordRoot = song.root + song.chords[ci];
        bool minorChord = song.minor[ci];
        int third = minorChord ? 3 : 4;
        // Every 8 bars the section advances: bars 0 to 7 intro, 8 to 15 groove, 16 to 23 full, 24
        // to 31 break, then again from intro.
        int section = (b / 8) % 4;  // arrangement: intro, groove, full, break
        // Bass: root on the beats, fifth on the offbeats.
        for (int e = 0; e < 8; ++e) {
            double st = t0 + e * beat / 2;
            // Two octaves under the chord root; eighths 3 and 7 play the fifth and eighth 6 the
            // octave. For chordRoot 57: eighth 0 is 33, eighth 3 is 40, eighth 6 is 45.
            int note = chordRoot - 24 + ((e % 4 == 3) ? 7 : 0) + ((e == 6) ? 12 : 0);
            if (section == 0 && e % 2) continue;
            voices.push_back({st, beat * 0.45, MidiHz(note), 0.34, 0.0, 0});
        }
        // Pad chord, one per bar.
        if (section != 3 || b % 2 == 0) {
            int notes[3] = {chordRoot - 12, chordRoot - 12 + third, chordRoot - 12 + 7};
            // The three chord notes are spread left, centre and right.
            for (int k = 0; k < 3; ++k) voices.push_back({t0, bar * 0.98, MidiHz(notes[k]), 0.07, (k - 1) * 0.5, 4});
        }
        // Arpeggio in sixteenths.
        if (section >= 1) {
            int arp[4] = {0, third, 7, 12};
            for (int e = 0; e < 16; ++e) {
                double st = t0 + e * beat / 4 + ((e % 2) ? song.swing * beat / 4 : 0);
                // Stepping the index by 3 walks the four notes downward, and the bar number shifts
                // the start; in bar 0 the order is root, octave, fifth, third.
                int note = chordRoot + arp[(e * 3 + b) % 4];
                voices.push_back({st, beat * 0.2, MidiHz(note), 0.06, (e % 2) ? 0.6 : -0.6, 2});
            }
        }
        // Lead melody in eighths, from the song's phrase with small variations.
        if (section == 2 || (section == 1 && b % 2 == 1)) {
            for (int e = 0; e < 8; ++e) {
                int idx = (b * 8 + e) % song.melody.size();
                int step = song.melody[idx];
                if (step == -99) continue;
                // About 7.5% of notes go up one step; rnd is drawn only for notes that sound, so
                // the arrangement fixes the random sequence.
                if (rnd.Next() > 0.85) step += 1;
                int note = song.root + 12 + ScaleNote(step, song.majorKey);
                double st = t0 + e * beat / 2 + ((e % 2) ? song.swing * beat / 2 : 0);
                // Maps lead 0, 1 and 2 to voice kinds 1, 2 and 3.
                voices.push_back({st, beat * 0.42, MidiHz(note), 0.13, 0.2, song.lead == 0 ? 1 : (song.lead == 1 ? 2 : 3)});
            }
        }
        // Drums.
        for (int e = 0; e < 16; ++e) {
            double st = t0 + e * beat / 4 + ((e % 2) ? song.swing * beat / 4 : 0);
            // Kicks on sixteenths 0 and 8, also 10 after the intro, and on every quarter above 130
            // bpm.
            bool kick = (e % 8 == 0) || (section >= 1 && e == 10) || (song.bpm > 130 && e % 4 == 0);
            bool snare = section >= 1 && (e % 8 == 4);
            // Intro hats fall on sixteenths 2, 6, 10 and 14; the full section has one on every
            // sixteenth.
            bool hat = section >= 1 ? (e % 2 == 0 || section == 2) : (e % 4 == 2);
            // The last two bars of each break, bars 30 and 31 of every 32, drop kick and snare.
            if (section == 3 && b % 8 >= 6) kick = snare = false;
            if (kick) voices.push_back({st, 0.35, 50, 0.7, 0.0, 5});
            if (snare) voices.push_back({st, 0.25, 190, 0.35, 0.05, 6});
            // Hats use noise only, so their frequency is 0; sixteenths 2, 6, 10 and 14 are
            // accented.
            if (hat) voices.push_back({st, 0.05, 0, (e % 4 == 2) ? 0.12 : 0.07, -0.3, 7});
        }
    }

    // A noise source separate from rnd, so drum noise does not shift the melody's variations.
    Noise noise(song.seed * 7 + 1);
    for (const Voice& v : voices) {
        size_t i0 = static_cast<size_t>(v.start * s.rate);
        // Seconds a voice keeps sounding after dur: 0.4 for pads, 0.25 for plucks, 0.05 for the
        // rest.
        double tail = v.kind == 4 ? 0.4 : (v.kind == 2 ? 0.25 : 0.05);
        size_t len = static_cast<size_t>((v.dur + tail) * s.rate);
        // Equal-power pan: the squares of the gains sum to 1, giving about 0.707 each at centre
        // and 0 and 1 at pan 1.
        double lg = std::sqrt(0.5 * (1.0 - v.pan)), rg = std::sqrt(0.5 * (1.0 + v.pan));
        // Phase and filter state are per voice and start from zero at each note.
        double phase = 0, lp = 0, hpPrev = 0, hpOut = 0;
        for (size_t k = 0; k < len && i0 + k < n; ++k) {
            double t = static_cast<double>(k) / s.rate;
            // After dur the level decays with a time constant of 0.3 of the tail, 15 ms for a 0.05
            // s tail.
            double rel = t > v.dur ? std::exp(-(t - v.dur) / (tail * 0.3)) : 1.0;
            double x = 0;
            switch (v.kind) {
                case 0: {  // bass: filtered saw with a quick pluck
                    phase += v.freq / s.rate;
                    double saw = 2.0 * (phase - std::floor(phase)) - 1.0;
                    // The filter opens to 0.30 at onset and closes toward 0.05.
                    double cut = 0.05 + 0.25 * std::exp(-t * 12);
                    lp += cut * (saw - lp);
                    x = (lp + 0.5 * std::sin(2 * kPi * phase)) * std::fmin(1.0, t / 0.004) * rel;
                    break;
                }
                case 1: {  // lead: soft square with vibrato
                    phase += v.freq * (1.0 + 0.006 * std::sin(2 * kPi * 5.5 * t)) / s.rate;
                    double sq = (phase - std::floor(phase)) < 0.5 ? 1.0 : -1.0;
                    lp += 0.18 * (sq - lp);
                    x = lp * std::fmin(1.0, t / 0.01) * rel * (0.8 + 0.2 * std::exp(-t * 4));
                    break;
                }
                case 2: {  // pluck: decaying triangle
                    phase += v.freq / s.rate;
                    double p = phase - std::floor(phase);
                    double tri = 4.0 * std::fabs(p - 0.5) - 1.0;
                    // Decays on its own exponential and ignores rel.
                    x = tri * std::exp(-t * 9.0) * std::fmin(1.0, t / 0.002);
                    break;
                }
                case 3: {  // lead: bright saw
                    phase += v.freq * (1.0 + 0.005 * std::sin(2 * kPi * 6 * t)) / s.rate;
                    double saw = 2.0 * (phase - std::floor(phase)) - 1.0;
                    lp += 0.3 * (saw - lp);
                    x = lp * std::fmin(1.0, t / 0.006) * rel * 0.8;
                    break;
                }
                case 4: {  // pad: detuned sines with slow attack
                    phase += v.freq / s.rate;
                    x = (std::sin(2 * kPi * phase) + 0.5 * std::sin(2 * kPi * phase * 2.003) +
                         0.3 * std::sin(2 * kPi * phase * 0.998 * 3)) *
                        std::fmin(1.0, t / 0.3) * rel;
                    break;
                }
                case 5: {  // kick: falling sine
                    // Pitch slides from 160 Hz down toward 50 Hz.
                    double f = v.freq + 110 * std::exp(-t * 30);
                    phase += f / s.rate;
                    x = std::sin(2 * kPi * phase) * std::exp(-t * 9);
                    break;
                }
                case 6: {  // snare: tone and noise
                    phase += v.freq / s.rate;
                    double w = noise.Next();
                    x = 0.5 * std::sin(2 * kPi * phase) * std::exp(-t * 25) + w * std::exp(-t * 16);
                    break;
                }
                case 7: {  // hat: high-passed noise
                    double w = noise.Next();
                    // A leaky difference of successive noise values, which keeps mostly high
                    // frequencies.
                    hpOut = 0.85 * (hpOut + w - hpPrev);
                    hpPrev = w;
                    x = hpOut * std::exp(-t * 60);
                    break;
                }
            }
            x *= v.amp;
            // Voices add into the buffer; Normalise below brings the sum back into range.
            s.samples[(i0 + k) * 2] += static_cast<float>(x * lg);
            s.samples[(i0 + k) * 2 + 1] += static_cast<float>(x * rg);
        }
    }
    // A touch of stereo echo to glue the parts together.
    size_t delay = static_cast<size_t>(beat * 0.75 * s.rate);
    // Each side takes the other side's delayed sample, and the pass runs forward in place, so
    // already echoed samples are read again and the echo repeats at 0.22 of the last one.
    for (size_t i = delay; i < n; ++i) {
        s.samples[i * 2] += 0.22f * s.samples[(i - delay) * 2 + 1];
        s.samples[i * 2 + 1] += 0.22f * s.samples[(i - delay) * 2];
    }
    Normalise(s, 0.85);
    // A 50 ms fade in and a 2 s fade out.
    Fade(s, 0.05, 2.0);
    return s;
}

Sound TitleMusic() {
    // A minor key on note 57 at 112 bpm, 34 s long, with no swing and the square lead.
    Song song{112, 57, {0, -4, -7, -2}, {true, false, false, false},
              {4, 2, 0, 2, 4, 4, 4, -99, 2, 2, 2, -99, 4, 6, 6, -99,
               4, 2, 0, 2, 4, 4, 4, 4, 2, 2, 4, 2, 0, -99, -99, -99},
              false, 34.0, 37, 0.0, 0};
    return RenderSong(song);
}

Sound SelectionMusic() {
    Song song{96, 62, {0, 5, 7, 5}, {false, false, false, false},
              {0, 2, 4, 7, 4, 2, 4, -99, 5, 4, 2, 0, 2, -99, -99, -99,
               7, 9, 7, 4, 5, 4, 2, -99, 0, 2, 4, 2, 0, -99, -99, -99},
              true, 34.0, 1, 0.18, 1};
    return RenderSong(song);
}

Sound PlayMusic() {
    // Eight chord bars instead of four, and 140 bpm, which turns on the kick on every quarter.
    Song song{140, 52, {0, 0, -4, -2, 0, 0, 3, -2}, {true, true, false, false, true, true, false, false},
              {0, -99, 0, 2, 3, -99, 2, 0, 4, -99, 4, 3, 2, -99, 0, -99,
               7, -99, 6, 4, 3, 4, 6, 7, 4, -99, 3, 2, 0, -99, -99, -99},
              false, 66.0, 33, 0.0, 2};
    return RenderSong(song);
}

// ------------------------------------------------------------------ encoding

bool WritePages(FILE* f, ogg_stream_state& os, bool flush) {
    ogg_page page;
    // pageout returns only full pages; flush also forces out a partly filled one.
    while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
        // A short write of either part stops the loop and reports failure.
        if (fwrite(page.header, 1, page.header_len, f) != static_cast<size_t>(page.header_len) ||
            fwrite(page.body, 1, page.body_len, f) != static_cast<size_t>(page.body_len))
            return false;
    }
    return true;
}

bool Encode(const Sound& s, const std::string& path, int serial, float quality, const char* title) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "oggsynth: cannot write %s\n", path.c_str());
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Variable-bitrate setup; the quality comes from the caller's table.
    if (vorbis_encode_init_vbr(&vi, s.channels, s.rate, quality) != 0) {
        std::fprintf(stderr, "oggsynth: encoder refused %d channels at %d Hz\n", s.channels, s.rate);
        vorbis_info_clear(&vi);
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", title);
    vorbis_comment_add_tag(&vc, "ARTIST", "Pyrdon project");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    ogg_packet header, comment, code;
    // Three header packets: identification, comments and codebooks.
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    // Flushing here puts the headers on pages of their own, so the first audio packet starts a new
    // page.
    bool ok = WritePages(f, os, true);

    const size_t frames = s.Frames();
    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (ok && !eos) {
        // Becomes 0 once every frame has been passed in.
        size_t count = std::min(chunk, frames - pos);
        if (count == 0) {
            // Writing zero frames marks the end of input; the loop then goes on until a packet
            // carries end of stream.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < s.channels; ++c) buf[c][i] = s.samples[(pos + i) * s.channels + c];
            vorbis_analysis_wrote(&vd, static_cast<int>(count));
            pos += count;
        }
        // Each ready block is analysed and handed to bitrate management, which then yields the
        // packets.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                // After a failed write, no further pages are written.
                ok = ok && WritePages(f, os, false);
                if (op.e_o_s) eos = true;
            }
        }
    }
    // Sends out the last, partly filled page.
    ok = ok && WritePages(f, os, true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // A failed close counts as failure, since buffered data may not have been written.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "oggsynth: failed writing %s\n", path.c_str());
    return ok;
}

}  // namespace

// Exits 2 on wrong usage and 1 at the first file that fails; files after it are not made.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: oggsynth <output folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    // An empty folder argument leaves bare file names, which go to the working folder.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    struct Item {
        const char* name;
        Sound (*make)();
        int serial;
        float quality;
        const char* title;
    };
    // Each file gets its own stream serial; effects are encoded at quality 0.4 and music at 0.2.
    const Item items[] = {
        {"74_-_Small_Flame_Thrower-_Short_Burst_Fire.ogg", FlameBurst, 7401, 0.4f, "Flame burst"},
        {"62_-_Synth_Energy_Zap_9-_Short_Burst.ogg", EnergyZap, 6209, 0.4f, "Energy zap"},
        {"explosion_sound.ogg", Explosion, 1500, 0.4f, "Explosion"},
        {"52_glass.ogg", Glass, 5252, 0.4f, "Glass"},
        {"37_-_By_the_Numbers.ogg", TitleMusic, 3737, 0.2f, "By the Numbers"},
        {"01_-_Summer_Spice.ogg", SelectionMusic, 101, 0.2f, "Summer Spice"},
        {"33 - Keeping Up.ogg", PlayMusic, 3333, 0.2f, "Keeping Up"},
    };
    for (const Item& it : items) {
        Sound s = it.make();
        if (!Encode(s, dir + it.name, it.serial, it.quality, it.title)) return 1;
    }
    return 0;
}
