// Fuzz target: JPEG decoding through the engine's error manager.
#include <unistd.h>

#include "engine/jpeg.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzQuietReports();
    const char* path = fuzzWriteInput(data, size, ".jpg");
    int width = 0, height = 0;
    unsigned char* pixels = vornDecodeJPEG(path, &width, &height);
    if (pixels && width > 0 && height > 0) {
        // The whole RGB image must lie inside the buffer.
        volatile unsigned char last = pixels[(size_t)width * height * 3 - 1];
        (void)last;
    }
    free(pixels);
    return 0;
}
