/*
 * Composes each alarm sound as notes, bells and noise added to a synthesiser. The table at the end
 * ties a wave file name and a length to a composing function; the asset generator makes a
 * synthesiser of that length, calls the function, then finishes and saves the result. The
 * functions keep no state of their own, and start times are seconds from the beginning of the
 * sound, so notes may overlap. Phrase and BellPhrase cover even runs of notes; sounds with glides,
 * vibrato or tremolo fill in their notes by hand.
 */
#include "tools/AlarmSounds.h"

#include <cmath>

#include "tools/ToneSynth.h"

namespace {

using namespace timbre;

double Midi(int note) {
    // Equal temperament around note 69 at 440 Hz: 81 is twelve steps higher and gives 880. The
    // divisor must stay 12.0, because whole-number division would flatten every note to the octave
    // below.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A run of notes of one timbre, one every step seconds.
void Phrase(CToneSynth& s, const std::vector<int>& notes, double step, const std::vector<Partial>& partials,
            double decay, double level = 0.5, double start = 0) {
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // A note lasts two and a half steps, so it rings on under the next two. At a step of 0.13
        // that is 0.325 seconds.
        Note n{start + i * step, step * 2.5, Midi(notes[i])};
        n.partials = &partials;
        n.decay = decay;
        n.level = level;
        s.Add(n);
    }
}

// Higher bells get a gentler modulation, so their overtones stay soft.
void BellPhrase(CToneSynth& s, const std::vector<int>& notes, double step, double decay, double start = 0) {
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The bound is note 84, about 1047 Hz. Of 81, 85 and 88 just the last gets the gentler
        // value.
        double index = notes[i] >= 84 ? 1.2 : 2.0;
        s.Bell(start + i * step, decay * 4, Midi(notes[i]), 0.45, 3.5, index, decay);
    }
}

// The program's own sounds.
void Vorbel(CToneSynth& s) {
    BellPhrase(s, {81, 88}, 0.16, 0.3);
}
void VorbelAndBell(CToneSynth& s) {
    BellPhrase(s, {81, 85, 88}, 0.12, 0.26);
}

void MessageArrived(CToneSynth& s) {
    Phrase(s, {76, 76, 79, 81, 79}, 0.11, kMarimba, 0.18);
    // Starts at 0.55, five steps of 0.11, exactly where a sixth note of the phrase would fall. It
    // is written out because Phrase has no vibrato.
    Note last{0.55, 0.7, Midi(84)};
    last.partials = &kMarimba;
    last.decay = 0.35;
    last.vibratoRate = 6;
    last.vibratoDepth = 0.006;
    s.Add(last);
}

void Hirit(CToneSynth& s) {
    // Rises an octave; the blip then repeats the top pitch after a gap of 0.03 seconds.
    Note up{0, 0.14, 1200, 2400};
    up.partials = &kWhistle;
    s.Add(up);
    Note blip{0.17, 0.09, 2400};
    blip.partials = &kWhistle;
    blip.decay = 0.05;
    s.Add(blip);
}

void YooHoo(CToneSynth& s) {
    // The first call glides up and the second down, with 0.04 seconds between them. The second
    // ends at 0.75, inside the 0.8 seconds given in the table.
    Note yoo{0, 0.26, 700, 1050};
    yoo.partials = &kWhistle;
    yoo.glideTime = 0.12;
    s.Add(yoo);
    Note hoo{0.3, 0.45, 1100, 820};
    hoo.partials = &kWhistle;
    hoo.vibratoRate = 7;
    hoo.vibratoDepth = 0.01;
    hoo.decay = 0.5;
    s.Add(hoo);
}

void Melody1(CToneSynth& s) {
    Phrase(s, {72, 76, 79, 84, 79, 84}, 0.13, kMarimba, 0.2);
}
void Melody2(CToneSynth& s) {
    BellPhrase(s, {79, 86, 83, 79, 81, 86}, 0.14, 0.25);
}
void Melody3(CToneSynth& s) {
    Phrase(s, {88, 86, 83, 81, 79, 76}, 0.12, kGlass, 0.3, 0.4);
}
void Melody4(CToneSynth& s) {
    Phrase(s, {77, 81, 84, 81, 79, 84}, 0.13, kPluck, 0.16);
}
void Melody5(CToneSynth& s) {
    Phrase(s, {74, 78, 81, 86, 81, 83, 86}, 0.1, kSoftSquare, 0.12, 0.3);
}

void Triple(CToneSynth& s) {
    Phrase(s, {72, 76, 79}, 0.12, kMarimba, 0.35);
}

