// Shared set-up of the fuzz targets: reports return instead of ending the process and are
// not shown, and each input is written to a file because the loaders read files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

inline void fuzzQuietReports() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("FUCK_VORN", "", 1);
    platformSetMessageBoxHook([](const char*, const char*, PlatformIcon) {});
}

// Writes the input to a per-process scratch file and returns its path.
inline const char* fuzzWriteInput(const uint8_t* data, size_t size, const char* suffix) {
    static std::string path;
    path = "/tmp/vorn-fuzz-" + std::to_string(getpid()) + suffix;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    fwrite(data, 1, size, f);
    fclose(f);
    return path.c_str();
}
