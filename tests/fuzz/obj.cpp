// Fuzz target: the OBJ loader, with a headless GL context for the mesh it builds.
#include <unistd.h>

#include "app/options.h"
#include "app/window.h"
#include "engine/obj.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzzQuietReports();
        vornUseOffscreen(64, 36, 0);
        vornInit();
    }
    const char* path = fuzzWriteInput(data, size, ".obj");
    vornLoadOBJ(path, size % 2, 0);  // meshes live until exit, as in the show
    return 0;
}