void Sound1(CToneSynth& s) {
    // With a single note the step no longer spaces anything and just sets the length: 0.2 * 2.5 is
    // half a second.
    Phrase(s, {84}, 0.2, kSine, 0.35);
}
void Sound2(CToneSynth& s) {
    Phrase(s, {88, 88}, 0.15, kSine, 0.12);
}
void Sound3(CToneSynth& s) {
    Phrase(s, {96}, 0.3, kGlass, 0.4, 0.4);
}
void Sound4(CToneSynth& s) {
    // The decay is a third of the step, so the two notes are heard as separate knocks.
    Phrase(s, {79, 79}, 0.12, kMarimba, 0.04);
}

void Sound5(CToneSynth& s) {
    // The notes share one start and sound as a chord. Their levels of 0.3 add up to 0.9.
    for (int note : {72, 76, 79}) {
        Note n{0, 0.9, Midi(note)};
        n.attack = 0.12;
        n.decay = 0.5;
        n.level = 0.3;
        n.tremoloRate = 5;
        n.tremoloDepth = 0.15;
        s.Add(n);
    }
}

void Sound6(CToneSynth& s) {
    Phrase(s, {76, 83}, 0.14, kPluck, 0.2);
}
void Sound7(CToneSynth& s) {
    s.Bell(0, 1.2, Midi(72), 0.5, 1.4, 3.0, 0.4);
}
void Sound8(CToneSynth& s) {
    Phrase(s, {72, 76, 79}, 0.06, kSoftSquare, 0.08, 0.3);
}

void Sound9(CToneSynth& s) {
    Note n{0, 0.5, 1500, 900};
    n.tremoloRate = 14;
    n.tremoloDepth = 0.4;
    n.decay = 0.4;
    s.Add(n);
}

void Sound10(CToneSynth& s) {
    Phrase(s, {79, 86}, 0.13, kKalimba, 0.25);
}

// The playful sounds, named after how they sound.
void Pim(CToneSynth& s) {
    Note n{0, 0.14, 500, 1600};
    n.decay = 0.1;
    n.glideTime = 0.08;
    s.Add(n);
}

void Pyuk(CToneSynth& s) {
    Note n{0, 0.16, 900, 2600};
    n.partials = &kWhistle;
    n.decay = 0.12;
    n.glideTime = 0.1;
    s.Add(n);
}

void Pong(CToneSynth& s) {
    Note n{0, 0.24, 300, 1200};
    n.partials = &kSoftSquare;
    n.decay = 0.2;
    n.level = 0.35;
    s.Add(n);
}

void Boong(CToneSynth& s) {
    Note n{0, 0.4, 150, 95};
    n.partials = &kReed;
    n.decay = 0.4;
    n.vibratoRate = 11;
    n.vibratoDepth = 0.04;
    n.level = 0.25;
    s.Add(n);
}

void Swoosh(CToneSynth& s) {
    // The noise carries the sound; the quiet tone rises along with it.
    s.Noise(0, 0.42, 0.6, 600, 4500, 0.12, 0.3);
    Note n{0, 0.4, 500, 1900};
    n.level = 0.12;
    n.attack = 0.1;
    n.decay = 0.25;
    s.Add(n);
}

void Trill(CToneSynth& s) {
    // Twelve notes at 18 a second take about 0.67 seconds, which fits the 0.75 of the table.
    const double step = 1.0 / 18.0;
    for (int i = 0; i < 12; ++i) {
        // Slightly longer than the step, so neighbouring notes meet without a gap.
        Note n{i * step, step * 1.05, Midi(i % 2 == 0 ? 81 : 86)};
        n.partials = &kSoftSquare;
        n.attack = 0.003;
        // Fades from 0.3 to about 0.09 at the last note. Dividing by 16, not 12, keeps the end
        // audible.
        n.level = 0.3 * (1.0 - i / 16.0);
        s.Add(n);
    }
}

// One bark: a falling reed tone with a shorter burst of noise on top. Decay and noise scale with
// the length, and the noise follows the pitches, so a caller changes the size of the dog with four
// numbers. From 420 to 260 the noise gets 1050 and 520.
void Bark(CToneSynth& s, double start, double from, double to, double length) {
    Note n{start, length, from, to};
    n.partials = &kReed;
    n.attack = 0.008;
    n.decay = length * 0.5;
    n.level = 0.22;
    s.Add(n);
    s.Noise(start, length * 0.8, 0.35, from * 2.5, to * 2, 0.005, length * 0.3);
}

