// How closely the music clock follows what the listener hears. The music (or the test tone when
// the show's file is missing) plays through the test device with a known latency and callbacks
// that arrive late by a random amount; frames read musicRow at a jittery ~60 fps. Prints, per
// scenario, the largest difference between musicRow and the audible row, the frame-to-frame
// jitter of the row steps, and whether the clock ever ran backwards. Usage: bench_music_clock [file.mp3]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "platform/audio/bass.h"
#include "show/music.h"

namespace {

struct Scenario {
    const char* name;
    double latency;     // seconds from a callback until its first sample is heard
    int callbackFrames;
    double jitter;      // callbacks come late by up to this many seconds
    double stallEvery;  // probability of a long stall (scheduling hiccup) per callback
    double stall;       // its length
    double drift;       // the sound card's clock runs slow by this fraction (negative: fast)
    double shiftAt;     // output falls behind once: callbacks from this time on come `shift` later
    double shift;       // and the listener hears a gap of that length (an underrun)
};

struct Figures {
    double maxError, maxErrorSettled, maxStepJitter, rmsStepJitter, recovery;
    int backwards;
    long frames;
    double secondsPlayed;
};

Figures run(const char* file, const Scenario& sc, unsigned seed) {
    audioSelectDevice(AUDIO_DEVICE_TEST);
    audioTestSetLatency(sc.latency);
    audioTestSetTime(0);
    BASS_Init(-1, 44100, 0, nullptr, nullptr);
    musicStream = BASS_StreamCreateFile(FALSE, file, 0, 0, BASS_STREAM_PRESCAN);
    Figures f = {};
    if (!musicStream) {
        fprintf(stderr, "cannot open %s\n", file);
        BASS_Free();
        return f;
    }
    QWORD bytes = 0;
    DWORD rate = 0;
    audioStreamPCM(musicStream, nullptr, &bytes, &rate);
    const double length = (double)(bytes / 4) / rate;
    const double end = length - 1.0;
    const double period = (double)sc.callbackFrames / 44100;  // callbacks are at the output rate

    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto nextCallback = [&](long k) {
        double late = unit(random) * sc.jitter;
        if (unit(random) < sc.stallEvery) late += sc.stall;
        double nominal = k * period * (1 + sc.drift);
        if (sc.shift > 0 && nominal >= sc.shiftAt) nominal += sc.shift;
        return nominal + late;
    };
    // The first callback after the underrun, and when its first frame is heard.
    const long shiftedCallback = (long)ceil(sc.shiftAt / period);
    const double gapStart = shiftedCallback * period + sc.latency;
    const double gapEnd = gapStart + sc.shift;
    auto heardAt = [&](double t) {
        if (sc.shift > 0 && t >= gapStart) {
            if (t < gapEnd) return shiftedCallback * period;
            t -= sc.shift;
        }
        return std::fmax(0.0, (t - sc.latency) / (1 + sc.drift));
    };

    musicPlay();
    long k = 0;
    double callbackAt = nextCallback(0);
    double frameAt = 0.001;
    double previousRow = -1, previousT = 0;
    double sumSq = 0;
    long steps = 0;
    while (frameAt < end) {
        if (callbackAt <= frameAt) {
            audioTestSetTime(callbackAt);
            audioTestConsume((DWORD)sc.callbackFrames * 4);
            callbackAt = nextCallback(++k);
            continue;
        }
        audioTestSetTime(frameAt);
        double row = musicRow(musicStream);
        double heard = heardAt(frameAt) * ROWS_PER_SECOND + ROW_BIAS;
        double errorMs = std::fabs(row - heard) / ROWS_PER_SECOND * 1000.0;
        f.maxError = std::fmax(f.maxError, errorMs);
        bool recovering = sc.shift > 0 && frameAt >= gapStart && frameAt < gapStart + 2.0;
        if (frameAt > 1.0 && !recovering) f.maxErrorSettled = std::fmax(f.maxErrorSettled, errorMs);
        if (sc.shift > 0 && frameAt >= gapStart && errorMs >= 2.0) f.recovery = frameAt - gapStart;
        if (previousRow >= 0) {
            if (row < previousRow) f.backwards++;
            bool nearGap = sc.shift > 0 && frameAt >= gapStart - 0.1 && frameAt < gapStart + 2.0;
            if (previousT > sc.latency + 0.1 && !nearGap) {
                double stepJitterMs = ((row - previousRow) - (frameAt - previousT) / (1 + sc.drift) * ROWS_PER_SECOND) /
                                      ROWS_PER_SECOND * 1000.0;
                f.maxStepJitter = std::fmax(f.maxStepJitter, std::fabs(stepJitterMs));
                sumSq += stepJitterMs * stepJitterMs;
                steps++;
            }
        }
        previousRow = row;
        previousT = frameAt;
        f.frames++;
        frameAt += 1.0 / 60 + (unit(random) - 0.5) * 0.008;
    }
    f.rmsStepJitter = steps ? std::sqrt(sumSq / steps) : 0;
    f.secondsPlayed = end;
    musicFree();
    audioSelectDevice(AUDIO_DEVICE_OUTPUT);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const char* file = argc > 1 ? argv[1] : "data/pormek_-_tiva_lune.mp3";
    if (FILE* probe = fopen(file, "rb")) {
        fclose(probe);
    } else {
        file = "tests/fixtures/tone.mp3";
    }
    printf("music clock against the audible position, file %s\n", file);
    const Scenario scenarios[] = {
        {"steady 1024-frame callbacks, 40 ms latency", 0.040, 1024, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {"1024-frame callbacks late by 0-3 ms", 0.040, 1024, 0.003, 0.0, 0.0, 0.0, 0.0, 0.0},
        {"1024 frames, 0-3 ms late, 2% stalls of 10 ms", 0.060, 1024, 0.003, 0.02, 0.010, 0.0, 0.0, 0.0},
        {"512-frame callbacks late by 0-1 ms, 20 ms latency", 0.020, 512, 0.001, 0.0, 0.0, 0.0, 0.0, 0.0},
        {"2048-frame callbacks late by 0-8 ms, 90 ms latency", 0.090, 2048, 0.008, 0.0, 0.0, 0.0, 0.0, 0.0},
        {"1024 frames, 0-3 ms late, card 200 ppm slow", 0.040, 1024, 0.003, 0.0, 0.0, 200e-6, 0.0, 0.0},
        {"1024 frames, 0-3 ms late, card 200 ppm fast", 0.040, 1024, 0.003, 0.0, 0.0, -200e-6, 0.0, 0.0},
        {"1024 frames, 0-3 ms late, one 23 ms underrun at 3 s", 0.040, 1024, 0.003, 0.0, 0.0, 0.0, 3.0, 1024 / 44100.0},
    };
    int worstBackwards = 0;
    double worstSettled = 0;
    for (const Scenario& sc : scenarios) {
        auto start = std::chrono::steady_clock::now();
        Figures f = run(file, sc, 1234);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        printf("%-52s max error %.3f ms (after 1 s: %.3f ms), row-step jitter max %.3f ms rms %.3f ms, "
               "backwards %d, %ld frames over %.1f s of music (%.2f s wall)\n",
               sc.name, f.maxError, f.maxErrorSettled, f.maxStepJitter, f.rmsStepJitter, f.backwards,
               f.frames, f.secondsPlayed, wall);
        if (sc.shift > 0)
            printf("%-52s back within 2 ms of the audible row %.3f s after the gap (excluded above for 2 s)\n", "",
                   f.recovery);
        worstBackwards += f.backwards;
        worstSettled = std::fmax(worstSettled, f.maxErrorSettled);
    }
    printf("worst error after the first second %.3f ms (goal < 2 ms): %s; ran backwards: %s\n", worstSettled,
           worstSettled < 2.0 ? "met" : "NOT met", worstBackwards ? "YES" : "never");
    return 0;
}
