// Oriented boxes drawn in one vertex-array call per batch, for shaders that ray-cast
// inside each box: boxes behind the eye are dropped and the rest can be sorted back to
// front with a linear-time radix sort on their depth along the view direction.
#pragma once
#include <cstdint>

#include "engine/camera.h"

enum {
    VORN_SORT_KEYS = 0x40000,         // entries of sortKeys (and of the sort's other half)
    VORN_BOX_BATCH = 1280000,         // boxes per vornDrawBoxBatch call
    VORN_BOX_VERTICES = 24,           // six quads per box
    VORN_BOX_SCRATCH_BYTES = 1928,    // arena bytes per box of a batch
};

struct SortKey {
    float key;
    int32_t index;
};
extern SortKey sortKeys[VORN_SORT_KEYS];

// Sorts the first n entries of sortKeys in place, ascending by key (-0 before +0), stable.
// More than VORN_SORT_KEYS entries is the fatal report "dumbass"; if that returns, only the
// first VORN_SORT_KEYS entries are sorted.
void vornRadixsort(int n);

// Per-box arrays (box i at element i): positions and directions are float triples, sizeFactors
// one float, colors r,g,b,a, attribA / attribB float triples; the optional ones may be null.
// With normalizeDirections the directions of the visible boxes are normalised in place.
void vornDrawBoxes(const float* positions, float* directions, const float* sizeFactors, const float* colors,
                   const float* attribA, const float* attribB, int count, float sizeX, float sizeY, float sizeZ,
                   Camera camera, int normalizeDirections, int depthSort, int stateFlags);
void vornDrawBoxBatch(const float* positions, float* directions, const float* sizeFactors, const float* colors,
                      const float* attribA, const float* attribB, int count, float sizeX, float sizeY, float sizeZ,
                      Camera camera, int normalizeDirections, int depthSort, int stateFlags);

// The vertex arrays of one batch, in the scratch arena: 24 vertices per visible box in draw
// order. Filled by vornBuildBoxBatch (which vornDrawBoxBatch uses); released by the caller's tmpfree.
struct BoxBatch {
    int visible;       // boxes drawn
    int32_t* order;    // box index of each drawn box, farthest first when sorted
    float* keys;       // depth key of each drawn box
    float* positions;  // 3 floats per vertex
    float* normals;    // 3 floats per vertex
    float* unit0;      // attribA, 3 floats per vertex
    float* unit1;      // corner codes, 3 floats per vertex
    float* unit2;      // attribB, 3 floats per vertex
    float* colors;     // 4 floats per vertex
    uint32_t* indices; // 0, 1, 2, ... one per vertex
};
// Returns 0 (and draws nothing) only when the arena is exhausted and the report returned.
int vornBuildBoxBatch(const float* positions, float* directions, const float* sizeFactors, const float* colors,
                      const float* attribA, const float* attribB, int count, float sizeX, float sizeY, float sizeZ,
                      const Camera& camera, int normalizeDirections, int depthSort, BoxBatch* batch);
