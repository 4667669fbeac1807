#include "engine/obj.h"

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/jobs.h"
#include "base/memory.h"
#include "base/report.h"
#include "engine/screen.h"

// Working state of the load in progress (reset by every vornLoadOBJ).
static char* objData;
static int objSize;
static int objPos;
static int objLineNumber;
static int objStopped;  // a fatal report returned: read no further

static int numPositions, numTexCoords, numVertices, numTriangles, numSmoothTriangles, numSeamPairs;
static float* rawPositions;   // file positions
static float* rawTexCoords;   // file texture coordinates (s, t, 0)
static float* meshPositions;  // per mesh vertex
static float* meshTexCoords;
static int32_t* triangleIndices;
static int32_t* smoothIndices;
static int32_t* seamPairs;  // (duplicate, canonical)

// Weld table: one bucket per file position, 16 slots each. A bucket's slots fill in order and
// are never emptied, so it is kept as a fill count; slot k of bucket b is (b, weldTexCoord[k][b])
// -> weldVertex[k][b]. Slot-major storage keeps the slots 0 of neighbouring positions together.
static uint8_t weldFill[VORN_OBJ_POSITIONS];
static int32_t weldTexCoord[VORN_OBJ_WELD_SLOTS][VORN_OBJ_POSITIONS];
static int32_t weldVertex[VORN_OBJ_WELD_SLOTS][VORN_OBJ_POSITIONS];
static int weldDirty;  // buckets [0, weldDirty) may hold slots from an earlier load
static std::mutex parseLock;  // loads on different threads take turns with the tables above

// The next complete line, NUL-terminated in place of its newline (the file data is the
// loader's own copy); null when none is left.
static char* objReadLine() {
    if (objStopped || objPos >= objSize) return nullptr;
    char* start = objData + objPos;
    size_t left = (size_t)(objSize - objPos);
    char* newline = (char*)memchr(start, '\n', left);
    size_t length = newline ? (size_t)(newline - start) : left;
    if (length > VORN_OBJ_LINE - 2) {
        vornFatal("OBJ line too long!");
        objStopped = 1;
        return nullptr;
    }
    if (!newline) {  // a last line without a newline is not a line
        objPos = objSize;
        return nullptr;
    }
    *newline = 0;
    objPos += (int)length + 1;
    objLineNumber++;
    return start;
}

int objWeldVertex(int positionIndex, int texCoordIndex) {
    if (!meshPositions || positionIndex < 0 || positionIndex >= VORN_OBJ_POSITIONS) return -1;
    int fill = weldFill[positionIndex];
    int vertex = -1;
    for (int k = 0; k < fill; k++) {
        if (weldTexCoord[k][positionIndex] == texCoordIndex) {
            vertex = weldVertex[k][positionIndex];
            break;
        }
    }
    if (vertex < 0) {
        if (numVertices >= VORN_OBJ_VERTICES) return -1;  // reported when it was reached
        if (fill == VORN_OBJ_WELD_SLOTS) {
            vornFatal("ERREUR: vornLoadOBJ out of hash!");
            objStopped = 1;
            return -1;
        }
        vertex = numVertices;
        weldTexCoord[fill][positionIndex] = texCoordIndex;
        weldVertex[fill][positionIndex] = vertex;
        weldFill[positionIndex] = (uint8_t)(fill + 1);
        if (positionIndex >= weldDirty) weldDirty = positionIndex + 1;
        if (fill != 0) {
            seamPairs[2 * numSeamPairs] = vertex;
            seamPairs[2 * numSeamPairs + 1] = weldVertex[0][positionIndex];
            numSeamPairs++;
        }
        numVertices++;
    }
    memcpy(meshPositions + 3 * vertex, rawPositions + 3 * positionIndex, 3 * sizeof(float));
    memcpy(meshTexCoords + 3 * vertex, rawTexCoords + 3 * texCoordIndex, 3 * sizeof(float));
    if (numVertices >= VORN_OBJ_VERTICES) {
        vornFatal("ERREUR: vornLoadOBJ out of vertexbuffer");
        objStopped = 1;
    }
    return vertex;
}

// Number scanning with the results of the C library's scans: "%f" gives what strtof gives,
// "%i" what strtol with base 0 gives (sign, 0x hexadecimal, leading-0 octal), cut to int;
// like the scans, they take a dangling exponent marker ("1e+") or a bare "0x" prefix along.

