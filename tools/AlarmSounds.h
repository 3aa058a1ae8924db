// The alarm sounds the user chooses from in the settings: one short synthesised sound per wave file.
#pragma once

#include <vector>

class CToneSynth;

struct AlarmSound {
    const char* file;  // in the install folder's Sound folder
    double seconds;
    void (*compose)(CToneSynth& synth);
};

const std::vector<AlarmSound>& AlarmSounds();
