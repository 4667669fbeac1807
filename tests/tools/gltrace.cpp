// The GL work of a frame, from apitrace traces: tools/gltrace.py on small made-up dumps (where
// frames and the show start, what it counts, what breaks the budget), then every effect traced
// for a few captured frames with VORN_RENDERER=hardware on both GL profiles, which must stay
// within the budget: one wait a frame besides the capture's read-back, and no upload (but the
// es3 profile's streamed buffers), program link, display-list compile or uniform look-up by
// name once the show has started; and the es3 profile calls nothing outside OpenGL ES 3.0. apitrace (whose package brings python3)
// is installed by scripts/test; without it these tests are skipped.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/commands.h"

namespace {

bool haveApitrace() { return std::system("command -v apitrace >/dev/null 2>&1") == 0; }

// Standard output and error together.
CommandResult run(const std::string& command) { return testRunCommand(command + " 2>&1"); }

CommandResult gltrace(const std::string& arguments) { return run("python3 tools/gltrace.py " + arguments); }

// The tool runs on Python 3, which apitrace's package brings.
class GlTraceTool : public testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v python3 >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no python3: apitrace is not installed (scripts/test installs it)";
    }
};

std::string writeDump(const std::string& name, const std::string& text) {
    std::string path = testing::TempDir() + "gltrace-" + name + ".txt";
    std::ofstream(path) << text;
    return path;
}

// What apitrace dump prints (--call-nos=no --arg-names=no): the loading, with its bar's swaps,
// uploads, links and look-ups; then captured frames, each read back before its swap; then the
// shutdown's calls after the last swap.
const std::string loading =
    "eglMakeCurrent(0x1, 0x2, 0x2, 0x3) = EGL_TRUE\n"
    "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, blob(64))\n"
    "glLinkProgramARB(3)\n"
    "glGetUniformLocationARB(3, \"image\") = 0\n"
    "glNewList(5, GL_COMPILE)\n"
    "glEndList()\n"
    "glBegin(GL_QUADS)\n"
    "glEnd()\n"
    "eglSwapBuffers(0x1, 0x2) = EGL_TRUE\n";

std::string frame(const std::string& extra = "") {
    return "glBindFramebufferEXT(GL_FRAMEBUFFER, 1)\n" + extra +
           "glDrawArrays(GL_POINTS, 0, 100)\n"
           "glFinish()\n"
           "glPixelStorei(GL_PACK_ALIGNMENT, 1)\n"
           "glReadPixels(0, 0, 96, 54, GL_RGBA, GL_UNSIGNED_BYTE, 0x55aa00)\n"
           "eglSwapBuffers(0x1, 0x2) = EGL_TRUE\n";
}

const std::string shutdown = "glDeleteTextures(1, {1})\nglGetError() = GL_NO_ERROR\n";

TEST_F(GlTraceTool, LoadingAndShutdownAreNotCountedAgainstTheFrames) {
    CommandResult r = gltrace("check " + writeDump("within", loading + loading + frame() + frame() + shutdown));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("2 captured frames, within budget"), std::string::npos) << r.output;
}

TEST_F(GlTraceTool, EachKindOfWorkOverTheBudgetFailsTheCheck) {
    struct Case {
        const char* calls;  // added to the second captured frame
        const char* kind;
    };
    const Case cases[] = {
        {"glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, blob(64))\n", "uploads"},
        {"glBufferDataARB(GL_ARRAY_BUFFER, 48, blob(48), GL_STREAM_DRAW)\n", "uploads"},
        {"glLinkProgramARB(3)\n", "program links"},
        {"glNewList(6, GL_COMPILE)\nglEndList()\n", "display lists compiled"},
        {"glGetUniformLocationARB(3, \"glow\") = 1\n", "uniform look-ups by name"},
        {"glFinish()\n", "waits beyond the capture's read-back"},
        {"glGetIntegerv(GL_VIEWPORT, {0, 0, 96, 54})\n", "waits beyond the capture's read-back"},
        {"glCheckFramebufferStatusEXT(GL_FRAMEBUFFER) = GL_FRAMEBUFFER_COMPLETE\n",
         "waits beyond the capture's read-back"},
        // A read-back with draws after it is not the capture's: it waits for the frame so far.
        {"glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, 0x66bb00)\n", "waits beyond the capture's read-back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        CommandResult r = gltrace("check " + writeDump("over", loading + frame() + frame(c.calls) + shutdown));
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(std::string(c.kind) + ": over budget in 1 of 2 frames"), std::string::npos) << r.output;
    }
}