static inline bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

static inline const char* skipSpace(const char* s) {
    while (isSpace(*s)) s++;
    return s;
}

static const double exactPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

static inline bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The scan takes an exponent marker and its sign even when no digit follows ("1e", "7e+").
static inline const char* danglingExponent(const char* p, char lower, char upper) {
    if (*p == lower || *p == upper) {
        p++;
        if (*p == '+' || *p == '-') p++;
    }
    return p;
}

static bool scanFloatSlow(const char*& s, const char* start, float* out) {
    const char* p = start + (*start == '+' || *start == '-');
    bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (hex && !isHexDigit(p[2]) && !(p[2] == '.' && isHexDigit(p[3]))) return false;  // "0x" alone fails
    char* end;
    float value = strtof(start, &end);
    if (end == start) return false;
    bool number = hex || (p[0] >= '0' && p[0] <= '9') || p[0] == '.';
    if (number) {
        bool hasExponent = false;
        for (const char* q = start; q < end; q++)
            hasExponent |= hex ? (*q == 'p' || *q == 'P') : (*q == 'e' || *q == 'E');
        if (!hasExponent) end = (char*)(hex ? danglingExponent(end, 'p', 'P') : danglingExponent(end, 'e', 'E'));
    }
    *out = value;
    s = end;
    return true;
}

// Plain decimal numbers of up to 19 significant digits and small exponents are converted
// exactly here; anything else (hexadecimal, inf, nan, long or extreme numbers) goes to strtof.
static bool scanFloat(const char*& s, float* out) {
    const char* start = skipSpace(s);
    const char* p = start;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return scanFloatSlow(s, start, out);
    uint64_t mantissa = 0;
    int digits = 0, exponent = 0;
    bool any = false;
    for (; *p >= '0' && *p <= '9'; p++) {
        any = true;
        if (mantissa == 0 && *p == '0') continue;
        if (++digits > 19) return scanFloatSlow(s, start, out);
        mantissa = mantissa * 10 + (uint64_t)(*p - '0');
    }
    if (*p == '.') {
        for (p++; *p >= '0' && *p <= '9'; p++) {
            any = true;
            exponent--;
            if (mantissa == 0 && *p == '0') continue;
            if (++digits > 19) return scanFloatSlow(s, start, out);
            mantissa = mantissa * 10 + (uint64_t)(*p - '0');
        }
    }
    if (!any) return scanFloatSlow(s, start, out);
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-') negativeExponent = *q++ == '-';
        if (*q >= '0' && *q <= '9') {
            int e = 0;
            for (; *q >= '0' && *q <= '9'; q++)
                if (e < 100000) e = e * 10 + (*q - '0');
            exponent += negativeExponent ? -e : e;
        }
        p = q;
    }
    if (mantissa == 0) {
        *out = negative ? -0.0f : 0.0f;
        s = p;
        return true;
    }
    if (mantissa > (1ull << 53) || exponent < -22 || exponent > 22) return scanFloatSlow(s, start, out);
    // Both operands are exact doubles, so the double is correctly rounded. Rounding it to
    // float again is exact unless it landed on a midpoint between two floats.
    double value = exponent >= 0 ? (double)mantissa * exactPowers[exponent] : (double)mantissa / exactPowers[-exponent];
    if (value < (double)FLT_MIN || value > (double)FLT_MAX) return scanFloatSlow(s, start, out);
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x1FFFFFFFull) == 0x10000000ull) return scanFloatSlow(s, start, out);
    *out = negative ? -(float)value : (float)value;
    s = p;
    return true;
}

static inline int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

static bool scanInt(const char*& s, int* out) {
    const char* p = skipSpace(s);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int base = 10;
    if (p[0] == '0') {
        base = 8;
        if (p[1] == 'x' || p[1] == 'X') {
            if (digitValue(p[2]) >= 16) {  // the scan takes "0x" without digits as 0
                *out = 0;
                s = p + 2;
                return true;
            }
            base = 16;
            p += 2;
        }
    }
    if (digitValue(*p) >= base) return false;
    uint64_t value = 0;
    bool overflow = false;
    if (base == 10) {
        // Up to 18 digits cannot overflow; longer numbers take the checked loop below.
        const char* stop = p + 18;
        for (; *p >= '0' && *p <= '9' && p < stop; p++) value = value * 10 + (uint64_t)(*p - '0');
    }
    for (int d; (d = digitValue(*p)) < base; p++) {
        if (value > (UINT64_MAX - (uint64_t)d) / (uint64_t)base) overflow = true;
        else value = value * (uint64_t)base + (uint64_t)d;
    }
    long result;
    if (negative) {
        result = (overflow || value > (uint64_t)LONG_MAX + 1) ? LONG_MIN : (long)(0 - value);
    } else {
        result = (overflow || value > (uint64_t)LONG_MAX) ? LONG_MAX : (long)value;
    }
    *out = (int)result;
    s = p;
    return true;
}

