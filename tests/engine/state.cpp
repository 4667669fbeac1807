// Render state on a real Mesa context: the flag word read back from GL, the reset with
// and without a clear colour, the fade's depth, and what the push/pop pair restores.
#include "engine/state.h"

#include <gtest/gtest.h>

#include "engine/target.h"
#include "engine/texture.h"
#include "tests/support/gl_context.h"

namespace {

// Asks GL for one integer of state. A query that GL rejects leaves v untouched, so it comes back
// as -1, which is neither a GL enum nor a boolean and fails the comparison.
GLint integer(GLenum name) {
    GLint v = -1;
    glGetIntegerv(name, &v);
    return v;
}

bool enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

// Reads window depth, 0 near to 1 far, from the bound target, with x and y counted from the lower
// left corner. A failed read returns -1, outside that range.
float depthAt(int x, int y) {
    float d = -1;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}

// Runs each test inside a pushed 8x8 target. The GL context outlives the single test and the
// fixture resets no state, so a test that depends on its starting state has to set it itself.
class StateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testInitGL(); }
    void SetUp() override {
        // Built on the first SetUp rather than at static initialisation, because testInitGL must
        // have run first. Later tests reuse it, with whatever pixels and depth the previous one
        // left.
        static RenderTarget* shared = vornCreateTarget(8, 8, VORN_NOMIPMAP);
        vornPushTarget(shared);
    }
    void TearDown() override { vornPopTarget(); }
};

// Each row starts from the reset defaults, which differ from many expected values. The reset
// leaves the depth function at GL_LEQUAL and the alpha test on, so GL_LESS and a disabled alpha
// test in the opaque rows must come from vornBlendMode itself.
TEST_F(StateTest, BlendModeFlagTable) {
    struct Case {
        const char* what;
        uint32_t flags;
        bool cull;
        GLint cullFace;
        bool depthTest;
        GLint depthMask;
        GLint depthFunc;
        bool blend;
        // Compared only in rows that blend. The zeros in the other rows are fillers, although 0 is
        // also the value of GL_ZERO, which the MUL row does check.
        GLint src, dst;
        bool alphaTest;
    } cases[] = {
        {"0", 0, true, GL_BACK, true, GL_TRUE, GL_LESS, false, 0, 0, false},
        {"NODEPTH alone", VORN_NODEPTH, true, GL_BACK, false, GL_FALSE, GL_LESS, false, 0, 0, false},
        {"NODEPTHWRITE", VORN_NODEPTHWRITE, true, GL_BACK, true, GL_FALSE, GL_LESS, false, 0, 0, false},
        {"CULLFRONT", VORN_CULLFRONT, true, GL_FRONT, true, GL_TRUE, GL_LESS, false, 0, 0, false},
        {"NOCULL", VORN_NOCULL, false, -1, true, GL_TRUE, GL_LESS, false, 0, 0, false},
        {"ADD wins over ALPHA", VORN_ADD | VORN_ALPHA, true, GL_BACK, true, GL_TRUE, GL_LEQUAL, true, GL_ONE, GL_ONE,
         false},
        {"ALPHA", VORN_ALPHA, true, GL_BACK, true, GL_TRUE, GL_LEQUAL, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
         true},
        {"ALPHAADD", VORN_ALPHAADD, true, GL_BACK, true, GL_TRUE, GL_LEQUAL, true, GL_SRC_ALPHA, GL_ONE, true},
        {"MUL", VORN_MUL, true, GL_BACK, true, GL_TRUE, GL_LEQUAL, true, GL_ZERO, GL_SRC_COLOR, false},
        {"SCREEN before MUL", VORN_SCREEN | VORN_MUL, true, GL_BACK, true, GL_TRUE, GL_LEQUAL, true,
         GL_ONE_MINUS_DST_COLOR, GL_ONE, false},
        {"EXCLUDE", VORN_EXCLUDE, true, GL_BACK, true, GL_TRUE, GL_LEQUAL, true, GL_ONE_MINUS_DST_COLOR,
         GL_ONE_MINUS_SRC_COLOR, false},
        {"INVDSTALPHA before DSTALPHA", VORN_INVDSTALPHA | VORN_DSTALPHA, true, GL_BACK, true, GL_TRUE, GL_LEQUAL,
         true, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, false},
    };
    for (const Case& c : cases) {
        vornResetState(nullptr);
        vornBlendMode(c.flags);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(enabled(GL_CULL_FACE), c.cull);
        // The NOCULL row carries -1 as its face, since the mode has no effect while culling is
        // off.
        if (c.cull) {
            EXPECT_EQ(integer(GL_CULL_FACE_MODE), c.cullFace);
        }
        EXPECT_EQ(enabled(GL_DEPTH_TEST), c.depthTest);
        EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), c.depthMask);
        EXPECT_EQ(integer(GL_DEPTH_FUNC), c.depthFunc);
        EXPECT_EQ(enabled(GL_BLEND), c.blend);
        if (c.blend) {
            EXPECT_EQ(integer(GL_BLEND_SRC), c.src);
            EXPECT_EQ(integer(GL_BLEND_DST), c.dst);
        }
        EXPECT_EQ(enabled(GL_ALPHA_TEST), c.alphaTest);
        if (c.alphaTest) {
            EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
        }
        EXPECT_FALSE(enabled(GL_STENCIL_TEST));
    }
    // Every row above ended with the stencil test off, so this flag alone must switch it on.
    vornBlendMode(VORN_STENCILDECR);
    EXPECT_TRUE(enabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_DECR);
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_KEEP);
    vornResetState(nullptr);
}

