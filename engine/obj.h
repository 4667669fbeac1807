// Wavefront OBJ models restricted to positions ("v"), texture coordinates ("vt") and
// triangular faces ("f"): every distinct (position, texture coordinate) pair becomes one
// mesh vertex, and vertices split only by texture seams keep one smooth normal.
#pragma once

#include "engine/mesh.h"

enum {
    VORN_OBJ_LINE = 1000,               // line buffer; lines of up to 998 characters fit
    VORN_OBJ_POSITIONS = 1000000,       // "v" lines per file, also the weld table's buckets
    VORN_OBJ_TEXCOORDS = 1000000,       // "vt" lines per file
    VORN_OBJ_VERTICES = 1000000,        // mesh vertices (999,999 usable)
    VORN_OBJ_TRIANGLES = 2000000,       // "f" lines per file
    VORN_OBJ_WELD_SLOTS = 16,           // texture coordinates per position
};

// Loads the file into a new mesh built with `flags`; swapAxes stores (x, y, z) as (-x, z, y).
// Needs a current GL context. Not reentrant: the working tables are engine-wide.
Mesh* vornLoadOBJ(const char* path, int swapAxes, int flags);

// While a file is loading: the next line without its newline into out (VORN_OBJ_LINE chars);
// 0 when no complete line is left.
int objReadLine(char* out);

// While a file is loading: the mesh vertex of a (position, texture coordinate) pair, both
// 0-based, created when new.
int objWeldVertex(int positionIndex, int texCoordIndex);
