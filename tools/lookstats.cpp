// Measures how a captured stretch of the show looks, effect by effect: the share of frames with
// more than 3% of their pixels clipped to white (every channel 250 or more) outside strobe
// flashes, the mean brightness, and the frames that are fully black where no fade asks for it.
// Usage: lookstats DIR FPS [FIRST_ROW]   DIR holds the frames of `vorn --frames DIR --fps FPS
// [--rows FIRST_ROW:...]`; the tracks are read from data/sync_*.track (run from the source tree).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/constants.h"
#include "show/registry.h"
#include "sync/track.h"
#include "tools/framefile.h"

namespace fs = std::filesystem;

struct Stretch {
    int frames = 0, judged = 0, clipped = 0, black = 0;
    double brightness = 0, worstClip = 0;
    int worstFrame = -1, firstBlack = -1;
};

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: lookstats DIR FPS [FIRST_ROW]\n");
        return 2;
    }
    double fps = atof(argv[2]);
    double firstRow = argc > 3 ? atof(argv[3]) : 0.0;
    std::vector<fs::path> frames;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(argv[1], error))
        if (entry.path().extension() == ".png") frames.push_back(entry.path());
    if (error || frames.empty() || fps <= 0) {
        fprintf(stderr, "lookstats: no frames in %s\n", argv[1]);
        return 2;
    }
    std::sort(frames.begin(), frames.end());
    registerTracks("data/sync");

    Stretch stretches[9];
    for (size_t i = 0; i < frames.size(); i++) {
        int width = 0, height = 0;
        std::vector<unsigned char> rgba;
        if (!readFrame(frames[i], &width, &height, &rgba)) {
            fprintf(stderr, "lookstats: cannot read %s\n", frames[i].c_str());
            return 2;
        }
        // The frame's row as the capture's virtual clock gives it.
        int index = atoi(frames[i].stem().string().c_str() + 5);
        double row = (firstRow / ROWS_PER_SECOND + index / fps) * ROWS_PER_SECOND + ROW_BIAS;
        int fx = (int)floor(syncTrackValue(trackFxnum, row));
        Stretch& s = stretches[fx >= 1 && fx <= 7 ? fx : 0];
        size_t pixels = rgba.size() / 4, white = 0;
        double sum = 0;
        int brightest = 0;
        for (size_t p = 0; p < rgba.size(); p += 4) {
            int r = rgba[p], g = rgba[p + 1], b = rgba[p + 2];
            if (r >= 250 && g >= 250 && b >= 250) white++;
            sum += r + g + b;
            brightest = std::max(brightest, std::max(r, std::max(g, b)));
        }
        s.frames++;
        s.brightness += sum / (3.0 * pixels);
        if (syncTrackValue(trackStrobe, row) <= 0) {
            double share = (double)white / pixels;
            s.judged++;
            if (share > 0.03) s.clipped++;
            if (share > s.worstClip) s.worstClip = share, s.worstFrame = index;
        }
        // A fade to black is asked for by "effect br" near 0.
        if (brightest <= 8 && syncTrackValue(trackEffectBr, row) >= 0.1) {
            if (s.black == 0) s.firstBlack = index;
            s.black++;
        }
    }

    printf("effect  frames  clipped>3%%  share   worst%%  (frame)  mean brightness  unintended black (first)\n");
    int badClip = 0, badBlack = 0;
    for (int fx = 0; fx <= 7; fx++) {
        const Stretch& s = stretches[fx];
        if (!s.frames) continue;
        printf("%6s  %6d  %10d  %5.1f%%  %6.1f  (%6d)  %15.1f  %7d (%d)\n", fx ? std::to_string(fx).c_str() : "none",
               s.frames, s.clipped, s.judged ? 100.0 * s.clipped / s.judged : 0.0, 100 * s.worstClip, s.worstFrame,
               s.brightness / s.frames, s.black, s.firstBlack);
        badClip += s.clipped;
        badBlack += s.black;
    }
    printf("total: %d frames over 3%% clipped outside flashes, %d unintended black frames\n", badClip, badBlack);
    return 0;
}
