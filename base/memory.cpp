/*
 * Reads files, allocates memory and hands out scratch buffers, sending most failures through
 * vornFatal. That call can return, so the functions still give a failure value after it.
 * vornReadFile and vornFileSize share openAndMeasure. The arena is a stack whose only state is
 * arenaTop, so releasing a mark also releases everything taken after it.
 */
#include "base/memory.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "base/report.h"

void* vornMalloc(size_t size) {
    void* p = malloc(size);
    if (!p) vornFatal("malloc fail");
    return p;
}

FILE* vornOpenFile(const char* path) {
    FILE* f = platformOpenFile(path, "rb");
    if (!f) vornFatalf("error opening file: %s", path);
    return f;
}

const char* vornFileProblem(const char* path) {
    if (platformPathKind(path) == PLATFORM_PATH_FOLDER) return "a folder";
    // Cleared first, so that an error left by an earlier call is not taken for this open's.
    errno = 0;
    FILE* f = platformOpenFile(path, "rb");
    if (!f) return errno == ENOENT || errno == ENOTDIR ? "missing" : "unreadable";
    char c;
    size_t n = fread(&c, 1, 1, f);
    const char* problem = n == 1 ? nullptr : ferror(f) ? "unreadable" : "empty";
    fclose(f);
    return problem;
}

// Leaves the file positioned at its end, so a caller that reads must seek back first.
static long openAndMeasure(const char* path, FILE** out) {
    // A folder opens on some systems and measures as a huge file.
    if (platformPathKind(path) == PLATFORM_PATH_FOLDER) {
        *out = nullptr;
        vornFatalf("error opening file: %s (a folder)", path);
        return -1;
    }
    FILE* f = vornOpenFile(path);
    *out = f;
    if (!f) return -1;
    fseek(f, 0, SEEK_END);
    return ftell(f);
}

void* vornReadFile(const char* path) {
    FILE* f;
    long size = openAndMeasure(path, &f);
    if (!f) return nullptr;
    fseek(f, 0, SEEK_SET);
    // An empty file still gets one byte, since malloc(0) may return null and look like a failure.
    void* data = vornMalloc(size > 0 ? (size_t)size : 1);
    if (data && size > 0 && fread(data, 1, (size_t)size, f) != (size_t)size) {
        free(data);
        data = nullptr;
        vornFatalf("error opening file: %s", path);
    }
    fclose(f);
    return data;
}

int vornFileSize(const char* path) {
    FILE* f;
    long size = openAndMeasure(path, &f);
    if (!f) return -1;
    fclose(f);
    return (int)size;
}

alignas(16) static unsigned char arena[VORN_ARENA_SIZE];
static size_t arenaTop = 0;

void* tempmalloc(unsigned size) {
    // Rounds up to a multiple of 16: a top of 20 becomes 35 & ~15 = 32.
    size_t aligned = (arenaTop + 15) & ~(size_t)15;
    // The first test keeps the subtraction from wrapping below zero.
    if (aligned > VORN_ARENA_SIZE || VORN_ARENA_SIZE - aligned < size) {
        vornFatal("out of tempmalloc");
        return nullptr;
    }
    arenaTop = aligned + size;
    return arena + aligned;
}

void tmpfree(void* mark) {
    uintptr_t offset = (uintptr_t)mark - (uintptr_t)arena;
    if ((unsigned char*)mark < arena || offset > arenaTop) {
        vornFatal("tmpfree error");
        return;
    }
    arenaTop = offset;
}

size_t vornArenaTop() { return arenaTop; }

int vornReadTextQuietly(const char* path, std::string* text) {
    FILE* f = platformOpenFile(path, "rb");
    if (!f) return 0;
    text->clear();
    char buffer[8192];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
    int ok = !ferror(f);
    fclose(f);
    return ok;
}
