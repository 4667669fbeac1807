// The legacy drawing calls the engine makes, drawn and read back: immediate mode (quads that
// follow one another, a primitive left unfinished, polygons, state and matrix changes between
// them), client arrays drawn as quads, display lists with and without colours, the alpha
// test, fixed-function texturing from alpha and luminance textures, and generated coordinates. The same cases run on
// both GL profiles (tests/CMakeLists.txt builds this program twice): on es3 they hold the
// engine's own batching, lists and built-in programs to what the legacy driver draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/capabilities.h"
#include "engine/gl.h"
#include "engine/profile.h"
#include "engine/state.h"
#include "engine/target.h"
#include "tests/support/gl_context.h"

namespace {

const int SIDE = 32;

class Pipeline : public testing::Test {
protected:
    static RenderTarget* target;
    static void SetUpTestSuite() {
        testInitGL(64, 64);
        target = vornCreateTarget(SIDE, SIDE, VORN_NOMIPMAP | VORN_NODEPTH);
    }
    // A black target, pixels as units: (0, 0) the lower left corner.
    void SetUp() override {
        vornPushTarget(target);
        vornResetState(&vornBlack);
        vornDisableTextures();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, SIDE, 0, SIDE, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { vornPopTarget(); }

    static void quad(float x0, float y0, float x1, float y1) {
        glVertex2f(x0, y0);
        glVertex2f(x1, y0);
        glVertex2f(x1, y1);
        glVertex2f(x0, y1);
    }
    // The pixel's RGBA; glFinish first, so nothing batched is left undrawn.
    static Pixel at(int x, int y) {
        glFinish();
        return testReadPixel(x, y);
    }
};
RenderTarget* Pipeline::target = nullptr;

void expectPixel(Pixel p, int r, int g, int b, const char* what) {
    EXPECT_NEAR(p.r, r, 1) << what;
    EXPECT_NEAR(p.g, g, 1) << what;
    EXPECT_NEAR(p.b, b, 1) << what;
}

TEST_F(Pipeline, ImmediateQuadsFollowingOneAnotherDrawInOrder) {
    glColor4f(1, 0, 0, 1);
    glBegin(GL_QUADS);
    quad(0, 0, 16, 32);
    glEnd();
    glBegin(GL_QUADS);
    glColor4f(0, 1, 0, 1);  // a colour per vertex: the same quad batched with the one before
    quad(16, 0, 32, 16);
    // Two vertices of a quad that never ends: GL drops them.
    glVertex2f(16, 16);
    glVertex2f(32, 16);
    glEnd();
    // A matrix change between quads: each draws with its own.
    glTranslatef(16, 16, 0);
    glColor4f(0, 0, 1, 1);
    glBegin(GL_QUADS);
    quad(0, 8, 8, 16);
    glEnd();
    expectPixel(at(4, 20), 255, 0, 0, "first quad");
    expectPixel(at(20, 4), 0, 255, 0, "second quad");
    expectPixel(at(20, 20), 0, 0, 0, "the unfinished quad draws nothing");
    expectPixel(at(20, 28), 0, 0, 255, "translated quad");
    expectPixel(at(28, 20), 0, 0, 0, "left of nothing");
}

TEST_F(Pipeline, StateChangesBetweenQuadsApplyFromTheirPlace) {
    glColor4f(0.25f, 0.25f, 0.25f, 1);
    glBegin(GL_QUADS);
    quad(0, 0, 32, 32);
    glEnd();
    // Added over the first, where they overlap; the first was drawn without blending.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0.5f, 0, 0, 1);
    glBegin(GL_QUADS);
    quad(0, 0, 16, 32);
    glEnd();
    glDisable(GL_BLEND);
    expectPixel(at(8, 8), 191, 64, 64, "added");
    expectPixel(at(24, 8), 64, 64, 64, "the first alone");
}

TEST_F(Pipeline, PolygonsAreFans) {
    glColor4f(1, 1, 0, 1);
    glBegin(GL_POLYGON);
    glVertex2f(16, 2);
    glVertex2f(30, 12);
    glVertex2f(24, 30);
    glVertex2f(8, 30);
    glVertex2f(2, 12);
    glEnd();
    expectPixel(at(16, 16), 255, 255, 0, "inside");
    expectPixel(at(3, 3), 0, 0, 0, "outside");
    expectPixel(at(28, 28), 0, 0, 0, "outside");
}

TEST_F(Pipeline, ClientArrayQuadsAndTheCurrentColourWhereThereIsNoArray) {
    const float positions[] = {0, 0, 0, 16, 0, 0, 16, 16, 0, 0, 16, 0, 16, 16, 0, 32, 16, 0, 32, 32, 0, 16, 32, 0};
    const float colors[] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1};
    const GLuint indices[] = {0, 1, 2, 3, 4, 5, 6, 7};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, colors);
    glDrawElements(GL_QUADS, 8, GL_UNSIGNED_INT, indices);
    expectPixel(at(8, 8), 255, 0, 0, "first quad's colours");
    expectPixel(at(24, 24), 0, 255, 255, "second quad's colours");
    // Without the colour array the current colour draws; only the second quad this time.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(0, 0, 1, 1);
    glDrawElements(GL_QUADS, 4, GL_UNSIGNED_INT, indices + 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    expectPixel(at(8, 8), 255, 0, 0, "untouched");
    expectPixel(at(24, 24), 0, 0, 255, "current colour");
}

TEST_F(Pipeline, DisplayListsKeepTheirArraysAndTakeTheCurrentColour) {
    // A triangle pair over the left half, compiled from arrays that change afterwards.
    std::vector<float> positions = {0, 0, 0, 16, 0, 0, 16, 32, 0, 0, 32, 0};
    const GLuint indices[] = {0, 1, 2, 0, 2, 3};
    GLuint list = glGenLists(1);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glNewList(list, GL_COMPILE);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, indices);
    glEndList();
    glPopClientAttrib();
    expectPixel(at(8, 8), 0, 0, 0, "compiling draws nothing");
    for (float& p : positions) p += 16;
    glColor4f(1, 0, 1, 1);
    glCallList(list);
    expectPixel(at(8, 8), 255, 0, 255, "drawn where it was compiled, in the current colour");
    expectPixel(at(24, 8), 0, 0, 0, "not where the arrays moved to");
    glColor4f(0, 1, 0, 1);
    glCallList(list);
    glDeleteLists(list, 1);
    expectPixel(at(8, 8), 0, 255, 0, "the colour of the second call");
}

