// Meshes: generator counts and shapes, normals (smoothing lists and seam pairs), generated
// texture coordinates, colours and tangents, and the compiled display list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/constants.h"
#include "base/report.h"
#include "engine/mesh.h"
#include "engine/state.h"
#include "tests/support/gl_context.h"

static float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

template <typename T>
static T* copyOf(std::initializer_list<T> values) {
    T* out = (T*)malloc(sizeof(T) * values.size());
    std::copy(values.begin(), values.end(), out);
    return out;
}

TEST(Mesh, GeneratorCountsAndOutwardFaces) {
    testInitGL();
    // Which way is out: away from the centre, away from the y axis, or up.
    enum Out { FROM_CENTRE, FROM_AXIS, UP };
    struct {
        const char* name;
        Mesh* mesh;
        int vertices, triangles;
        Out out;
        int degenerate;  // triangles without area: the +y pole's second triangle of every cell
    } cases[] = {
        {"sphere 32x32", vornCreateSphere(32, 32, VORN_MESH_TANGENTS), 1089, 2048, FROM_CENTRE, 32},
        {"tube 4x32", vornCreateTube(4, 32, VORN_MESH_TANGENTS), 165, 256, FROM_AXIS, 0},
        {"tube 32x32", vornCreateTube(32, 32, VORN_MESH_TANGENTS), 1089, 2048, FROM_AXIS, 0},
        {"cube", vornCreateCube(1.0f, VORN_MESH_TANGENTS), 24, 12, FROM_CENTRE, 0},
        {"plane 1x1", vornCreatePlane(1, 1, 1.0f, 1.0f, VORN_MESH_TANGENTS), 4, 2, UP, 0},
        {"plane 3x2", vornCreatePlane(3, 2, 1.0f, 1.0f, 0), 12, 12, UP, 0},
    };
    for (const auto& c : cases) {
        Mesh* m = c.mesh;
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->numVertices, c.vertices) << c.name;
        EXPECT_EQ(m->numTriangles, c.triangles) << c.name;
        EXPECT_NE(m->displayList, 0u) << c.name;
        EXPECT_NE(m->texCoords, nullptr) << c.name;
        EXPECT_EQ(m->colors, nullptr) << c.name;
        int degenerate = 0;
        for (int t = 0; t < m->numTriangles; t++) {
            const MeshTriangle& tri = m->triangles[t];
            if (dot3(tri.normal, tri.normal) == 0.0f) {
                degenerate++;
                continue;
            }
            float out[3] = {tri.center[0], tri.center[1], tri.center[2]};
            if (c.out == FROM_AXIS) out[1] = 0;
            if (c.out == UP) {
                out[0] = 0;
                out[1] = 1;
                out[2] = 0;
            }
            ASSERT_GT(dot3(tri.normal, out), 0.0f) << c.name << " triangle " << t << " faces inward";
        }
        EXPECT_EQ(degenerate, c.degenerate) << c.name;
        // Zero-area triangles add nothing, so every normal is a unit vector, except on the +y pole's
        // seam copy, which only such triangles touch: its normal stays zero instead of becoming NaN.
        for (int v = 0; v < m->numVertices; v++) {
            float len = std::sqrt(dot3(m->normals + 3 * v, m->normals + 3 * v));
            float expected = (c.degenerate && v == 32) ? 0.0f : 1.0f;
            ASSERT_NEAR(len, expected, 1e-5f) << c.name << " vertex " << v;
            if (m->tangents) {
                ASSERT_TRUE(std::isfinite(m->tangents[4 * v])) << c.name << " vertex " << v;
            }
        }
    }
}

