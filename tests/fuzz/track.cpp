// Fuzz target: the sync track file loader. Any input must load or be refused without
// reading or writing outside the file's data.
#include <unistd.h>

#include "sync/data.h"
#include "sync/track.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzQuietReports();
    const char* path = fuzzWriteInput(data, size, ".track");
    static char name[] = "fuzz";
    SyncTrack track = {name, nullptr, 0};
    syncLoadTrack(&track, path);
    for (int row = -2; row < 70; row += 3) syncTrackValue(&track, row + 0.5);
    free(track.keys);
    return 0;
}
