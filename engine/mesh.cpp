/*
 * Turns vertex and index arrays into meshes that draw from a GL display list. Preparation needs no
 * GL: it takes over the arrays and derives face records, normals and the requested optional
 * attributes, in an order that matters because tangents read both the normals and the texture
 * coordinates. Finishing compiles the list from those arrays, so they have to stay alive and final
 * until then. The generators fill arrays of their own and send them through both stages, with null
 * standing for failure along the way.
 */
#include "engine/mesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/constants.h"
#include "base/memory.h"
#include "base/report.h"
#include "engine/screen.h"
#include "engine/state.h"

// Scales v to unit length by the float reciprocal of its length. A zero vector stays zero:
// degenerate triangles (two corners on a sphere's pole) then add nothing to their vertices.
static void normalize3(float* v) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f) return;
    float inv = 1.0f / len;
    v[0] *= inv;
    v[1] *= inv;
    v[2] *= inv;
}

// A smooth list must hold numTriangles triangles and can name one shared vertex where the drawn
// list names duplicates, so faces on both sides of a seam add to the same sum. Each face normal is
// scaled to unit length before it is added, so a large face weighs no more than a small one.
static void computeNormals(Mesh* m) {
    const int32_t* list = m->smoothIndices ? m->smoothIndices : m->indices;
    const float* p = m->positions;
    memset(m->normals, 0, sizeof(float) * 3 * (size_t)m->numVertices);
    for (int t = 0; t < m->numTriangles; t++) {
        const int32_t* tri = list + 3 * t;
        const float* P = p + 3 * tri[0];
        const float* Q = p + 3 * tri[1];
        const float* R = p + 3 * tri[2];
        float a[3] = {P[0] - R[0], P[1] - R[1], P[2] - R[2]};
        float b[3] = {Q[0] - R[0], Q[1] - R[1], Q[2] - R[2]};
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        normalize3(n);
        for (int c = 0; c < 3; c++) {
            float* vn = m->normals + 3 * tri[c];
            vn[0] += n[0];
            vn[1] += n[1];
            vn[2] += n[2];
        }
        memcpy(m->triangles[t].normal, n, sizeof n);
    }
    // A duplicate that the smooth list skips still has a zero sum here. The copy has to come after
    // all faces are added and before the final scaling. Pairs are applied in order, so a canonical
    // vertex should not be the duplicate of a later pair.
    if (m->smoothIndices && m->seamPairs) {
        for (int s = 0; s < m->numSeamPairs; s++) {
            int32_t dup = m->seamPairs[2 * s], canon = m->seamPairs[2 * s + 1];
            memcpy(m->normals + 3 * dup, m->normals + 3 * canon, sizeof(float) * 3);
        }
    }
    for (int v = 0; v < m->numVertices; v++) normalize3(m->normals + 3 * v);
}

// The angle around the y axis becomes s: a vertex towards +z gets 0.5, one towards +x gets 0.75.
// Height becomes t, which stays within 0 to 1 only for y between -1 and 1.
static void computeSphereMap(Mesh* m) {
    for (int v = 0; v < m->numVertices; v++) {
        const float* p = m->positions + 3 * v;
        float* tc = m->texCoords + 3 * v;
        tc[0] = (float)(std::atan2((double)p[0], (double)p[2]) / (2.0 * VORN_PI) + 0.5);
        tc[1] = (float)(0.5 * p[1] + 0.5);
        tc[2] = 0.0f;
    }
}

static void computeColors(Mesh* m) {
    for (int i = 0; i < 3 * m->numVertices; i++) m->colors[i] = 0.5f * m->positions[i] + 0.5f;
}

