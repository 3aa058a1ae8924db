/*
 * Synthesises short sounds into one mono buffer of doubles and saves it as a 16-bit WAV file. Add,
 * Bell and Noise each mix into the buffer by addition, so sounds may overlap and their order
 * doesn't affect the timing. Finish then scales the sum to a chosen peak and fades the end, so it
 * belongs after the last sound and before SaveWave. The timbre tables supply the overtones that
 * Add sums for a note.
 */
#include "tools/ToneSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace timbre {
// Each row holds a frequency ratio, an amplitude and a decay factor. In kMarimba, a 440 Hz note
// has its second partial at 3.93 * 440 = 1729 Hz, and a note decay of 0.3 s becomes 0.066 s for
// it.
const std::vector<Partial> kSine = {{1, 1, 1}};
const std::vector<Partial> kMarimba = {{1, 1, 1}, {3.93, 0.32, 0.22}, {9.4, 0.08, 0.08}};
const std::vector<Partial> kGlass = {{1, 1, 1}, {2.76, 0.38, 0.55}, {5.4, 0.18, 0.3}, {8.93, 0.06, 0.18}};
const std::vector<Partial> kKalimba = {{1, 1, 1}, {2.0, 0.12, 0.5}, {5.95, 0.22, 0.15}};
const std::vector<Partial> kSoftSquare = {{1, 1, 1}, {3, 0.3, 0.8}, {5, 0.14, 0.6}, {7, 0.06, 0.5}};
const std::vector<Partial> kPluck = {{1, 1, 1}, {2, 0.5, 0.6}, {3, 0.3, 0.4}, {4, 0.18, 0.3}, {5, 0.1, 0.25}};
const std::vector<Partial> kReed = {{1, 0.5, 1}, {2, 0.8, 1}, {3, 1.0, 1},  {4, 0.75, 1},
                                    {5, 0.5, 1}, {6, 0.3, 1}, {7, 0.18, 1}, {8, 0.1, 1}};
const std::vector<Partial> kWhistle = {{1, 1, 1}, {2, 0.06, 1}};
}  // namespace timbre

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

// The length is fixed here: 1.5 s at 44100 Hz gives 66150 samples. Whatever part of a sound runs
// past the end is dropped.
CToneSynth::CToneSynth(double seconds, int sampleRate)
    : m_rate(sampleRate), m_samples(std::size_t(seconds * sampleRate), 0.0) {}

void CToneSynth::Add(const Note& note) {
    const std::size_t first = std::size_t(note.start * m_rate);
    const std::size_t count = std::size_t(note.length * m_rate);
    const double glideTime = note.glideTime > 0 ? note.glideTime : note.length;
    // Each partial accumulates its own phase. Computing sin(2 * pi * f * t) directly would make
    // the phase jump while a glide or vibrato changes f.
    std::vector<double> phases(note.partials->size(), 0.0);
    // The closing ramp avoids a click and takes at most a quarter of the note: 20 ms for a note of
    // 80 ms, 30 ms from 120 ms upwards.
    const double release = std::min(0.03, note.length / 4);
    for (std::size_t i = 0; i < count && first + i < m_samples.size(); ++i) {
        double t = double(i) / m_rate;
        double f = note.frequency;
        // The glide moves by equal musical intervals, not equal steps in Hz. From 440 to 880 it
        // passes 622 Hz at the halfway point, and holds 880 once glideTime is over.
        if (note.glideTo > 0)
            f *= std::pow(note.glideTo / note.frequency, std::min(1.0, t / glideTime));
        if (note.vibratoDepth > 0)
            f *= 1.0 + note.vibratoDepth * std::sin(kTwoPi * note.vibratoRate * t);
        double envelope = std::min(1.0, t / note.attack);
        double tail = note.length - t;
        if (tail < release)
            envelope *= tail / release;
        // Only ever lowers the level: a depth of 0.4 swings it between 1 and 0.6.
        if (note.tremoloDepth > 0)
            envelope *= 1.0 - note.tremoloDepth * 0.5 * (1.0 + std::sin(kTwoPi * note.tremoloRate * t));
        double value = 0;
        for (std::size_t p = 0; p < note.partials->size(); ++p) {
            const Partial& partial = (*note.partials)[p];
            double pf = f * partial.ratio;
            // Partials at or above half the sample rate would fold back as false lower tones, so
            // they are left out for as long as they are that high.
            if (pf >= m_rate / 2.0)
                continue;
            phases[p] += kTwoPi * pf / m_rate;
            double level = partial.amplitude;
            // Without a decay the note holds its level until the release.
            if (note.decay > 0)
                level *= std::exp(-t / (note.decay * partial.decay));
            value += level * std::sin(phases[p]);
        }
        m_samples[first + i] += note.level * envelope * value;
    }
}

