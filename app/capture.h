// Offline rendering of the show: every frame at a fixed frame rate on a virtual clock,
// piped as raw video into ffmpeg with the music muxed in, or written as numbered PNG files.
// The frames sit on the show's own grid, the moments k / fps s (k whole), and the music
// position and the millisecond clock follow that moment, so captures repeat exactly and a
// capture of rows A:B has the frames a capture from row 0 has at the same moments.
#pragma once

#include "app/options.h"

// Runs a whole capture as the process's run; returns the exit status: 0 done, 2 for a missing
// ffmpeg or an unusable output, 1 when writing failed (with ffmpeg's or the system's reason),
// 130 when a signal stopped it (the frames written so far are kept, with the music cut to them).
// A fatal report during a capture exits with status 1. The output was checked beforehand
// (vornCheckOutput); only a file this run created is ever removed.
int captureRun(const RunOptions* options);

// The grid moments k / fps s of the row range [A, B): the k of the first one at or after row A,
// the k of the first one at or after row B (one past the last frame), and their difference.
int captureFirstMoment(const RunOptions* options);
int captureEndMoment(const RunOptions* options);
int captureFrameCount(const RunOptions* options);

// Runs the frames' updates, without their drawing, at every grid moment before the first
// frame, so that what carries over between frames (the particle clouds, their frame steps,
// the random sequence) is what a capture from row 0 has there. Returns 0 when a signal
// stopped it.
int capturePreRoll(const RunOptions* options);

// ffmpeg's arguments for a capture (null-terminated array of strings kept in `storage`).
struct CaptureCommand {
    char storage[16][512];
    const char* argv[64];
};
void captureCommand(const RunOptions* options, const char* musicPath, CaptureCommand* command);