// Sums each triangle's s and t directions at its corners in T and B, then makes T perpendicular to
// the finished normals. Returns false, with both buffers freed, when either allocation fails.
static bool computeTangents(Mesh* m) {
    size_t n3 = sizeof(float) * 3 * (size_t)m->numVertices;
    float* T = (float*)vornMalloc(n3);
    float* B = (float*)vornMalloc(n3);
    if (!T || !B) {
        free(T);
        free(B);
        return false;
    }
    memset(T, 0, n3);
    memset(B, 0, n3);
    const float* p = m->positions;
    const float* tc = m->texCoords;
    for (int t = 0; t < m->numTriangles; t++) {
        const int32_t* v = m->triangles[t].v;
        const float *p1 = p + 3 * v[0], *p2 = p + 3 * v[1], *p3 = p + 3 * v[2];
        float s1 = tc[3 * v[0]], t1 = tc[3 * v[0] + 1];
        float s2 = tc[3 * v[1]], t2 = tc[3 * v[1] + 1];
        float s3 = tc[3 * v[2]], t3 = tc[3 * v[2] + 1];
        float e1[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        float e2[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
        float ds1 = s2 - s1, ds2 = s3 - s1, dt1 = t2 - t1, dt2 = t3 - t1;
        // Solves e1 = ds1 * sdir + dt1 * tdir and e2 = ds2 * sdir + dt2 * tdir. Corners (0,0,0),
        // (1,0,0), (0,1,0) with coordinates (0,0), (1,0), (0,1) give r = 1, sdir = (1,0,0) and
        // tdir = (0,1,0).
        float r = 1.0f / (ds1 * dt2 - ds2 * dt1);
        float sdir[3], tdir[3];
        for (int c = 0; c < 3; c++) {
            sdir[c] = (dt2 * e1[c] - dt1 * e2[c]) * r;
            tdir[c] = (ds1 * e2[c] - ds2 * e1[c]) * r;
        }
        for (int k = 0; k < 3; k++)
            for (int c = 0; c < 3; c++) {
                T[3 * v[k] + c] += sdir[c];
                B[3 * v[k] + c] += tdir[c];
            }
    }
    for (int v = 0; v < m->numVertices; v++) {
        const float* n = m->normals + 3 * v;
        const float* t = T + 3 * v;
        const float* b = B + 3 * v;
        float* out = m->tangents + 4 * v;
        // Removes the part of t along the normal, which must already have unit length for the
        // result to be perpendicular.
        float nt = n[0] * t[0] + n[1] * t[1] + n[2] * t[2];
        out[0] = t[0] - n[0] * nt;
        out[1] = t[1] - n[1] * nt;
        out[2] = t[2] - n[2] * nt;
        normalize3(out);
        // Handedness from the raw accumulator: +1 only for a negative (n x T) . B, so 0 gives -1.
        float cx = n[1] * t[2] - n[2] * t[1];
        float cy = n[2] * t[0] - n[0] * t[2];
        float cz = n[0] * t[1] - n[1] * t[0];
        out[3] = (cx * b[0] + cy * b[1] + cz * b[2]) < 0.0f ? 1.0f : -1.0f;
    }
    free(T);
    free(B);
    return true;
}

void vornResetClientArrays() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    static const GLenum units[] = {GL_TEXTURE7_ARB, GL_TEXTURE3_ARB, GL_TEXTURE2_ARB, GL_TEXTURE1_ARB,
                                   GL_TEXTURE0_ARB};
    for (GLenum unit : units) {
        glClientActiveTextureARB(unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// The list reads the client arrays once while compiling; drawing never touches them again.
static void compileDisplayList(Mesh* m) {
    m->displayList = glGenLists(1);
    glPushAttrib(0x000FFFFF);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // An array the caller left enabled would otherwise be read by glDrawElements as well, through
    // the caller's pointer.
    vornResetClientArrays();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m->positions);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, m->normals);
    // Tangents travel as four-component coordinates on unit 7, while units 3 to 0 below all
    // receive the same texture coordinates, so a program can sample on those units without a
    // change to the mesh.
    if (m->tangents) {
        glClientActiveTextureARB(GL_TEXTURE7_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(4, GL_FLOAT, 0, m->tangents);
    }
    if (m->texCoords) {
        static const GLenum units[] = {GL_TEXTURE3_ARB, GL_TEXTURE2_ARB, GL_TEXTURE1_ARB, GL_TEXTURE0_ARB};
        for (GLenum unit : units) {
            glClientActiveTextureARB(unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(3, GL_FLOAT, 0, m->texCoords);
        }
    }
    if (m->colors) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, m->colors);
    }
    glNewList(m->displayList, GL_COMPILE);
    glDrawElements(GL_TRIANGLES, 3 * m->numTriangles, GL_UNSIGNED_INT, m->indices);
    glEndList();
    glPopClientAttrib();
    glPopAttrib();
}

// On success the mesh owns every array passed in. Each index has to lie in 0 to numVertices - 1,
// because normals and tangents are written through it.
Mesh* vornPrepareMesh(int32_t* indices, float* positions, float* texCoords, float* colors, int32_t* smoothIndices,
                      int32_t* seamPairs, int numVertices, int numTriangles, int numSeamPairs, uint32_t flags) {
    Mesh* m = (Mesh*)vornMalloc(sizeof(Mesh));
    if (!m) return nullptr;
    // Zeroing makes absent arrays null and the list name 0, so vornFreeMesh can release a mesh
    // that was prepared but not finished without calling GL.
    memset(m, 0, sizeof(Mesh));
    // At least one element is requested, because a zero-byte request may return null and an empty
    // mesh would then look like a failed allocation.
    m->triangles = (MeshTriangle*)vornMalloc(sizeof(MeshTriangle) * (size_t)(numTriangles > 0 ? numTriangles : 1));
    m->normals = (float*)vornMalloc(sizeof(float) * 3 * (size_t)(numVertices > 0 ? numVertices : 1));
    if (!m->triangles || !m->normals) return nullptr;
    m->numVertices = numVertices;
    m->numTriangles = numTriangles;
    m->positions = positions;
    m->texCoords = texCoords;
    m->colors = colors;
    m->indices = indices;
    m->smoothIndices = smoothIndices;
    m->seamPairs = seamPairs;
    m->numSeamPairs = numSeamPairs;

    // The radius is measured from the origin, not from the centre: positions (9,0,0) and (11,0,0)
    // give centre (10,0,0) and radius 11.
    float radius = 0.0f;
    for (int v = 0; v < numVertices; v++) {
        const float* p = positions + 3 * v;
        m->center[0] += p[0];
        m->center[1] += p[1];
        m->center[2] += p[2];
        float len = (float)std::sqrt((double)p[0] * p[0] + (double)p[1] * p[1] + (double)p[2] * p[2]);
        if (len > radius) radius = len;
    }
    m->radius = radius;
    if (numVertices > 0)
        for (int c = 0; c < 3; c++) m->center[c] /= (float)numVertices;

    for (int t = 0; t < numTriangles; t++) {
        MeshTriangle* tri = m->triangles + t;
        for (int k = 0; k < 3; k++) tri->v[k] = indices[3 * t + k];
        for (int c = 0; c < 3; c++)
            tri->center[c] = (positions[3 * tri->v[0] + c] + positions[3 * tri->v[1] + c] +
                              positions[3 * tri->v[2] + c]) /
                             3.0f;
    }

    computeNormals(m);

    size_t n3 = sizeof(float) * 3 * (size_t)(numVertices > 0 ? numVertices : 1);
    if (!m->texCoords && (flags & VORN_MESH_SPHEREMAP)) {
        m->texCoords = (float*)vornMalloc(n3);
        if (!m->texCoords) return nullptr;
        computeSphereMap(m);
    }
    if (!m->colors && (flags & VORN_MESH_COLORS)) {
        m->colors = (float*)vornMalloc(n3);
        if (!m->colors) return nullptr;
        computeColors(m);
    }
    // Tangents follow the texture coordinates; a mesh without any has none to follow.
    if ((flags & VORN_MESH_TANGENTS) && m->texCoords) {
        m->tangents = (float*)vornMalloc(sizeof(float) * 4 * (size_t)(numVertices > 0 ? numVertices : 1));
        if (!m->tangents || !computeTangents(m)) return nullptr;
    }

    return m;
}

// Call this once per mesh: a second call would generate another list and overwrite the name of the
// first.
Mesh* vornFinishMesh(Mesh* m) {
    if (!m) return nullptr;
    compileDisplayList(m);
    vornLoadingStep();
    return m;
}

// The arrays the caller handed over go too, so they must have come from malloc-compatible memory.
// Nulling the pointers keeps a second call, or a later vornFreeMesh, from freeing anything twice.
void vornFreeMeshArrays(Mesh* m) {
    free(m->triangles);
    free(m->positions);
    free(m->normals);
    free(m->texCoords);
    free(m->colors);
    free(m->tangents);
    free(m->indices);
    free(m->smoothIndices);
    free(m->seamPairs);
    m->triangles = nullptr;
    m->positions = m->normals = m->texCoords = m->colors = m->tangents = nullptr;
    m->indices = m->smoothIndices = m->seamPairs = nullptr;
}

void vornFreeMesh(Mesh* m) {
    if (!m) return;
    if (m->displayList) glDeleteLists(m->displayList, 1);
    vornFreeMeshArrays(m);
    free(m);
}

Mesh* vornBuildMesh(int32_t* indices, float* positions, float* texCoords, float* colors, int32_t* smoothIndices,
                    int32_t* seamPairs, int numVertices, int numTriangles, int numSeamPairs, uint32_t flags) {
    return vornFinishMesh(vornPrepareMesh(indices, positions, texCoords, colors, smoothIndices, seamPairs,
                                          numVertices, numTriangles, numSeamPairs, flags));
}

// The mesh must not be null. The blend change stays between push and pop, and calling list 0,
// which an unfinished mesh has, draws nothing.
void vornDrawMesh(const Mesh* mesh, uint32_t stateFlags) {
    vornPushAll();
    vornBlendMode(stateFlags);
    glCallList(mesh->displayList);
    vornPopAll();
}

// ---- generators ----

struct MeshArrays {
    float* positions;
    float* texCoords;
    int32_t* indices;
};

// All or nothing: on failure whatever was allocated is freed, which works because free accepts
// null, and the pointers must not be used again.
static bool allocArrays(MeshArrays* a, int numVertices, int numTriangles) {
    a->positions = (float*)vornMalloc(sizeof(float) * 3 * (size_t)numVertices);
    a->texCoords = (float*)vornMalloc(sizeof(float) * 3 * (size_t)numVertices);
    a->indices = (int32_t*)vornMalloc(sizeof(int32_t) * 3 * (size_t)numTriangles);
    if (a->positions && a->texCoords && a->indices) return true;
    free(a->positions);
    free(a->texCoords);
    free(a->indices);
    return false;
}

static void setVertex(MeshArrays* a, int v, float x, float y, float z, float s, float t) {
    a->positions[3 * v + 0] = x;
    a->positions[3 * v + 1] = y;
    a->positions[3 * v + 2] = z;
    a->texCoords[3 * v + 0] = s;
    a->texCoords[3 * v + 1] = t;
    a->texCoords[3 * v + 2] = 0.0f;
}

// Two triangles per cell of a rows x columns grid whose vertex rows are columns + 1 long.
// swapSecond writes the second triangle as (a + 1, a, b + 1), the same triangle rotated.
static void gridTriangles(int32_t* out, int rows, int columns, bool swapSecond) {
    // For two columns W is 3; the cell at row 0, column 1 has a = 1 and b = 4, giving (1,4,5) and
    // (1,5,2), or (2,1,5) when swapped. Swapped cells end both triangles on b + 1, the corner GL
    // takes the colour from by default under flat shading.
    int W = columns + 1;
    for (int i = 0; i < rows; i++)
        for (int k = 0; k < columns; k++) {
            int32_t a = i * W + k, b = (i + 1) * W + k;
            int32_t* t = out + 6 * (i * columns + k);
            t[0] = a;
            t[1] = b;
            t[2] = b + 1;
            if (swapSecond) {
                t[3] = a + 1;
                t[4] = a;
                t[5] = b + 1;
            } else {
                t[3] = a;
                t[4] = b + 1;
                t[5] = a + 1;
            }
        }
}

// Every corner position appears three times, once per face. Faces therefore share no vertices,
// each vertex normal equals its face normal and the edges stay sharp.
Mesh* vornCreateCube(float halfSize, uint32_t flags) {
    MeshArrays a;
    if (!allocArrays(&a, 24, 12)) return nullptr;
    const float s = halfSize;
    // Four corners per face, each face with texture coordinates (0,0), (1,0), (1,1), (0,1).
    static const float corners[24][3] = {
        {-1, 1, -1}, {1, 1, -1},  {1, 1, 1},    {-1, 1, 1},    // +y
        {-1, -1, -1}, {1, -1, -1}, {1, -1, 1},  {-1, -1, 1},   // -y
        {-1, -1, -1}, {1, -1, -1}, {1, 1, -1},  {-1, 1, -1},   // -z
        {-1, -1, 1}, {1, -1, 1},  {1, 1, 1},    {-1, 1, 1},    // +z
        {1, -1, -1}, {1, -1, 1},  {1, 1, 1},    {1, 1, -1},    // +x
        {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},  {-1, 1, -1},   // -x
    };
    static const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Half of the faces list their corners clockwise seen from outside, so their triangles run
    // against that order, as in (0, 2, 1); all twelve end up counter-clockwise from outside.
    static const int32_t tris[12][3] = {
        {0, 2, 1},    {0, 3, 2},    {4, 5, 6},    {4, 6, 7},    {8, 10, 9},   {8, 11, 10},
        {12, 13, 14}, {12, 14, 15}, {16, 18, 17}, {16, 19, 18}, {20, 21, 22}, {20, 22, 23},
    };
    for (int v = 0; v < 24; v++)
        setVertex(&a, v, corners[v][0] * s, corners[v][1] * s, corners[v][2] * s, st[v % 4][0], st[v % 4][1]);
    memcpy(a.indices, tris, sizeof tris);
    return vornBuildMesh(a.indices, a.positions, a.texCoords, nullptr, nullptr, nullptr, 24, 12, 0, flags);
}

// The radius is 1. Both counts must be at least 1, as they are divisors. The extra column repeats
// the first at s = 1 so the texture can close around the seam: 8 segments and 4 rings make 9 * 5 =
// 45 vertices and 64 triangles.
Mesh* vornCreateSphere(int segments, int rings, uint32_t flags) {
    int numVertices = (segments + 1) * (rings + 1);
    int numTriangles = 2 * segments * rings;
    MeshArrays a;
    if (!allocArrays(&a, numVertices, numTriangles)) return nullptr;
    for (int i = 0; i <= rings; i++)
        for (int k = 0; k <= segments; k++) {
            // Column k = 0 faces +z and a quarter turn faces +x; phi runs from the top pole down,
            // so all of row 0 lies at (0, 1, 0).
            float theta = (float)(2.0 * k * VORN_PI / segments);
            float phi = (float)(i * VORN_PI / rings);
            float st = (float)std::sin((double)theta), ct = (float)std::cos((double)theta);
            float sp = (float)std::sin((double)phi), cp = (float)std::cos((double)phi);
            setVertex(&a, i * (segments + 1) + k, st * sp, cp, sp * ct, (float)k / segments, (float)i / rings);
        }
    gridTriangles(a.indices, rings, segments, false);
    return vornBuildMesh(a.indices, a.positions, a.texCoords, nullptr, nullptr, nullptr, numVertices, numTriangles, 0,
                         flags);
}

// Lies in y = 0 and, with positive steps, faces +y. Texture coordinates count cells, so with
// repeat wrapping each cell shows the whole texture once.
Mesh* vornCreatePlane(int cellsX, int cellsZ, float stepX, float stepZ, uint32_t flags) {
    int numVertices = (cellsX + 1) * (cellsZ + 1);
    int numTriangles = 2 * cellsX * cellsZ;
    MeshArrays a;
    if (!allocArrays(&a, numVertices, numTriangles)) return nullptr;
    // Integer halving plus 0.5 puts the origin in the middle of a cell: 5 cells run from -2.5 to
    // 2.5 steps, 4 cells from -2.5 to 1.5.
    float offX = (float)(cellsX / 2) + 0.5f;
    float offZ = (float)(cellsZ / 2) + 0.5f;
    for (int i = 0; i <= cellsZ; i++)
        for (int k = 0; k <= cellsX; k++)
            setVertex(&a, i * (cellsX + 1) + k, stepX * ((float)k - offX), 0.0f, stepZ * ((float)i - offZ), (float)k,
                      (float)i);
    gridTriangles(a.indices, cellsZ, cellsX, false);
    return vornBuildMesh(a.indices, a.positions, a.texCoords, nullptr, nullptr, nullptr, numVertices, numTriangles, 0,
                         flags);
}

// Builds only the side wall, with radius 1 and open ends; both counts must be at least 1.
Mesh* vornCreateTube(int segments, int rings, uint32_t flags) {
    int numVertices = (segments + 1) * (rings + 1);
    int numTriangles = 2 * segments * rings;
    MeshArrays a;
    if (!allocArrays(&a, numVertices, numTriangles)) return nullptr;
    for (int i = 0; i <= rings; i++)
        for (int k = 0; k <= segments; k++) {
            float theta = (float)(2.0 * k * VORN_PI / segments);
            // Rows are one unit apart and centred on y = 0: 3 rings run from 1.5 down to -1.5.
            setVertex(&a, i * (segments + 1) + k, (float)std::sin((double)theta), (float)(rings * 0.5 - i),
                      (float)std::cos((double)theta), (float)k / segments, (float)i / rings);
        }
    gridTriangles(a.indices, rings, segments, true);
    return vornBuildMesh(a.indices, a.positions, a.texCoords, nullptr, nullptr, nullptr, numVertices, numTriangles, 0,
                         flags);
}