// Rows run without a reset between them, so vornTexFlags has to write every parameter, not just
// the flagged ones: after CLAMP|NOMIPMAP, the TRILINEAR row expects the wrap back at GL_REPEAT.
TEST_F(StateTest, TexFlagsTable) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // vornTexFlags takes no texture argument; the filters and wraps it sets land on the texture
    // bound here.
    glBindTexture(GL_TEXTURE_2D, texture);
    struct Case {
        const char* what;
        uint32_t flags;
        GLint minFilter, magFilter, wrap;
        bool genS, genR;
        GLint genMode;
    } cases[] = {
        {"0", 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, false, false, 0},
        {"CLAMP|NOMIPMAP", VORN_CLAMP | VORN_NOMIPMAP, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, false, false, 0},
        {"TRILINEAR", VORN_TRILINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, false, false, 0},
        {"NEAREST", VORN_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT, false, false, 0},
        {"NEAREST|TRILINEAR", VORN_NEAREST | VORN_TRILINEAR, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, GL_REPEAT, false,
         false, 0},
        {"0x23", VORN_NEAREST | VORN_CLAMP | VORN_NOMIPMAP, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, false, false, 0},
        {"SPHEREMAP", VORN_SPHEREMAP, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, true, false, GL_SPHERE_MAP},
        {"OBJECTLINEAR", VORN_OBJECTLINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, true, false,
         GL_OBJECT_LINEAR},
        {"SPHEREMAP first", VORN_SPHEREMAP | VORN_EYELINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, true,
         false, GL_SPHERE_MAP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vornTexFlags(c.flags);
        GLint v = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
        EXPECT_EQ(v, c.minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
        EXPECT_EQ(v, c.magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
        EXPECT_EQ(v, c.wrap);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v);
        EXPECT_EQ(v, c.wrap);
        EXPECT_EQ(enabled(GL_TEXTURE_GEN_S), c.genS);
        // S and T are expected to switch together, so genS serves for both.
        EXPECT_EQ(enabled(GL_TEXTURE_GEN_T), c.genS);
        EXPECT_EQ(enabled(GL_TEXTURE_GEN_R), c.genR);
        EXPECT_FALSE(enabled(GL_TEXTURE_GEN_Q));
        if (c.genS) {
            glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &v);
            EXPECT_EQ(v, c.genMode);
        }
    }
    // Object-linear coordinates follow object x and z.
    vornTexFlags(VORN_OBJECTLINEAR);
    // The nines make sure that a query which writes nothing fails. T's plane must have 0 for x and
    // 1 for z, so an object point with z = 3 contributes 3 to t.
    float plane[4] = {9, 9, 9, 9};
    glGetTexGenfv(GL_T, GL_OBJECT_PLANE, plane);
    EXPECT_EQ(plane[0], 0.0f);
    EXPECT_EQ(plane[2], 1.0f);
    // Coordinate generation belongs to the context, not to the texture, so deleting the texture
    // would not switch it off.
    vornTexFlags(0);
    glDeleteTextures(1, &texture);
}