// The es3 profile streams immediate mode and client arrays through buffers it fills for each
// draw: --streamed allows those uploads and no other.
TEST_F(GlTraceTool, StreamedUploadsPassOnlyWhenAllowed) {
    const std::string streamed = "glBufferData(GL_ARRAY_BUFFER, 48, blob(48), GL_STREAM_DRAW)\n";
    const std::string fixed = "glBufferData(GL_ARRAY_BUFFER, 48, blob(48), GL_STATIC_DRAW)\n";
    const struct {
        std::string calls, options;
        int status;
    } cases[] = {{streamed, " --streamed", 0}, {streamed, "", 1}, {fixed, " --streamed", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls + c.options);
        CommandResult r = gltrace("check " + writeDump("streamed", loading + frame(c.calls) + shutdown) + c.options);
        EXPECT_EQ(r.status, c.status) << r.output;
    }
}

TEST_F(GlTraceTool, ATraceWithoutCapturedFramesFailsTheCheck) {
    // Without a read-back before a swap there is no show to judge: it must not pass unseen.
    CommandResult r = gltrace("check " + writeDump("uncaptured", loading + loading + shutdown));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no captured frame"), std::string::npos) << r.output;
}

TEST_F(GlTraceTool, CountsLeaveOutApitracesOwnCallsAndListsBeingCompiled) {
    // One captured frame: six draws (two from client memory, one through a list compiled and
    // drawn, one list called), one list compiled without drawing, and apitrace's faked
    // pointer calls, which are not the program's.
    const std::string calls =
        "glVertexPointer(3, GL_FLOAT, 0, blob(48)) // fake\n"
        "glDrawArrays(GL_TRIANGLES, 0, 3)\n"
        "glDrawElements(GL_QUADS, 4, GL_UNSIGNED_INT, blob(16))\n"
        "glNewList(7, GL_COMPILE)\n"
        "glBegin(GL_QUADS)\n"
        "glEnd()\n"
        "glEndList()\n"
        "glNewList(8, GL_COMPILE_AND_EXECUTE)\n"
        "glBegin(GL_QUADS)\n"
        "glEnd()\n"
        "glEndList()\n"
        "glCallList(7)\n"
        "glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, NULL)\n";
    CommandResult r = gltrace("count 10:12 " + writeDump("count", loading + frame(calls) + shutdown));
    ASSERT_EQ(r.status, 0) << r.output;
    auto field = [&](const std::string& name) {
        std::smatch m;
        return std::regex_search(r.output, m, std::regex("\"" + name + "\": (\\d+)")) ? std::stoi(m[1]) : -1;
    };
    EXPECT_EQ(field("frames"), 1) << r.output;
    EXPECT_EQ(field("calls"), 17) << r.output;  // 12 above without the fake one, 5 of the frame
    EXPECT_EQ(field("draws"), 6) << r.output;   // the five above and the frame's glDrawArrays
    EXPECT_EQ(field("client"), 2) << r.output;
    EXPECT_EQ(field("lists"), 2) << r.output;
    EXPECT_EQ(field("waits"), 1) << r.output;  // the frame's glFinish; its read-back is not one
}