TEST(Mesh, SphereVertexOrderAndPoles) {
    testInitGL();
    Mesh* m = vornCreateSphere(8, 4, 0);
    ASSERT_NE(m, nullptr);
    // Ring 0 is the +y pole, the last ring the -y pole; vertex i * 9 + k.
    EXPECT_NEAR(m->positions[1], 1.0f, 1e-6f);
    EXPECT_NEAR(m->positions[3 * 44 + 1], -1.0f, 1e-6f);
    // Ring 2 (equator), segment 2: theta = pi / 2 -> (1, 0, 0), coordinates (2/8, 2/4).
    const float* p = m->positions + 3 * (2 * 9 + 2);
    EXPECT_NEAR(p[0], 1.0f, 1e-5f);
    EXPECT_NEAR(p[1], 0.0f, 1e-5f);
    EXPECT_NEAR(p[2], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(m->texCoords[3 * (2 * 9 + 2)], 0.25f);
    EXPECT_FLOAT_EQ(m->texCoords[3 * (2 * 9 + 2) + 1], 0.5f);
    // The seam column repeats column 0 with s = 1.
    EXPECT_NEAR(m->positions[3 * (2 * 9 + 8) + 2], m->positions[3 * (2 * 9) + 2], 1e-5f);
    EXPECT_FLOAT_EQ(m->texCoords[3 * (2 * 9 + 8)], 1.0f);
    // The pole's normals come from the triangles with area only: finite, pointing up.
    for (int k = 0; k < 8; k++) {
        ASSERT_TRUE(std::isfinite(m->normals[3 * k + 1])) << k;
        EXPECT_GT(m->normals[3 * k + 1], 0.5f) << k;
    }
}

TEST(Mesh, CubeAndPlaneShapes) {
    testInitGL();
    Mesh* cube = vornCreateCube(1.0f, 0);
    ASSERT_NE(cube, nullptr);
    EXPECT_FLOAT_EQ(cube->radius, std::sqrt(3.0f));
    for (int c = 0; c < 3; c++) EXPECT_FLOAT_EQ(cube->center[c], 0.0f);
    // Face normals in table order: +y, -y, -z, +z, +x, -x.
    const float faces[6][3] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}};
    for (int t = 0; t < 12; t++)
        for (int c = 0; c < 3; c++) EXPECT_FLOAT_EQ(cube->triangles[t].normal[c], faces[t / 2][c]) << t;

    Mesh* plane = vornCreatePlane(1, 1, 1.0f, 1.0f, VORN_MESH_TANGENTS);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->numVertices, 4);
    EXPECT_EQ(plane->numTriangles, 2);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    for (int v = 0; v < 4; v++) {
        EXPECT_FLOAT_EQ(plane->positions[3 * v], corners[v][0]);
        EXPECT_FLOAT_EQ(plane->positions[3 * v + 1], 0.0f);
        EXPECT_FLOAT_EQ(plane->positions[3 * v + 2], corners[v][1]);
        EXPECT_FLOAT_EQ(plane->normals[3 * v + 0], 0.0f);
        EXPECT_FLOAT_EQ(plane->normals[3 * v + 1], 1.0f);
        EXPECT_FLOAT_EQ(plane->normals[3 * v + 2], 0.0f);
        // s follows +x and t follows +z: tangent +x, and (n x T) . B < 0 gives w = +1.
        EXPECT_FLOAT_EQ(plane->tangents[4 * v + 0], 1.0f);
        EXPECT_FLOAT_EQ(plane->tangents[4 * v + 3], 1.0f);
    }
    // Texture coordinates count cells: a 3 x 3 plane runs from (0, 0) to (3, 3).
    Mesh* big = vornCreatePlane(3, 3, 2.0f, 1.0f, 0);
    ASSERT_NE(big, nullptr);
    EXPECT_FLOAT_EQ(big->texCoords[3 * 15], 3.0f);
    EXPECT_FLOAT_EQ(big->texCoords[3 * 15 + 1], 3.0f);
    EXPECT_FLOAT_EQ(big->positions[0], -3.0f);  // 2 x (0 - (1 + 0.5))
    EXPECT_FLOAT_EQ(big->positions[2], -1.5f);
}

