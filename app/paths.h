// Where the show's files are and where a capture may write: the data folder looked up from
// the current folder and the executable's, and the check of a capture's output before
// anything loads, so that no file the run did not make is ever overwritten or removed by mistake.
#pragma once
#include <cstddef>

#include "app/options.h"

// Finds the folder holding data/: the current folder, then the executable's folder, then the
// one above it (a build folder inside the project). Puts it in `found` and returns 1; otherwise
// returns 0 with the folders tried in `tried`, separated by ", ".
int vornFindDataFolder(char* found, size_t foundSize, char* tried, size_t triedSize);

// The video containers a capture writes (H.264 and AAC): .mp4, .m4v, .mov and .mkv; 0 for
// another name, else which one.
enum { VIDEO_EXTENSION_MP4 = 1, VIDEO_EXTENSION_M4V, VIDEO_EXTENSION_MOV, VIDEO_EXTENSION_MKV };
int vornVideoExtension(const char* path);

// What a capture's output check decided.
struct OutputCheck {
    int status;           // 0: go ahead; 2: refused, with the reason in message
    int exists;           // the output exists now (an existing video is overwritten)
    char message[5200];   // the refusal, or the notice that a file will be overwritten
};
// Checks --capture FILE or --frames DIR before loading: FILE must have a video extension, not
// start with '-', not be a folder or one of the files in `dataFolder`, and its folder must exist;
// DIR must not be a file.
OutputCheck vornCheckOutput(const RunOptions* options, const char* dataFolder);

// The absolute form of a path that may not exist yet: its folder resolved (the folder must
// exist), its last part kept as given; 0 when unknown.
int vornAbsoluteOutputPath(const char* path, char* out, size_t outSize);
