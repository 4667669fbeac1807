// Shared set-up of the fuzz targets: reports return instead of ending the process and are
// not shown, and each input is written to a file because the loaders read files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/platform.h"

inline void fuzzQuietReports() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("FUCK_VORN", "", 1);
    platformSetMessageBoxHook([](const char*, const char*, PlatformIcon) {});
}

// Writes the input to a per-process scratch file and returns its path (in memory-backed
// /dev/shm where there is one: a file per execution on disk would be most of the cost).
inline const char* fuzzWriteInput(const uint8_t* data, size_t size, const char* suffix) {
    static std::string path;
    static const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = std::string(folder) + "/vorn-fuzz-" + std::to_string(getpid()) + suffix;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    fwrite(data, 1, size, f);
    fclose(f);
    return path.c_str();
}