// Two triangles folded along the edge from (0, 0, 0) to (0, 0, 1): the first lies in the plane
// y = 0, the second in x = 0 and uses its own copies (4, 5) of the shared edge's vertices (0, 1).
static Mesh* foldedPair(bool withSmoothing) {
    float* pos = copyOf<float>({0, 0, 0, 0, 0, 1, -1, 0, 0, 0, -1, 1, 0, 0, 0, 0, 0, 1});
    int32_t* idx = copyOf<int32_t>({0, 1, 2, 4, 3, 5});
    int32_t* smooth = withSmoothing ? copyOf<int32_t>({0, 1, 2, 0, 3, 1}) : nullptr;
    int32_t* seams = copyOf<int32_t>({4, 0, 5, 1});
    return vornBuildMesh(idx, pos, nullptr, nullptr, smooth, seams, 6, 2, 2, 0);
}

TEST(Mesh, SeamPairsShareNormalsOnlyWithSmoothingList) {
    testInitGL();
    Mesh* smooth = foldedPair(true);
    Mesh* plain = foldedPair(false);
    ASSERT_TRUE(smooth && plain);
    const float* f0 = plain->triangles[0].normal;
    const float* f1 = plain->triangles[1].normal;
    ASSERT_NEAR(dot3(f0, f1), 0.0f, 1e-6f);  // the two faces are perpendicular
    for (int pair = 0; pair < 2; pair++) {
        int dup = 4 + pair, canon = pair;
        // Smoothed: the shared edge's normal is the mean of both faces, copied to the duplicates.
        for (int c = 0; c < 3; c++) {
            EXPECT_FLOAT_EQ(smooth->normals[3 * dup + c], smooth->normals[3 * canon + c]);
            EXPECT_NEAR(smooth->normals[3 * canon + c], (f0[c] + f1[c]) / std::sqrt(2.0f), 1e-6f);
        }
        // Without the smoothing list the pairs are ignored: each side keeps its own face normal.
        for (int c = 0; c < 3; c++) {
            EXPECT_FLOAT_EQ(plain->normals[3 * canon + c], f0[c]);
            EXPECT_FLOAT_EQ(plain->normals[3 * dup + c], f1[c]);
        }
    }
}

TEST(Mesh, GeneratedAttributesAndCallerArrays) {
    testInitGL();
    // One triangle plus a vertex no triangle uses.
    auto positions = [] { return copyOf<float>({1, 0, 0, 0, 0, 1, 0, 1, 0, -0.5f, 0.25f, 0}); };
    auto indices = [] { return copyOf<int32_t>({0, 2, 1}); };

    Mesh* gen = vornBuildMesh(indices(), positions(), nullptr, nullptr, nullptr, nullptr, 4, 1, 0,
                              VORN_MESH_SPHEREMAP | VORN_MESH_COLORS | VORN_MESH_TANGENTS);
    ASSERT_NE(gen, nullptr);
    // s = atan2(x, z) / (2 pi) + 0.5 with the engine's pi; t = y / 2 + 0.5; r = 0.
    EXPECT_FLOAT_EQ(gen->texCoords[0], (float)(std::atan2(1.0, 0.0) / (2.0 * VORN_PI) + 0.5));
    EXPECT_NE(gen->texCoords[0], 0.75f);
    EXPECT_FLOAT_EQ(gen->texCoords[3 * 1], 0.5f);
    EXPECT_FLOAT_EQ(gen->texCoords[3 * 2 + 1], 1.0f);
    EXPECT_FLOAT_EQ(gen->texCoords[3 * 3 + 1], 0.625f);
    for (int v = 0; v < 4; v++) EXPECT_EQ(gen->texCoords[3 * v + 2], 0.0f);
    EXPECT_FLOAT_EQ(gen->colors[3 * 3 + 0], 0.25f);
    EXPECT_FLOAT_EQ(gen->colors[3 * 3 + 1], 0.625f);
    EXPECT_FLOAT_EQ(gen->colors[3 * 3 + 2], 0.5f);
    // The unused vertex accumulates nothing: (n x T) . B is exactly 0, so w is -1.
    EXPECT_EQ(gen->tangents[4 * 3 + 3], -1.0f);
    EXPECT_FLOAT_EQ(gen->center[0], 0.125f);
    EXPECT_FLOAT_EQ(gen->center[1], 0.3125f);
    EXPECT_FLOAT_EQ(gen->triangles[0].center[2], 1.0f / 3.0f);

    // Caller arrays are kept as given, even with the flags that would generate them.
    float* tc = copyOf<float>({0.1f, 0.2f, 0, 0.3f, 0.4f, 0, 0.5f, 0.6f, 0, 0.7f, 0.8f, 0});
    float* col = copyOf<float>({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1});
    Mesh* own = vornBuildMesh(indices(), positions(), tc, col, nullptr, nullptr, 4, 1, 0,
                              VORN_MESH_SPHEREMAP | VORN_MESH_COLORS);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->texCoords, tc);
    EXPECT_EQ(own->colors, col);
    EXPECT_FLOAT_EQ(tc[0], 0.1f);
    EXPECT_EQ(own->tangents, nullptr);
}