TEST_F(Pipeline, DisplayListsKeepImmediateModeAndEveryDraw) {
    const float positions[] = {16, 0, 0, 32, 0, 0, 32, 16, 0, 16, 16, 0};
    const GLuint indices[] = {0, 1, 2, 3};
    GLuint list = glGenLists(1);
    glColor4f(0, 0, 1, 1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    glColor4f(1, 0, 0, 1);  // inside glBegin: each vertex keeps it
    quad(0, 0, 16, 16);
    glEnd();
    glBegin(GL_POLYGON);
    glColor4f(0, 0.5f, 0, 1);  // and the list's later draws take it as their current colour
    quad(0, 16, 16, 32);
    glEnd();
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glDrawElements(GL_QUADS, 4, GL_UNSIGNED_INT, indices);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);  // the same quad again: a second draw from arrays
    glPopClientAttrib();
    glEndList();
    expectPixel(at(8, 8), 0, 0, 0, "compiling draws nothing");
    // Compiling left the current colour as it found it.
    glBegin(GL_QUADS);
    quad(16, 16, 32, 32);
    glEnd();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glCallList(list);
    glDisable(GL_BLEND);
    glDeleteLists(list, 1);
    expectPixel(at(8, 8), 255, 0, 0, "the immediate quad");
    expectPixel(at(8, 24), 0, 128, 0, "the immediate polygon");
    expectPixel(at(24, 8), 0, 255, 0, "the arrays' quad drawn twice in the polygon's colour");
    expectPixel(at(24, 24), 0, 0, 255, "the colour before the list");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(Pipeline, DrawElementsReadsABoundElementBufferAtItsOffset) {
    vornInitVBO();
    const float positions[] = {0, 0, 0, 16, 0, 0, 16, 16, 0, 0, 16, 0, 16, 16, 0, 32, 16, 0, 32, 32, 0, 16, 32, 0};
    const GLuint indices[] = {0, 1, 2, 3, 4, 5, 6, 7};
    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glColor4f(1, 1, 0, 1);
    glDrawElements(GL_QUADS, 4, GL_UNSIGNED_INT, (const void*)(4 * sizeof(GLuint)));  // the second quad
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffersARB(1, &buffer);
    expectPixel(at(24, 24), 255, 255, 0, "the quad at the offset");
    expectPixel(at(8, 8), 0, 0, 0, "not the first");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A new context starts the matrices afresh; a matrix changed after it is the one drawn with,
// also when the change is the first since the start (a program must not take it for the one it
// was given before).
TEST_F(Pipeline, AMatrixChangedAfterAContextStartIsTheOneDrawn) {
    vornInitVBO();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();  // the last change before the start is the modelview's
    vornBeginContext();
    vornPushTarget(target);  // the target's viewport, on the new start's state
    glColor4f(1, 0, 0, 1);
    glBegin(GL_QUADS);
    quad(-1, -1, 0, 0);  // clip space: the lower left quarter
    glEnd();
    glTranslatef(1, 1, 0);
    glColor4f(0, 1, 0, 1);
    glBegin(GL_QUADS);
    quad(-1, -1, 0, 0);
    glEnd();
    expectPixel(at(8, 8), 255, 0, 0, "before the change");
    expectPixel(at(24, 24), 0, 255, 0, "after it");
    vornPopTarget();
}

TEST_F(Pipeline, StackAndListMisuseRaiseTheErrorsADriverRaises) {
    while (glGetError() != GL_NO_ERROR) {
    }
    glPopMatrix();
    EXPECT_EQ(glGetError(), (GLenum)GL_STACK_UNDERFLOW) << "popping the matrix stack's last";
    glPopAttrib();
    EXPECT_EQ(glGetError(), (GLenum)GL_STACK_UNDERFLOW) << "popping an empty attribute stack";
    glEndList();
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION) << "ending a list never begun";
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "each read once";
}

TEST_F(Pipeline, EachFeatureTheProfileDoesNotDrawIsReportedOnce) {
    if (vornGLProfile != VORN_GL_ES3) GTEST_SKIP() << "the legacy driver draws every feature";
    testing::internal::CaptureStderr();
    glEnable(GL_LIGHTING);
    glEnable(GL_FOG);
    for (int i = 0; i < 2; i++) {
        glBegin(GL_QUADS);
        quad(0, 0, 8, 8);
        glEnd();
        glFinish();
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("does not draw lighting"), std::string::npos) << text;
    EXPECT_NE(text.find("does not draw fog"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

TEST_F(Pipeline, AlphaTestKeepsOrDropsByItsFunction) {
    const struct {
        GLenum func;
        float ref;
        bool drawn;
    } cases[] = {{GL_GREATER, 0.5f, false}, {GL_LESS, 0.5f, true},   {GL_GEQUAL, 0.25f, true},
                 {GL_EQUAL, 0.9f, false},   {GL_ALWAYS, 0.0f, true}, {GL_NEVER, 0.0f, false}};
    for (const auto& c : cases) {
        vornResetState(&vornBlack);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(c.func, c.ref);
        glColor4f(1, 1, 1, 0.25f);
        glBegin(GL_QUADS);
        quad(0, 0, 32, 32);
        glEnd();
        glDisable(GL_ALPHA_TEST);
        EXPECT_EQ(at(16, 16).r > 128, c.drawn) << "function 0x" << std::hex << c.func;
    }
}

TEST_F(Pipeline, TexturesModulateTheColourByTheirFormat) {
    // One texel each: an alpha texture modulates only alpha, a luminance one all colours.
    const unsigned char texel = 128;
    const struct {
        GLint internalFormat;
        GLenum format;
        int r, a;  // red and alpha of white (0.5 alpha) modulated by the texel
    } cases[] = {{GL_ALPHA8, GL_ALPHA, 255, 64}, {GL_LUMINANCE8, GL_LUMINANCE, 128, 128}};
    for (const auto& c : cases) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, c.internalFormat, 1, 1, 0, c.format, GL_UNSIGNED_BYTE, &texel);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(1, 1, 1, 0.5f);
        glBegin(GL_QUADS);
        glTexCoord2f(0.5f, 0.5f);
        quad(0, 0, 32, 32);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        Pixel p = at(16, 16);
        EXPECT_NEAR(p.r, c.r, 1) << std::hex << c.internalFormat;
        EXPECT_NEAR(p.a, c.a, 1) << std::hex << c.internalFormat;
        glDeleteTextures(1, &texture);
    }
}

// Coordinates generated from the vertices: object-linear planes (through the texture matrix)
// and the sphere map of a quad facing the eye, which reads its left half left of the image's
// middle. A 2x1 texture, red then green, tells which half of it a pixel read.
TEST_F(Pipeline, GeneratedCoordinatesPickTheTexelsTheirPlanesAndTheSphereMapName) {
    const unsigned char texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);

    // s = x / 64 + 0.25 by the plane and the texture matrix: red left of x = 16, green right.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    const float planeS[4] = {1.0f / 32, 0, 0, 0}, planeT[4] = {0, 1.0f / 32, 0, 0};
    glTexGenfv(GL_S, GL_OBJECT_PLANE, planeS);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, planeT);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(0.25f, 0, 0);
    glScalef(0.5f, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glBegin(GL_QUADS);
    quad(0, 0, 32, 32);
    glEnd();
    expectPixel(at(12, 16), 255, 0, 0, "object linear, left");
    expectPixel(at(20, 16), 0, 255, 0, "object linear, right");

    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-16, 16, -16, 16, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glBegin(GL_QUADS);
    quad(-16, -16, 16, 16);
    glEnd();
    expectPixel(at(4, 16), 255, 0, 0, "sphere map, left");
    expectPixel(at(28, 16), 0, 255, 0, "sphere map, right");

    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

}  // namespace
