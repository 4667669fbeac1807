// The GL error watch: each distinct error once, with the frame it came from, through KHR_debug
// and through glGetError after each frame. Each test makes its context with the watch asked for.
#include "app/gldebug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/lifecycle.h"
#include "app/state.h"
#include "engine/gl.h"
#include "tests/support/gl_context.h"

static void startWith(const char* value) {
    setenv("VORN_GL_DEBUG", value, 1);
    testInitGL(64, 36);
    vornGLDebugStart();  // afresh, when this program's context was made by an earlier test
    appState.loadingDone = 1;
}

TEST(GLDebug, KhrDebugReportsEachDistinctErrorOnceNamingTheCall) {
    startWith("1");
    ASSERT_EQ(vornGLDebugActive(), 1);
    EXPECT_EQ(vornGLDebugErrors(), 0);  // the start-up itself makes none
    glDisable(0x1234);
    glDisable(0x1234);
    vornGLDebugFrame();
    EXPECT_EQ(vornGLDebugErrors(), 1);
    std::string last = vornGLDebugLast();
    EXPECT_NE(last.find("glDisable"), std::string::npos) << last;
    EXPECT_NE(last.find("frame 0"), std::string::npos) << last;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, -1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(vornGLDebugErrors(), 2);
    EXPECT_NE(std::string(vornGLDebugLast()).find("glTexImage2D"), std::string::npos) << vornGLDebugLast();
}

TEST(GLDebug, GetErrorAfterEachFrameReportsEachDistinctErrorOnce) {
    startWith("geterror");
    ASSERT_EQ(vornGLDebugActive(), 2);
    EXPECT_EQ(vornGLDebugErrors(), 0);
    glDisable(0x1234);
    vornGLDebugFrame();
    EXPECT_EQ(vornGLDebugErrors(), 1);
    EXPECT_NE(std::string(vornGLDebugLast()).find("GL_INVALID_ENUM"), std::string::npos) << vornGLDebugLast();
    glDisable(0x1234);
    vornGLDebugFrame();
    EXPECT_EQ(vornGLDebugErrors(), 1);  // the same error again is not reported again
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, -1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    vornGLDebugFrame();
    EXPECT_EQ(vornGLDebugErrors(), 2);
    std::string last = vornGLDebugLast();
    EXPECT_NE(last.find("GL_INVALID_VALUE"), std::string::npos) << last;
    EXPECT_NE(last.find("frame 2"), std::string::npos) << last;
}