TEST(Mesh, DisplayListDrawsAttributesOnTheirUnits) {
    testInitGL(160, 90);
    // Colour = (tangent x on unit 7, s on unit 3, tangent w mapped to 0..1).
    static const char* vs =
        "void main() {\n"
        "  gl_FrontColor = vec4(gl_MultiTexCoord7.x, gl_MultiTexCoord3.x, gl_MultiTexCoord7.w * 0.5 + 0.5, 1.0);\n"
        "  gl_Position = ftransform();\n"
        "}\n";
    static const char* fs = "void main() { gl_FragColor = gl_Color; }\n";
    GLhandleARB prog = glCreateProgramObjectARB();
    const char* sources[2] = {vs, fs};
    GLenum kinds[2] = {GL_VERTEX_SHADER_ARB, GL_FRAGMENT_SHADER_ARB};
    for (int i = 0; i < 2; i++) {
        GLhandleARB sh = glCreateShaderObjectARB(kinds[i]);
        glShaderSourceARB(sh, 1, &sources[i], nullptr);
        glCompileShaderARB(sh);
        glAttachObjectARB(prog, sh);
    }
    glLinkProgramARB(prog);
    GLint linked = 0;
    glGetObjectParameterivARB(prog, GL_OBJECT_LINK_STATUS_ARB, &linked);
    ASSERT_TRUE(linked);

    Mesh* plane = vornCreatePlane(1, 1, 1.0f, 1.0f, VORN_MESH_TANGENTS);
    ASSERT_NE(plane, nullptr);
    // Changing the array after the build does not change what is drawn.
    plane->positions[0] = 50.0f;

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, 160, 90);
    vornResetState(&vornBlack);
    glViewport(0, 0, 160, 90);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 1, 0, 0);  // the +y face towards the viewer, +x to the right
    glUseProgramObjectARB(prog);
    vornDrawMesh(plane, 0);
    glUseProgramObjectARB(0);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));  // state restored after the draw
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    // The plane covers x from 40 to 120 of the 160-pixel viewport: s is about 0.25 at x = 60.
    Pixel left = testReadPixel(60, 45), right = testReadPixel(100, 45), outside = testReadPixel(10, 45);
    EXPECT_GT(left.r, 250);
    EXPECT_GT(left.b, 250);
    EXPECT_NEAR(left.g, 255 * 0.25, 8);
    EXPECT_NEAR(right.g, 255 * 0.75, 8);
    EXPECT_EQ(outside.r + outside.g + outside.b, 0);
}
