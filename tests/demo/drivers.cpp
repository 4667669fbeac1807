// The show on the other GL drivers Mesa offers, and under the switches that take a graphics
// card's paths on this one: captured frames of zink (GL over Vulkan, on the lavapipe
// rasteriser), of the hardware renderer class and of the single-channel target stand-ins must
// match llvmpipe's; softpipe must start and draw; the es3 profile must draw the legacy
// profile's frames. Each capture says which renderer and profile drew it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/framefile.h"

namespace {

struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

struct Capture {
    int status = -1;
    std::string log;  // what the run wrote to standard error
    std::vector<Frame> frames;
};

// Frames of rows A:B at 160x90 and 5 frames a second, with extra environment settings.
Capture capture(const std::string& name, const std::string& rows, const std::string& environment) {
    std::string dir = testing::TempDir() + "vorn-drivers-" + name, log = dir + ".log";
    std::system(("rm -rf '" + dir + "'").c_str());
    std::string command = environment + " SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR='" + testing::TempDir() +
                          "' " VORN_EXECUTABLE " --frames '" + dir + "' --size 160x90 --fps 5 --rows " + rows +
                          " 2>'" + log + "'";
    Capture c;
    int status = std::system(command.c_str());
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    c.log = text.str();
    for (int i = 0;; i++) {
        char file[32];
        snprintf(file, sizeof file, "/frame%06d.png", i);
        Frame f;
        if (!readFrame(dir + file, &f.width, &f.height, &f.rgba)) break;
        c.frames.push_back(f);
    }
    return c;
}

// Mean difference of a channel between two frames of one size, in 1/255 steps.
double meanDifference(const Frame& a, const Frame& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); i++) sum += abs((int)a.rgba[i] - (int)b.rgba[i]);
    return sum / (double)a.rgba.size();
}

double meanBrightness(const Frame& f) {
    double sum = 0;
    for (size_t i = 0; i < f.rgba.size(); i += 4) sum += f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2];
    return f.rgba.empty() ? 0 : sum / (double)(f.rgba.size() / 4 * 3);
}

struct Effect {
    const char* name;
    const char* rows;  // two frames inside the effect's stretch
};

void PrintTo(const Effect& effect, std::ostream* out) { *out << effect.name << " rows " << effect.rows; }

// The ray-cast cube grid (float targets, occlusion), the noise cloud (a million point sprites
// placed by vertex texture fetch) and the relief (sprites sized per point, the model's targets).
const Effect effects[] = {{"cubes", "300:309"}, {"noise", "3300:3309"}, {"relief", "4800:4809"}};

struct Variant {
    const char* name;
    const char* environment;
    const char* renderer;  // what the capture must say drew it
};

const Variant variants[] = {
    {"zink", "LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=zink", "rendering with zink"},
    {"hardware-class", "VORN_RENDERER=hardware", "(graphics card)"},
    {"rg-targets", "VORN_FORCE_RG_TARGETS=1", "single-channel textures stand in"},
};

class Drivers : public testing::TestWithParam<Effect> {};

TEST_P(Drivers, FramesMatchLlvmpipe) {
    const Effect& effect = GetParam();
    Capture reference = capture(std::string(effect.name) + "-llvmpipe", effect.rows, "GALLIUM_DRIVER=llvmpipe");
    ASSERT_EQ(reference.status, 0) << reference.log;
    ASSERT_NE(reference.log.find("rendering with llvmpipe"), std::string::npos) << reference.log;
    ASSERT_EQ(reference.frames.size(), 2u);
    EXPECT_GT(meanBrightness(reference.frames[0]), 2.0) << "a black reference proves nothing";
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        Capture c = capture(std::string(effect.name) + "-" + v.name, effect.rows, v.environment);
        ASSERT_EQ(c.status, 0) << c.log;
        EXPECT_NE(c.log.find(v.renderer), std::string::npos) << c.log;
        ASSERT_EQ(c.frames.size(), reference.frames.size());
        for (size_t i = 0; i < c.frames.size(); i++)
            EXPECT_LE(meanDifference(c.frames[i], reference.frames[i]), 1.0) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, Drivers, testing::ValuesIn(effects),
                         [](const testing::TestParamInfo<Effect>& info) { return std::string(info.param.name); });

// The es3 profile (OpenGL ES 3.0, completed by the engine) draws the legacy profile's frames:
// two moments of the title and of every effect on llvmpipe, and the cube grid on zink.
const Effect everyEffect[] = {{"title", "128:138"},   {"cubes", "384:394"},     {"cloud", "1152:1162"},
                              {"heads", "1920:1930"}, {"greetings", "2688:2698"}, {"noise", "3392:3402"},
                              {"worm", "4096:4106"},  {"relief", "4800:4810"}};

