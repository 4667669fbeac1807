// Fuzz target: the OBJ loader. By default the input is parsed in memory without GL, from a
// buffer of exactly its size (the parser is where the bytes are read), and every index of the
// result must lie inside its arrays. VORN_FUZZ_OBJ_GL=1 loads it from a file into a mesh on a
// headless GL context instead, as the show does.
#include <unistd.h>

#include <climits>
#include <cstring>

#include "app/options.h"
#include "app/startup.h"
#include "engine/obj.h"
#include "tests/fuzz/fuzz_support.h"

static void check(bool ok) {
    if (!ok) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int withGL = -1;
    if (withGL < 0) {
        fuzzQuietReports();
        const char* value = getenv("VORN_FUZZ_OBJ_GL");
        withGL = value && *value && strcmp(value, "0") != 0;
        if (withGL) {
            vornUseOffscreen(64, 36, 0);
            vornInit();
        }
    }
    if (withGL) {
        const char* path = fuzzWriteInput(data, size, ".obj");
        vornLoadOBJ(path, size % 2, 0);  // meshes live until exit, as in the show
        return 0;
    }
    if (size > INT_MAX) return 0;
    char* copy = (char*)malloc(size ? size : 1);
    if (size) memcpy(copy, data, size);
    ObjModel m = objParse(copy, (int)size, "fuzz.obj", (int)(size % 2));
    for (int i = 0; i < 3 * m.numTriangles; i++) check(m.indices[i] >= 0 && m.indices[i] < m.numVertices);
    if (m.numSeamPairs > 0) {
        for (int i = 0; i < 3 * m.numTriangles; i++)
            check(m.smoothIndices[i] >= 0 && m.smoothIndices[i] < m.numVertices);
        for (int i = 0; i < 2 * m.numSeamPairs; i++) check(m.seamPairs[i] >= 0 && m.seamPairs[i] < m.numVertices);
    }
    objFreeModel(&m);
    free(copy);
    return 0;
}