static void parsePosition(const char* line, int swapAxes) {
    float v[3] = {0, 0, 0};
    const char* s = line + 1;
    for (int i = 0; i < 3 && scanFloat(s, &v[i]); i++) {
    }
    float* dst = rawPositions + 3 * numPositions++;
    if (swapAxes) {
        dst[0] = -v[0];
        dst[1] = v[2];
        dst[2] = v[1];
    } else {
        memcpy(dst, v, sizeof v);
    }
}

static void parseTexCoord(const char* line) {
    float st[2] = {0, 0};
    const char* s = line + 2;
    for (int i = 0; i < 2 && scanFloat(s, &st[i]); i++) {
    }
    float* dst = rawTexCoords + 3 * numTexCoords++;
    dst[0] = st[0];
    dst[1] = st[1];
    dst[2] = 0.0f;
}

// One face corner: "p", "p/t", "p/t/n" or "p//n". The normal index is read and dropped (the
// mesh computes its own normals); *texCoord stays 1 when the corner names none. False when a
// number the form announces is missing.
static bool scanCorner(const char*& s, int* position, int* texCoord) {
    *texCoord = 1;
    if (!scanInt(s, position)) return false;
    if (*s != '/') return true;
    s++;
    int normal;
    if (*s == '/') return scanInt(++s, &normal);
    if (!scanInt(s, texCoord)) return false;
    if (*s != '/') return true;
    return scanInt(++s, &normal);
}

// 1-based index as written, negative counting back from the last one read so far, to 0-based;
// -1 when outside [1, count].
static int resolveIndex(int index, int count) {
    if (index < 0) index = count + 1 + index;
    return index >= 1 && index <= count ? index - 1 : -1;
}

static bool addTriangle(const int vertices[3], const int positions[3], const char* path) {
    if (numTriangles == VORN_OBJ_TRIANGLES) {
        vornFatalf("ERREUR: vornLoadOBJ too many faces in %s line %d", path, objLineNumber);
        objStopped = 1;
        return false;
    }
    int32_t* tri = triangleIndices + 3 * numTriangles++;
    int32_t* smooth = smoothIndices + 3 * numSmoothTriangles++;
    for (int k = 0; k < 3; k++) {
        tri[k] = vertices[k];
        smooth[k] = weldVertex[0][positions[k]];
    }
    return true;
}

// A face of three or more corners, each in any of the corner forms; a polygon becomes the fan
// of triangles (0, k-1, k). Corners without a texture coordinate use texture coordinate 1.
static void parseFace(const char* line, const char* path) {
    const char* s = line + 1;
    int texCoordLimit = numTexCoords > 0 ? numTexCoords : 1;
    int positions[3], vertices[3];
    for (int corner = 0;; corner++) {
        int position, texCoord;
        if (!scanCorner(s, &position, &texCoord)) {
            if (corner >= 3) return;  // what follows the last corner is ignored
            vornFatalf("ERREUR: vornLoadOBJ cannot read the face in %s line %d", path, objLineNumber);
            objStopped = 1;
            return;
        }
        int p = resolveIndex(position, numPositions);
        // Before any "vt" line, index 1 names the implicit (0, 0, 0); -1 names nothing yet.
        int t = resolveIndex(texCoord, texCoord < 0 ? numTexCoords : texCoordLimit);
        if (p < 0 || t < 0) {
            vornFatalf("ERREUR: vornLoadOBJ face index out of range in %s line %d", path, objLineNumber);
            objStopped = 1;
            return;
        }
        int slot = corner < 3 ? corner : 2;
        if (corner >= 3) {  // the next fan triangle keeps corner 0 and the last corner
            positions[1] = positions[2];
            vertices[1] = vertices[2];
        }
        positions[slot] = p;
        vertices[slot] = objWeldVertex(p, t);
        if (vertices[slot] < 0 || objStopped) return;
        if (corner >= 2 && !addTriangle(vertices, positions, path)) return;
    }
}