class Es3Profile : public testing::TestWithParam<Effect> {};

TEST_P(Es3Profile, FramesMatchTheLegacyProfile) {
    const Effect& effect = GetParam();
    Capture legacy = capture(std::string(effect.name) + "-legacy", effect.rows, "VORN_GL=legacy");
    ASSERT_EQ(legacy.status, 0) << legacy.log;
    EXPECT_NE(legacy.log.find("on the legacy profile"), std::string::npos) << legacy.log;
    ASSERT_GE(legacy.frames.size(), 2u);
    EXPECT_GT(meanBrightness(legacy.frames[0]), 2.0) << "a black reference proves nothing";
    Capture es3 = capture(std::string(effect.name) + "-es3", effect.rows, "VORN_GL=es3");
    ASSERT_EQ(es3.status, 0) << es3.log;
    EXPECT_NE(es3.log.find("on the es3 profile"), std::string::npos) << es3.log;
    ASSERT_EQ(es3.frames.size(), legacy.frames.size());
    for (size_t i = 0; i < es3.frames.size(); i++)
        EXPECT_LE(meanDifference(es3.frames[i], legacy.frames[i]), 1.0) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Moments, Es3Profile, testing::ValuesIn(everyEffect),
                         [](const testing::TestParamInfo<Effect>& info) { return std::string(info.param.name); });

TEST(Es3Profile, ZinkDrawsTheCubeGridAsLlvmpipeDrawsItOnLegacy) {
    Capture legacy = capture("cubes-legacy-llvmpipe", "384:393", "GALLIUM_DRIVER=llvmpipe VORN_GL=legacy");
    ASSERT_EQ(legacy.status, 0) << legacy.log;
    ASSERT_EQ(legacy.frames.size(), 2u);
    Capture zink = capture("cubes-es3-zink", "384:393", "LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=zink VORN_GL=es3");
    ASSERT_EQ(zink.status, 0) << zink.log;
    EXPECT_NE(zink.log.find("rendering with zink"), std::string::npos) << zink.log;
    EXPECT_NE(zink.log.find("on the es3 profile"), std::string::npos) << zink.log;
    ASSERT_EQ(zink.frames.size(), legacy.frames.size());
    for (size_t i = 0; i < zink.frames.size(); i++)
        EXPECT_LE(meanDifference(zink.frames[i], legacy.frames[i]), 1.0) << "frame " << i;
}

// Where the driver has no texture swizzle (WebGL2), the shaders read the single-channel targets
// through their own: the cube grid's occlusion (an alpha target) and the greetings' alpha volume.
TEST(Es3Profile, SwizzlesInTheShadersDrawTheSameFrames) {
    for (const char* rows : {"384:394", "2688:2698"}) {
        SCOPED_TRACE(rows);
        Capture legacy = capture(std::string("swizzle-legacy-") + rows, rows, "VORN_GL=legacy");
        ASSERT_EQ(legacy.status, 0) << legacy.log;
        ASSERT_GE(legacy.frames.size(), 2u);
        Capture es3 = capture(std::string("swizzle-es3-") + rows, rows, "VORN_GL=es3 VORN_ES3_SWIZZLE=shader");
        ASSERT_EQ(es3.status, 0) << es3.log;
        ASSERT_EQ(es3.frames.size(), legacy.frames.size());
        for (size_t i = 0; i < es3.frames.size(); i++)
            EXPECT_LE(meanDifference(es3.frames[i], legacy.frames[i]), 1.0) << "frame " << i;
    }
}

// softpipe is slow: one small frame of the title and one of the relief. Its rasteriser
// differs from llvmpipe's in detail, but not by a relief that loses half its points (3.7/255
// when they were asked below a pixel wide).
TEST(Softpipe, StartsAndDrawsTheTitleAndTheRelief) {
    for (const char* rows : {"128:132", "4800:4804"}) {
        SCOPED_TRACE(rows);
        Capture c = capture(std::string("softpipe-") + rows, rows, "GALLIUM_DRIVER=softpipe");
        ASSERT_EQ(c.status, 0) << c.log;
        EXPECT_NE(c.log.find("rendering with softpipe"), std::string::npos) << c.log;
        ASSERT_EQ(c.frames.size(), 1u);
        EXPECT_GT(meanBrightness(c.frames[0]), 2.0);
        Capture reference = capture(std::string("softpipe-reference-") + rows, rows, "GALLIUM_DRIVER=llvmpipe");
        ASSERT_EQ(reference.frames.size(), 1u) << reference.log;
        EXPECT_LE(meanDifference(c.frames[0], reference.frames[0]), 2.0);
    }
}

}  // namespace