void Woof1(CToneSynth& s) {
    Bark(s, 0, 420, 260, 0.18);
    Bark(s, 0.28, 440, 270, 0.2);
}

void Woof2(CToneSynth& s) {
    // Pitched almost twice as high as the other dog, with shorter barks closer together.
    Bark(s, 0, 760, 480, 0.12);
    Bark(s, 0.18, 800, 500, 0.13);
}

void Quack(CToneSynth& s) {
    for (double start : {0.0, 0.26}) {
        Note n{start, 0.2, 640, 480};
        n.partials = &kReed;
        n.decay = 0.2;
        n.tremoloRate = 32;
        n.tremoloDepth = 0.5;
        n.level = 0.25;
        s.Add(n);
    }
}

void Croak(CToneSynth& s) {
    // Start, length and pitch of each syllable. The pitch sinks to 85 percent, from 190 to 161.5
    // in the first.
    const double syllables[][3] = {{0.0, 0.16, 190}, {0.2, 0.26, 160}};
    for (const auto& syllable : syllables) {
        Note n{syllable[0], syllable[1], syllable[2], syllable[2] * 0.85};
        n.partials = &kReed;
        n.tremoloRate = 26;
        n.tremoloDepth = 0.85;
        n.level = 0.28;
        s.Add(n);
    }
}

void Chirp(CToneSynth& s) {
    // Two pairs of chirps. Within a pair, notes of 0.06 seconds start 0.07 apart, leaving a tiny
    // gap.
    for (double start : {0.0, 0.07, 0.26, 0.33}) {
        Note n{start, 0.06, 4200, 2700};
        n.partials = &kWhistle;
        n.level = 0.4;
        s.Add(n);
    }
}

void Squeak(CToneSynth& s) {
    Note n{0, 0.5, 1350, 1600};
    n.partials = &kReed;
    n.attack = 0.08;
    n.decay = 0.45;
    n.vibratoRate = 9;
    n.vibratoDepth = 0.02;
    n.level = 0.15;
    s.Add(n);
}

void Droplet(CToneSynth& s) {
    Note first{0, 0.16, 700, 1400};
    first.decay = 0.08;
    first.glideTime = 0.06;
    s.Add(first);
    // Begins just as the first drop ends and also rises an octave, from a higher pitch.
    Note second{0.16, 0.22, 900, 1800};
    second.decay = 0.1;
    second.glideTime = 0.06;
    s.Add(second);
}

}  // namespace

const std::vector<AlarmSound>& AlarmSounds() {
    // Built on the first call and kept, so the returned reference stays valid. File names do not
    // follow the function names or their order: V3 comes before V2, and pom.wav is Pong. When a
    // composition gets longer, its seconds must grow too, since they set the synthesiser's length.
    static const std::vector<AlarmSound> sounds = {
        {"V1.wav", 1.3, Vorbel},   {"V3.wav", 1.3, VorbelAndBell}, {"V2.wav", 1.3, MessageArrived},
        {"V4.wav", 0.35, Hirit},   {"V5.wav", 0.8, YooHoo},        {"M1.wav", 1.2, Melody1},
        {"M2.wav", 1.9, Melody2},  {"M3.wav", 1.3, Melody3},       {"M4.wav", 1.2, Melody4},
        {"M5.wav", 1.1, Melody5},  {"tri.wav", 1.2, Triple},       {"S1.wav", 1.0, Sound1},
        {"S2.wav", 0.7, Sound2},   {"S3.wav", 1.0, Sound3},        {"S4.wav", 0.45, Sound4},
        {"S5.wav", 0.95, Sound5},  {"S6.wav", 0.9, Sound6},        {"S7.wav", 1.3, Sound7},
        {"S8.wav", 0.5, Sound8},   {"S9.wav", 0.55, Sound9},       {"S10.wav", 1.1, Sound10},
        {"pim.wav", 0.2, Pim},     {"05.wav", 0.22, Pyuk},         {"pom.wav", 0.3, Pong},
        {"06.wav", 0.45, Boong},   {"09.wav", 0.45, Swoosh},       {"10.wav", 0.75, Trill},
        {"011.wav", 0.55, Woof1},  {"012.wav", 0.4, Woof2},        {"02.wav", 0.5, Quack},
        {"03.wav", 0.5, Croak},    {"04.wav", 0.45, Chirp},        {"07.wav", 0.55, Squeak},
        {"08.wav", 0.42, Droplet},
    };
    return sounds;
}
