// Wavefront OBJ models restricted to positions ("v"), texture coordinates ("vt") and faces
// ("f", polygons split into fans; normal indices are skipped): every distinct (position,
// texture coordinate) pair becomes one mesh vertex, and vertices split only by texture seams
// keep one smooth normal.
#pragma once

#include <cstdint>

#include "engine/mesh.h"

enum {
    VORN_OBJ_LINE = 1000,               // line buffer; lines of up to 998 characters fit
    VORN_OBJ_POSITIONS = 1000000,       // "v" lines per file, also the weld table's buckets
    VORN_OBJ_TEXCOORDS = 1000000,       // "vt" lines per file
    VORN_OBJ_VERTICES = 1000000,        // mesh vertices (999,999 usable)
    VORN_OBJ_TRIANGLES = 2000000,       // triangles per file
    VORN_OBJ_WELD_SLOTS = 16,           // texture coordinates per position
};

// A parsed file before it becomes a mesh: arrays of exactly the used size (texCoords, smoothIndices
// and seamPairs may be null), owned by whoever holds the record.
struct ObjModel {
    int32_t* indices;
    float* positions;
    float* texCoords;
    int32_t* smoothIndices;
    int32_t* seamPairs;
    int numVertices, numTriangles, numSeamPairs;
};

// Parses size bytes of OBJ text without GL. Lines are cut in place, so data must be writable and
// is the caller's before and after; path only names the file in reports.
ObjModel objParse(char* data, int size, const char* path, int swapAxes);
void objFreeModel(ObjModel* model);

// Loads the file into a new mesh built with `flags`; swapAxes stores (x, y, z) as (-x, z, y).
// Needs a current GL context. The working tables are engine-wide: parses on different threads
// take turns.
Mesh* vornLoadOBJ(const char* path, int swapAxes, int flags);
// vornLoadOBJ without GL, on any thread: the mesh is prepared (vornPrepareMesh) but has no
// display list yet; vornFinishMesh gives it one.
Mesh* objLoadMesh(const char* path, int swapAxes, int flags);
// vornLoadOBJ for a model that is never drawn, only read (voxelised, scattered on): the same
// arrays and loading step, without the display list. Needs the GL context only for reports.
Mesh* vornLoadOBJUndrawn(const char* path, int swapAxes, int flags);
// Queues objLoadMesh on the start-up job thread (base/jobs.h); the next vornLoadOBJ or
// vornLoadOBJUndrawn of the same file and settings takes that mesh instead of loading again.
// Up to 8 may wait at a time.
void vornPrefetchOBJ(const char* path, int swapAxes, int flags);
// Models queued ahead and not yet taken by a load.
int vornModelsAhead();

// While a file is loading: the mesh vertex of a (position, texture coordinate) pair, both
// 0-based, created when new.
int objWeldVertex(int positionIndex, int texCoordIndex);