// Gives the unused end of a full-capacity array back (or frees it when nothing is kept).
template <typename T>
static T* shrink(T* array, size_t used) {
    if (used == 0) used = 1;
    T* smaller = (T*)realloc(array, used * sizeof(T));
    return smaller ? smaller : array;
}

static void releaseWorkingArrays() {
    free(rawPositions);
    free(rawTexCoords);
    objData = nullptr;
    rawPositions = rawTexCoords = nullptr;
    meshPositions = meshTexCoords = nullptr;
    triangleIndices = smoothIndices = seamPairs = nullptr;
    objSize = objPos = 0;
}

ObjModel objParse(char* data, int size, const char* path, int swapAxes) {
    ObjModel model = {};
    objPos = objLineNumber = objStopped = 0;
    numPositions = numTexCoords = numVertices = numTriangles = numSmoothTriangles = numSeamPairs = 0;
    objData = data;
    objSize = data && size > 0 ? size : 0;

    // No count can exceed the file's size in bytes: a "v" or "vt" line takes at least three
    // bytes, a face corner (and so a vertex or a triangle) at least two. Small files thus get
    // small arrays; the limits stay those of the constants.
    auto capacity = [](int limit) { return (size_t)(objSize < limit ? objSize + 1 : limit); };
    rawPositions = (float*)vornMalloc(sizeof(float) * 3 * capacity(VORN_OBJ_POSITIONS));
    rawTexCoords = (float*)vornMalloc(sizeof(float) * 3 * capacity(VORN_OBJ_TEXCOORDS));
    meshPositions = (float*)vornMalloc(sizeof(float) * 3 * capacity(VORN_OBJ_VERTICES));
    meshTexCoords = (float*)vornMalloc(sizeof(float) * 3 * capacity(VORN_OBJ_VERTICES));
    triangleIndices = (int32_t*)vornMalloc(sizeof(int32_t) * 3 * capacity(VORN_OBJ_TRIANGLES));
    smoothIndices = (int32_t*)vornMalloc(sizeof(int32_t) * 3 * capacity(VORN_OBJ_TRIANGLES));
    seamPairs = (int32_t*)vornMalloc(sizeof(int32_t) * 2 * capacity(VORN_OBJ_TRIANGLES));
    if (!rawPositions || !rawTexCoords || !meshPositions || !meshTexCoords || !triangleIndices || !smoothIndices ||
        !seamPairs) {
        free(meshPositions);
        free(meshTexCoords);
        free(triangleIndices);
        free(smoothIndices);
        free(seamPairs);
        releaseWorkingArrays();
        return model;
    }
    memset(weldFill, 0, (size_t)weldDirty);
    weldDirty = 0;
    // Faces read before the first "vt" line use texture coordinate 1, which is (0, 0, 0) then.
    memset(rawTexCoords, 0, 3 * sizeof(float));

    // Text saved as UTF-16 reads as no lines at all; say so instead of showing nothing.
    if (objSize >= 2 && (((uint8_t)objData[0] == 0xFF && (uint8_t)objData[1] == 0xFE) ||
                         ((uint8_t)objData[0] == 0xFE && (uint8_t)objData[1] == 0xFF))) {
        vornFatalf("ERREUR: vornLoadOBJ %s is UTF-16 text; save it as ASCII or UTF-8", path);
        objStopped = 1;
    }
    // A UTF-8 byte order mark is not part of the first line.
    if (objSize >= 3 && memcmp(objData, "\xEF\xBB\xBF", 3) == 0) objPos = 3;

    while (const char* line = objReadLine()) {
        // An empty line is only its terminator: its second character does not exist.
        char c0 = line[0], c1 = c0 ? line[1] : 0;
        if (c0 == 'v' && c1 == ' ') {
            if (numPositions == VORN_OBJ_POSITIONS) {
                vornFatalf("ERREUR: vornLoadOBJ too many positions in %s line %d", path, objLineNumber);
                break;
            }
            parsePosition(line, swapAxes);
        } else if (c0 == 'v' && c1 == 't') {
            if (numTexCoords == VORN_OBJ_TEXCOORDS) {
                vornFatalf("ERREUR: vornLoadOBJ too many texture coordinates in %s line %d", path, objLineNumber);
                break;
            }
            parseTexCoord(line);
        } else if (c0 == 'f' && c1 == ' ') {
            parseFace(line, path);
        }
    }

    // The model keeps only the used part of each array.
    model.positions = shrink(meshPositions, 3 * (size_t)numVertices);
    if (numTexCoords > 0) model.texCoords = shrink(meshTexCoords, 3 * (size_t)numVertices);
    else free(meshTexCoords);
    model.indices = shrink(triangleIndices, 3 * (size_t)numTriangles);
    if (numSeamPairs > 0) {
        model.smoothIndices = shrink(smoothIndices, 3 * (size_t)numSmoothTriangles);
        model.seamPairs = shrink(seamPairs, 2 * (size_t)numSeamPairs);
    } else {
        free(smoothIndices);
        free(seamPairs);
    }
    model.numVertices = numVertices;
    model.numTriangles = numTriangles;
    model.numSeamPairs = numSeamPairs;
    objData = nullptr;  // the caller's
    releaseWorkingArrays();
    return model;
}