int countFrames(const std::string& dir) {
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) n += std::string(e->d_name).rfind("frame", 0) == 0;
        closedir(d);
    }
    return n;
}

// The functions of OpenGL ES 3.0, from its header (Debian's libgles-dev).
std::set<std::string> es3Functions() {
    std::set<std::string> names;
    std::ifstream header("/usr/include/GLES3/gl3.h");
    std::string line;
    std::regex function("GL_APIENTRY (gl\\w+) *\\(");
    std::smatch m;
    while (std::getline(header, line))
        if (std::regex_search(line, m, function)) names.insert(m[1]);
    return names;
}

struct Budget {
    int effect;
    const char* profile;
};

void PrintTo(const Budget& b, std::ostream* out) { *out << b.profile << " effect " << b.effect; }

class GlBudget : public testing::TestWithParam<Budget> {};

TEST_P(GlBudget, CapturedFramesStayWithinTheBudget) {
    if (!haveApitrace()) GTEST_SKIP() << "apitrace is not installed (scripts/test installs it)";
    int effect = GetParam().effect;
    bool es3 = std::string(GetParam().profile) == "es3";
    // Three rows in the middle of the effect's stretch: three or four frames at 25 fps.
    CommandResult rows = gltrace("rows --span 3");
    ASSERT_EQ(rows.status, 0) << rows.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(rows.output, m, std::regex("(^|\n)" + std::to_string(effect) + " (\\d+:\\d+)")))
        << rows.output;
    std::string range = m[2];
    std::string base = testing::TempDir() + "gltrace-effect" + std::to_string(effect) + GetParam().profile;
    std::string trace = base + ".trace", frames = base + "-frames";
    CommandResult traced = run("rm -rf '" + frames + "' '" + trace + "' && VORN_GL=" + GetParam().profile +
                        " VORN_RENDERER=hardware apitrace trace --api egl -o '" + trace + "' " + VORN_EXECUTABLE +
                        " --frames '" + frames + "' --size 96x54 --fps 25 --rows " + range);
    // The es3 profile fills its streamed buffers for each draw of immediate mode.
    CommandResult check = gltrace("check '" + trace + "'" + (es3 ? " --streamed" : ""));
    CommandResult names = es3 ? gltrace("names '" + trace + "'") : CommandResult{0, ""};
    int captured = countFrames(frames);
    run("rm -rf '" + frames + "' '" + trace + "'");
    ASSERT_EQ(traced.status, 0) << traced.output;
    EXPECT_EQ(check.status, 0) << "rows " << range << ":\n" << check.output;
    // Every frame the capture wrote was judged.
    EXPECT_GE(captured, 3);
    EXPECT_TRUE(std::regex_search(check.output, std::regex("(^|\n)" + std::to_string(captured) + " captured frames")))
        << check.output;
    if (!es3) return;
    // Nothing outside OpenGL ES 3.0, loading included: no legacy call, no ARB or EXT entry point.
    ASSERT_EQ(names.status, 0) << names.output;
    std::set<std::string> es = es3Functions();
    ASSERT_GT(es.size(), 200u) << "/usr/include/GLES3/gl3.h (libgles-dev) lists the functions";
    std::istringstream called(names.output);
    std::string name, outside;
    int count = 0;
    while (std::getline(called, name)) {
        count++;
        if (!es.count(name)) outside += " " + name;
    }
    EXPECT_GT(count, 30) << names.output;
    EXPECT_EQ(outside, "") << "calls outside OpenGL ES 3.0";
}

std::vector<Budget> budgets() {
    std::vector<Budget> all;
    for (const char* profile : {"legacy", "es3"})
        for (int effect = 1; effect <= 7; effect++) all.push_back({effect, profile});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Effects, GlBudget, testing::ValuesIn(budgets()), [](const testing::TestParamInfo<Budget>& info) {
    return std::string(info.param.profile) + "Effect" + std::to_string(info.param.effect);
});

}  // namespace
