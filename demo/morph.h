// Effect 3: two head models voxelised into one density volume (first head in red, second
// in green), ray-cast inside oriented boxes by the "kezmorph" shader that morphs between
// them: a pair of boxes side by side, or a 12 x 12 x 12 lattice, over a sky sphere.
#pragma once
#include <cstdint>

#include "engine/mesh.h"

struct RenderTarget;
struct Texture;

enum {
    MORPH_GRID = 128,                                       // voxels per axis of the head volume
    MORPH_BIT_WORDS = MORPH_GRID * MORPH_GRID * MORPH_GRID / 32,  // 65,536 words of the bit volume
    MORPH_LATTICE = 12,                                     // lattice boxes per axis
    MORPH_LATTICE_BOXES = MORPH_LATTICE * MORPH_LATTICE * MORPH_LATTICE,
    MORPH_PAIR_BOXES = 2,
};

// The effect's own data, made by morphInit and morphLoadTextures.
struct MorphState {
    Mesh* headA;                    // the heads and the staging buffer: freed by morphInit
    Mesh* headB;                    // once the volume holds them (kept by morphSetup alone)
    Mesh* spareCube;                // made and never drawn
    RenderTarget* spareCubeTarget;  // made and never drawn
    unsigned char* staging;         // 128^3 RGBA texels, x + 128 y + 16384 z
    unsigned int volume;            // GL name of the 3D head volume
    float* pairPositions;           // 2 boxes
    float* pairDirections;
    float* pairAttrib;
    float* latticePositions;        // 1,728 boxes
    float* latticeDirections;
    float* latticeAttrib;
    Texture* sky;
    Texture* sphereMap;
};
extern MorphState morph;

// Edge table of the voxeliser: per row, the x entry of the rising (0) and falling (1) edge.
extern int32_t morphEdges[MORPH_GRID][2];

void morphInit();
void morphLoadTextures();
void morphRender(float t);

// The start-up after loading the heads: spare cube, staging buffer, head volume (when both heads
// exist), box sets and the spare cube-map target. morphInit calls it with the two models.
void morphSetup(Mesh* headA, Mesh* headB);
// 1 while "grtz fade0" is above 9.5 at the current music row: the lattice replaces the pair.
int morphLatticeMode();

// Voxelises mesh into the staging buffer's byte `channel` (0 red, 1 green), blurred, and uploads
// the whole buffer to textureName (a new 3D texture when -1). Rescales the mesh's positions in place.
// Returns the texture's GL name; a mesh that cannot be fitted leaves its channel empty.
int buildHeadVolume(Mesh* mesh, int textureName, int channel);

// Scale factor and voxel offsets that buildHeadVolume uses: the largest padded extent (1.25 x the
// bounding box) spans 128 voxels, and the bounding box is centred in the volume on every axis.
// Returns 0 (scale and offsets 0) when there is nothing to fit: no positions, a single point, or
// coordinates that are not finite.
int morphVolumeFit(const float* positions, int count, float* scale, float offset[3]);

// A head model from path, or null after a report naming the file when it has no triangles or no
// extent to voxelise.
Mesh* morphLoadHead(const char* path);

// Solid voxelisation by parity along z into bits (sizeX * sizeY * sizeZ bits, sizeX a multiple of
// 32, sizeY at most MORPH_GRID): a point p lands at voxel coordinates scale * p + offset.
void voxelizeMesh(uint32_t* bits, int sizeX, int sizeY, int sizeZ, float scale, const float* positions,
                  const MeshTriangle* triangles, int triangleCount, float offsetX, float offsetY, float offsetZ);
// Toggles the first voxel above the triangle's plane in every column whose centre row and column
// fall inside the triangle's projection; corners in voxel coordinates.
void voxelizeTriangle(uint32_t* bits, int sizeX, int sizeY, int sizeZ, const float p[3], const float q[3],
                      const float r[3]);
// Writes the x entries of one edge into morphEdges for the rows y with ya < y <= yb (lower end a,
// upper end b), rows limited to 0..rows-1.
void rasterizeEdge(float x0, float y0, float x1, float y1, int rows);

// One four-tap blur pass along axis (0 x, 1 y, 2 z) of a 128^3 float volume, wrapping at the edges:
// out(v) = 0.2 (in(v-2) + in(v-1) + in(v) + in(v+1)).
void morphBlurPass(const float* in, float* out, int axis);

// The bit volume, blurred three times, as the channel's bytes of the staging texels.
void morphDensityBytes(const uint32_t* bits, float* volumeA, float* volumeB, unsigned char* staging, int channel);
