// A small additive synthesiser for the alarm sounds: notes made of partials with their own decay, pitch glides,
// vibrato and tremolo, frequency-modulated bells and filtered noise, mixed into a mono buffer and written as a
// 16-bit PCM wave file.
#pragma once

#include <string>
#include <vector>

struct Partial {
    double ratio;      // frequency multiple of the note
    double amplitude;  // relative level
    double decay;      // multiplies the note's decay time
};

// Timbres as partial lists.
namespace timbre {
extern const std::vector<Partial> kSine;
extern const std::vector<Partial> kMarimba;
extern const std::vector<Partial> kGlass;
extern const std::vector<Partial> kKalimba;
extern const std::vector<Partial> kSoftSquare;
extern const std::vector<Partial> kPluck;
extern const std::vector<Partial> kReed;
extern const std::vector<Partial> kWhistle;
}  // namespace timbre

struct Note {
    double start;        // seconds
    double length;       // seconds, including the release
    double frequency;    // Hz at the start
    double glideTo = 0;  // Hz at the end (exponential glide); 0 keeps the pitch
    double level = 0.5;
    const std::vector<Partial>* partials = &timbre::kSine;
    double attack = 0.004;                     // seconds to full level
    double decay = 0;                          // time constant of the exponential decay; 0 holds the level
    double vibratoRate = 0, vibratoDepth = 0;  // Hz, fraction of the frequency
    double tremoloRate = 0, tremoloDepth = 0;  // Hz, fraction of the level
    double glideTime = 0;                      // seconds the glide takes; 0 spreads it over the note
};

class CToneSynth {
public:
    explicit CToneSynth(double seconds, int sampleRate = 44100);

    void Add(const Note& note);
    // A bell by frequency modulation: modulator at ratio × frequency, its index fading with the tone.
    void Bell(double start, double length, double frequency, double level, double ratio = 3.5, double index = 2.5,
              double decay = 0.35);
    // Noise through a band that moves from the first to the second centre frequency.
    void Noise(double start, double length, double level, double centreFrom, double centreTo, double attack = 0.01,
               double decay = 0);

    // Scales the mix to the peak level and fades the last milliseconds, so no sound ends in a click.
    void Finish(double peak = 0.72);
    bool SaveWave(const std::string& path) const;

    int SampleRate() const { return m_rate; }
    const std::vector<double>& Samples() const { return m_samples; }

private:
    int m_rate;
    std::vector<double> m_samples;
    unsigned m_noiseState = 0x2545F491u;
};