void objFreeModel(ObjModel* model) {
    free(model->indices);
    free(model->positions);
    free(model->texCoords);
    free(model->smoothIndices);
    free(model->seamPairs);
    *model = ObjModel{};
}

Mesh* objLoadMesh(const char* path, int swapAxes, int flags) {
    char* data = (char*)vornReadFile(path);
    int size = data ? vornFileSize(path) : 0;
    ObjModel m;
    {
        std::lock_guard<std::mutex> guard(parseLock);
        m = objParse(data, size, path, swapAxes);
    }
    free(data);
    return vornPrepareMesh(m.indices, m.positions, m.texCoords, nullptr, m.smoothIndices, m.seamPairs,
                           m.numVertices, m.numTriangles, m.numSeamPairs, (uint32_t)flags);
}

// Loads queued by vornPrefetchOBJ, each taken once by the load of the same file and settings.
// The main thread alone writes the file and settings (before it queues the slot's job, never
// while the job is pending) and the waiting flag; the worker writes only the mesh, which the
// main thread reads once jobWait has returned.
enum { MODELS_AHEAD = 8 };
struct ModelAhead {
    const char* path;
    int swapAxes, flags;
    Mesh* mesh;  // the worker's
    Job job;
    int waiting;  // queued and not yet taken
};
static ModelAhead modelsAhead[MODELS_AHEAD];

static void loadAhead(void* arg) {
    ModelAhead* ahead = (ModelAhead*)arg;
    ahead->mesh = objLoadMesh(ahead->path, ahead->swapAxes, ahead->flags);
}

int vornModelsAhead() {
    int count = 0;
    for (const ModelAhead& ahead : modelsAhead) count += ahead.waiting;
    return count;
}

void vornPrefetchOBJ(const char* path, int swapAxes, int flags) {
    for (ModelAhead& ahead : modelsAhead) {
        if (ahead.waiting) continue;
        ahead.path = path;
        ahead.swapAxes = swapAxes;
        ahead.flags = flags;
        ahead.mesh = nullptr;
        ahead.waiting = 1;
        jobQueue(&ahead.job, loadAhead, &ahead);
        return;
    }
}

// The prepared mesh of the file: the one loaded ahead when it was queued and loaded without a
// report, otherwise loaded here (where any report shows).
static Mesh* takeMesh(const char* path, int swapAxes, int flags) {
    for (ModelAhead& ahead : modelsAhead) {
        if (!ahead.waiting || strcmp(ahead.path, path) != 0 || ahead.swapAxes != swapAxes || ahead.flags != flags)
            continue;
        ahead.waiting = 0;
        if (jobWait(&ahead.job)) return ahead.mesh;
        vornFreeMesh(ahead.mesh);
        break;
    }
    return objLoadMesh(path, swapAxes, flags);
}

Mesh* vornLoadOBJ(const char* path, int swapAxes, int flags) { return vornFinishMesh(takeMesh(path, swapAxes, flags)); }

Mesh* vornLoadOBJUndrawn(const char* path, int swapAxes, int flags) {
    Mesh* mesh = takeMesh(path, swapAxes, flags);
    if (mesh) vornLoadingStep();  // the step a load counts, display list or not
    return mesh;
}