// Frequency modulation: one sine at frequency * ratio bends the phase of another at frequency.
void CToneSynth::Bell(double start, double length, double frequency, double level, double ratio, double index,
                      double decay) {
    const std::size_t first = std::size_t(start * m_rate);
    const std::size_t count = std::size_t(length * m_rate);
    const double release = std::min(0.03, length / 4);
    for (std::size_t i = 0; i < count && first + i < m_samples.size(); ++i) {
        double t = double(i) / m_rate;
        double envelope = std::min(1.0, t / 0.002) * std::exp(-t / decay);
        if (length - t < release)
            envelope *= (length - t) / release;
        // The modulation dies away faster than the loudness, so the strike is rich in overtones
        // and the tail nears a plain sine. The pitch is constant, so phase can come directly from
        // t.
        double modulation = index * std::exp(-t / (decay * 0.6)) * std::sin(kTwoPi * frequency * ratio * t);
        m_samples[first + i] += level * envelope * std::sin(kTwoPi * frequency * t + modulation);
    }
}

void CToneSynth::Noise(double start, double length, double level, double centreFrom, double centreTo, double attack,
                       double decay) {
    const std::size_t first = std::size_t(start * m_rate);
    const std::size_t count = std::size_t(length * m_rate);
    // A two-pole resonant band-pass moving from one centre frequency to the other.
    double y1 = 0, y2 = 0;
    const double release = std::min(0.04, length / 3);
    for (std::size_t i = 0; i < count && first + i < m_samples.size(); ++i) {
        double t = double(i) / m_rate;
        // Sweeps geometrically, so both centres must be above zero: 400 to 1600 Hz passes 800
        // halfway.
        double centre = centreFrom * std::pow(centreTo / centreFrom, t / length);
        // The pole radius must stay below 1 or the filter's output would grow without limit.
        // Nearer to 1 means a narrower band and longer ringing.
        double r = 0.96;
        double c = 2 * r * std::cos(kTwoPi * centre / m_rate);
        // A xorshift generator, which would stay at zero if its state were ever zero. The state
        // carries over between calls, so successive bursts continue the sequence.
        m_noiseState ^= m_noiseState << 13;
        m_noiseState ^= m_noiseState >> 17;
        m_noiseState ^= m_noiseState << 5;
        // Maps the low 16 bits from 0..65535 to -1 up to just under 1.
        double white = double(m_noiseState & 0xFFFF) / 32768.0 - 1.0;
        double y = (1 - r) * white + c * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        double envelope = std::min(1.0, t / attack);
        if (decay > 0)
            envelope *= std::exp(-t / decay);
        if (length - t < release)
            envelope *= (length - t) / release;
        m_samples[first + i] += level * 8.0 * envelope * y;
    }
}

void CToneSynth::Finish(double peak) {
    double highest = 0;
    for (double s : m_samples)
        highest = std::max(highest, std::abs(s));
    // A silent buffer is left alone, which avoids dividing by zero. Otherwise a highest value of
    // 2.5 with peak 0.8 multiplies each sample by 0.32.
    if (highest > 0) {
        for (double& s : m_samples)
            s *= peak / highest;
    }
    // Fades the last 10 ms, or the whole buffer if shorter. Counting from the end, i = 0 sets the
    // final sample to exactly 0.
    const std::size_t fade = std::min<std::size_t>(m_samples.size(), std::size_t(m_rate * 0.01));
    for (std::size_t i = 0; i < fade; ++i)
        m_samples[m_samples.size() - 1 - i] *= double(i) / double(fade);
}

bool CToneSynth::SaveWave(const std::string& path) const {
    // Writes the low byte first by shifting, so the file is little-endian as WAV requires,
    // whatever the host's byte order.
    auto put32 = [](std::vector<char>& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [](std::vector<char>& out, std::uint16_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char((v >> 8) & 0xFF));
    };
    const std::uint32_t dataBytes = std::uint32_t(m_samples.size() * 2);
    std::vector<char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes of tag and length: 44 header bytes minus 8 is 36.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, std::uint32_t(m_rate));
    put32(out, std::uint32_t(m_rate * 2));
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (double s : m_samples) {
        // Clamping keeps the value within 16 bits; without it, a sample above 1 would wrap to a
        // loud negative one. Full scale is symmetrical, -32767 to 32767.
        long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        put16(out, std::uint16_t(std::int16_t(v)));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    return bool(file);
}