TEST_F(StateTest, ResetClearsOnlyWithAColour) {
    struct Case {
        const char* what;
        const Color* colour;
        bool cleared;
        Pixel expected;
    } cases[] = {
        {"null", nullptr, false, {0, 0, 255, 255}},
        {"vornBlack: a plain clear", &vornBlack, true, {0, 0, 0, 0}},
        {"another black adds its alpha", nullptr, true, {0, 0, 0, 255}},
        {"a colour is added", nullptr, true, {255, 128, 0, 128}},
    };
    static const Color otherBlack = {0, 0, 0, 1};
    static const Color orange = {1, 0.5f, 0, 0.5f};
    // The table holds null for the last two rows until here; left that way, they would request no
    // clear while expecting one.
    cases[2].colour = &otherBlack;
    cases[3].colour = &orange;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fill colour and depth with something else first.
        glClearColor(0, 0, 1, 1);
        // This clear depth stays set, so finding 1.0 after the reset shows that the reset chooses
        // its own value.
        glClearDepth(0.25);
        // glClear obeys the depth mask; with writes off, the 0.25 fill would be skipped.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        vornResetState(c.colour);
        Pixel p = testReadPixel(3, 3);
        EXPECT_EQ(p.r, c.expected.r);
        // Green and alpha get a tolerance because 0.5 * 255 = 127.5 may round either way.
        EXPECT_NEAR(p.g, c.expected.g, 1);
        EXPECT_EQ(p.b, c.expected.b);
        EXPECT_NEAR(p.a, c.expected.a, 1);
        EXPECT_NEAR(depthAt(3, 3), c.cleared ? 1.0f : 0.25f, 1e-4);
        // The engine defaults hold whatever the argument.
        EXPECT_TRUE(enabled(GL_DEPTH_TEST));
        EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
        EXPECT_TRUE(enabled(GL_ALPHA_TEST));
        EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
        EXPECT_TRUE(enabled(GL_CULL_FACE));
        EXPECT_FALSE(enabled(GL_BLEND));
        float clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        if (c.cleared) {
            // The fill left this alpha at 1. It must be 0 even for orange, whose own alpha is 0.5.
            EXPECT_EQ(clear[3], 0.0f);
        }
    }
}

// The fade lies at depth 0.5 and is tested with GL_LESS. On the left 0.5 < 0.25 fails and the
// pixel stays black; on the right 0.5 < 1.0 passes, so white and the new depth are written.
TEST_F(StateTest, FadeWithFlagsZeroIsDepthTestedAtHalfDepth) {
    vornResetState(&vornBlack);
    // Left half of the target at depth 0.25 (in front of the fade), right half at 1.0.
    vornBegin2D(0);
    vornBlendMode(0);
    // Must follow vornBlendMode(0), which sets GL_LESS itself.
    glDepthFunc(GL_ALWAYS);
    // Only depth is laid down, so the left half is still black when the fade is judged.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBegin(GL_QUADS);
    // With depth running from -1 to 1 across the view, z = -0.5 lands at (-0.5 + 1) / 2 = 0.25.
    glVertex3f(-1, -1, -0.5f);
    glVertex3f(0, -1, -0.5f);
    glVertex3f(0, 1, -0.5f);
    glVertex3f(-1, 1, -0.5f);
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ASSERT_NEAR(depthAt(1, 4), 0.25f, 1e-3);
    vornFade(1, 1, 1, 1, 0);
    EXPECT_EQ(testReadPixel(1, 4).r, 0);
    EXPECT_EQ(testReadPixel(6, 4).r, 255);
    EXPECT_NEAR(depthAt(6, 4), 0.5f, 1e-3);
}

TEST_F(StateTest, PopAllKeepsTheInnerBlendFunction) {
    vornResetState(nullptr);
    // VORN_ADD also uses GL_ONE as its source, so only the destination, GL_ZERO here against
    // GL_ONE inside the pair, tells which function survived.
    glBlendFunc(GL_ONE, GL_ZERO);
    vornPushAll();
    vornBlendMode(VORN_ADD);
    vornPopAll();
    EXPECT_FALSE(enabled(GL_BLEND));  // the enable bit is restored...
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE);  // ...the function is not
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
}

// The capture has to exist before the call to receive the report. The call must also return
// normally despite the null pointer.
TEST_F(StateTest, NullTextureIsReported) {
    ReportCapture capture;
    vornBindTexture(nullptr, 0);
    EXPECT_EQ(capture.last(), "error: NULL texture");
}

}  // namespace
