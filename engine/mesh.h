// Static triangle meshes: shared vertex arrays, per-triangle records, smooth normals, optional
// texture coordinates, colours and tangents, compiled into one display list; plus the cube,
// sphere, plane and tube generators. The arrays are public: effects read them directly.
#pragma once
#include <cstdint>

#include "engine/gl.h"

// Build flags; they do not overlap the render-state bits.
enum : uint32_t {
    VORN_MESH_COLORS = 0x01000000,     // colours from positions when none are given
    VORN_MESH_SPHEREMAP = 0x02000000,  // spherical texture coordinates when none are given
    VORN_MESH_TANGENTS = 0x04000000,   // per-vertex tangents (x, y, z, handedness w)
};

struct MeshTriangle {
    int32_t v[3];      // vertex indices
    float normal[3];   // unit face normal
    float center[3];   // mean of the corners
};

struct Mesh {
    GLuint displayList;
    int32_t numVertices;
    int32_t numTriangles;
    MeshTriangle* triangles;
    float* positions;       // xyz per vertex (caller's array)
    float* normals;         // xyz per vertex, unit length
    float* texCoords;       // str per vertex, or null
    float* colors;          // rgb per vertex, or null
    float* tangents;        // xyzw per vertex, or null
    int32_t* indices;       // three per triangle, counter-clockwise seen from the front
    float center[3];        // mean of all positions
    float radius;           // largest distance of a position from the origin
    int32_t* smoothIndices; // optional triangle list used only to accumulate normals
    int32_t* seamPairs;     // (duplicate, canonical) pairs whose normal is copied; used with smoothIndices
    int32_t numSeamPairs;
};

// Takes ownership of the caller's arrays (none is copied); texCoords, colors, smoothIndices
// and seamPairs may be null. Needs a current GL context; counts one loading step.
Mesh* vornBuildMesh(int32_t* indices, float* positions, float* texCoords, float* colors, int32_t* smoothIndices,
                    int32_t* seamPairs, int numVertices, int numTriangles, int numSeamPairs, uint32_t flags);
// vornBuildMesh in two halves: the processor work (centre, radius, triangles, normals, sphere map,
// colours, tangents) without GL, callable on any thread; then, with the GL context, the display
// list and the loading step. vornFinishMesh(null) is null and counts no step.
Mesh* vornPrepareMesh(int32_t* indices, float* positions, float* texCoords, float* colors, int32_t* smoothIndices,
                      int32_t* seamPairs, int numVertices, int numTriangles, int numSeamPairs, uint32_t flags);
Mesh* vornFinishMesh(Mesh* mesh);
// Frees the vertex and triangle arrays and nulls them; the display list, the counts, the
// centre and the radius stay, so the mesh still draws. For meshes only ever drawn.
void vornFreeMeshArrays(Mesh* mesh);
// Frees the arrays, the display list (when it has one; that needs the GL context) and the
// record. Null is allowed.
void vornFreeMesh(Mesh* mesh);
// Draws with the current matrices, textures and program; stateFlags go to vornBlendMode.
void vornDrawMesh(const Mesh* mesh, uint32_t stateFlags);

// Disables the vertex, normal and colour arrays and the texture-coordinate arrays of client
// units 7, 3, 2, 1 and 0; unit 0 stays the client-active unit.
void vornResetClientArrays();

Mesh* vornCreateCube(float halfSize, uint32_t flags);
Mesh* vornCreateSphere(int segments, int rings, uint32_t flags);
Mesh* vornCreatePlane(int cellsX, int cellsZ, float stepX, float stepZ, uint32_t flags);
Mesh* vornCreateTube(int segments, int rings, uint32_t flags);
