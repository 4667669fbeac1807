// A backend's sound output, as the audio library drives it: open at a rate (16-bit stereo),
// start, close. The output's own thread asks audioOutputMix for every buffer it plays.
#pragma once
#include <cstddef>
#include <cstdint>

struct AudioOutput {
    // 1 when open, with *latency the seconds from the start of a callback until the first
    // sample it takes is heard; 0 with the reason written when there is no output.
    int (*open)(uint32_t rate, double* latency, char* reason, size_t reasonSize);
    void (*start)();
    void (*close)();  // waits until no callback runs
};

// The backend's output (every backend has one; it may always fail to open).
const AudioOutput* platformAudioOutput();

// Fills `frames` stereo frames with every playing stream, as heard from the start of this
// call plus the output's latency. Called on the output's thread.
void audioOutputMix(int16_t* out, size_t frames);
