// Offline rendering of the show: every frame at a fixed frame rate on a virtual clock,
// piped as raw video into ffmpeg with the music muxed in, or written as numbered PNG files.
// The music position and the millisecond clock follow frame / fps, so captures repeat exactly.
#pragma once

#include "app/options.h"

// Runs a whole capture as the process's run; returns the exit status: 0 done, 2 for a missing
// ffmpeg or an unusable output, 1 when writing failed (with ffmpeg's or the system's reason),
// 130 when a signal stopped it (the frames written so far are kept, with the music cut to them).
// A fatal report during a capture exits with status 1. The output was checked beforehand
// (vornCheckOutput); only a file this run created is ever removed.
int captureRun(const RunOptions* options);

// The number of frames of the row range at the frame rate.
int captureFrameCount(const RunOptions* options);

// ffmpeg's arguments for a capture (null-terminated array of strings kept in `storage`).
struct CaptureCommand {
    char storage[16][512];
    const char* argv[48];
};
void captureCommand(const RunOptions* options, const char* musicPath, CaptureCommand* command);
