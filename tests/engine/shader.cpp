// Shader programs on a real Mesa context: the table builds, errors are reported readably,
// sources get their prefix, samplers bind to their units.
#include "engine/shader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/state.h"
#include "engine/target.h"
#include "tests/support/gl_context.h"

namespace {

const char* kVertex = "void main() { gl_Position = ftransform(); }\n";
const char* kRedFragment = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";

void writeFile(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// A scratch directory with its own data/ folder, entered for the test's lifetime.
struct ScratchDir {
    std::string previous, path;
    ScratchDir() {
        char cwd[4096];
        previous = getcwd(cwd, sizeof cwd);
        char pattern[] = "/tmp/vorn-shader-XXXXXX";
        path = mkdtemp(pattern);
        EXPECT_EQ(chdir(path.c_str()), 0);
        EXPECT_EQ(system("mkdir -p data"), 0);
    }
    ~ScratchDir() {
        EXPECT_EQ(chdir(previous.c_str()), 0);
        std::string cmd = "rm -rf " + path;
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
};

// Draws a quad over the whole current target with the program and reads the centre pixel.
Pixel drawWith(GLhandleARB program) {
    vornResetState(&vornBlack);
    vornBegin2D(VORN_NODEPTH);
    glUseProgramObjectARB(program);
    vornFullscreenQuad();
    glUseProgramObjectARB(0);
    return testReadPixel(16, 16);
}

class ShaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testInitGL(); }
    RenderTarget* target = nullptr;
    void SetUp() override {
        static RenderTarget* shared = vornCreateTarget(32, 32, VORN_NOMIPMAP);
        target = shared;
        vornPushTarget(target);
    }
    void TearDown() override { vornPopTarget(); }
};

TEST_F(ShaderTest, WholeTableCompilesAndLinks) {
    ReportCapture capture;
    loadShaders();
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
    for (const ShaderTableEntry& entry : shaderTable) {
        EXPECT_NE(*entry.program, 0u) << entry.name;
        GLint linked = 0;
        glGetObjectParameterivARB(*entry.program, GL_OBJECT_LINK_STATUS_ARB, &linked);
        EXPECT_EQ(linked, 1) << entry.name;
    }
    // Shared vertex files are compiled once per program: every handle is its own.
    for (int i = 0; i < VORN_SHADER_COUNT; i++)
        for (int j = i + 1; j < VORN_SHADER_COUNT; j++)
            EXPECT_NE(*shaderTable[i].program, *shaderTable[j].program);
    EXPECT_STREQ(shaderTable[10].name, "worm");
    EXPECT_STREQ(shaderTable[10].vertexPath, "data/raycube.vs");
    EXPECT_EQ(shaderTable[19].program, &shaderPost);
}

TEST_F(ShaderTest, LinkedProgramDraws) {
    ReportCapture capture;
    GLhandleARB program = vornLinkShader("red", kVertex, kRedFragment, "");
    ASSERT_NE(program, 0u);
    Pixel p = drawWith(program);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 0);
    EXPECT_TRUE(capture.reports.empty());
}

TEST_F(ShaderTest, PrefixComesFirstOnItsOwnLine) {
    ReportCapture capture;
    // The fragment text uses a macro that only the prefix defines; a leading comment line in the
    // text proves the newline separates them.
    GLhandleARB program = vornLinkShader("prefixed", kVertex,
                                         "// text\nvoid main() { gl_FragColor = GREEN; }\n",
                                         "#define GREEN vec4(0.0, 1.0, 0.0, 1.0)");
    ASSERT_NE(program, 0u) << capture.last();
    Pixel p = drawWith(program);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.r, 0);
}

TEST_F(ShaderTest, CompileErrorNamesProgramAndStage) {
    ReportCapture capture;
    vornCompileShader(GL_VERTEX_SHADER_ARB, "down", "void main() { gl_Position = ; }");
    ASSERT_EQ(capture.reports.size(), 1u);
    const std::string& text = capture.reports[0].text;
    EXPECT_EQ(text.rfind("Error compiling shader down [VS]: ", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("Error compiling shader down [VS]: ").size());  // the driver's log
    EXPECT_EQ(capture.reports[0].icon, PLATFORM_ICON_ERROR);

    vornCompileShader(GL_FRAGMENT_SHADER_ARB, "post", "void main() { undefinedThing(); }");
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[1].text.rfind("Error compiling shader post [FS]: ", 0), 0u);
}

TEST_F(ShaderTest, LinkErrorReportedAndZeroReturned) {
    ReportCapture capture;
    // Compiles on its own but has no main: only the link fails.
    GLhandleARB program = vornLinkShader("nomain", kVertex, "vec4 helper() { return vec4(1.0); }\n", "");
    EXPECT_EQ(program, 0u);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].text.rfind("Error linking shader nomain\n", 0), 0u) << capture.reports[0].text;
}

TEST_F(ShaderTest, MissingFileNamesThePath) {
    ScratchDir dir;
    writeFile("data/basic.vs", kVertex);
    ReportCapture capture;
    GLhandleARB program = vornLoadShader("post", "data/basic.vs", "data/post.fs", "");
    EXPECT_EQ(program, 0u);
    EXPECT_TRUE(capture.contains("error opening file: data/post.fs")) << capture.last();
}

TEST_F(ShaderTest, FailedLinkIsRetriedFromTheFiles) {
    ScratchDir dir;
    writeFile("data/r.vs", kVertex);
    writeFile("data/r.fs", "vec4 helper() { return vec4(1.0); }\n");
    ReportCapture capture;
    // While the link report is "on screen", the developer fixes the file.
    static int boxes;
    boxes = 0;
    platformSetMessageBoxHook([](const char*, const char*, PlatformIcon) {
        boxes++;
        FILE* f = fopen("data/r.fs", "wb");
        fputs(kRedFragment, f);
        fclose(f);
    });
    GLhandleARB program = vornLoadShader("r", "data/r.vs", "data/r.fs", "");
    EXPECT_EQ(boxes, 1);
    ASSERT_NE(program, 0u);
    EXPECT_EQ(drawWith(program).r, 255);
}

TEST_F(ShaderTest, OverlongSourceIsReportedWithItsFile) {
    ScratchDir dir;
    writeFile("data/long.vs", kVertex);
    // 9998 characters of text plus the newline and the terminating zero fit exactly; one more does not.
    std::string body = std::string(kRedFragment);
    writeFile("data/fit.fs", body + "//" + std::string(9998 - body.size() - 2, 'x'));
    writeFile("data/long.fs", body + "//" + std::string(9999 - body.size() - 2, 'x'));
    ReportCapture capture;
    EXPECT_NE(vornLoadShader("fit", "data/long.vs", "data/fit.fs", ""), 0u);
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
    GLhandleARB program = vornLoadShader("long", "data/long.vs", "data/long.fs", "");
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_NE(capture.reports[0].text.find("data/long.fs"), std::string::npos) << capture.reports[0].text;
    // Under the override the whole text is still built, without writing past any buffer.
    EXPECT_NE(program, 0u);
}

TEST_F(ShaderTest, SamplerBindingSelectsUnitAndSetsUniform) {
    ReportCapture capture;
    GLhandleARB program = vornLinkShader("sampler", kVertex,
                                         "uniform sampler2D tex;\n"
                                         "void main() { gl_FragColor = texture2D(tex, vec2(0.5)); }\n",
                                         "");
    ASSERT_NE(program, 0u);
    static RenderTarget* source = vornCreateTarget(4, 4, VORN_NOMIPMAP);
    vornPushTarget(source);
    vornResetState(nullptr);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    vornPopTarget();

    glUseProgramObjectARB(program);
    vornShaderTexture(program, "tex", source->colorTexture, 2, GL_TEXTURE_2D, VORN_NOMIPMAP | VORN_CLAMP);
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, (GLint)GL_TEXTURE2_ARB);
    EXPECT_EQ((GLuint)bound, source->colorTexture);
    // An unknown name is silently ignored.
    vornUniform1f(program, "notDeclared", 1.0f);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    vornResetState(&vornBlack);
    vornBegin2D(VORN_NODEPTH);
    glUseProgramObjectARB(program);
    vornFullscreenQuad();
    glUseProgramObjectARB(0);
    Pixel p = testReadPixel(16, 16);
    EXPECT_EQ(p.b, 255);  // the shader read unit 2
    // Indices beyond 7 still set the sampler but bind on unit 0.
    glUseProgramObjectARB(program);
    vornShaderTexture(program, "tex", source->colorTexture, 9, GL_TEXTURE_2D, VORN_NOMIPMAP);
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, (GLint)GL_TEXTURE0_ARB);
    glUseProgramObjectARB(0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// A composition shader that reads its texture coordinates, writes its output and looks its
// texture up through macros, and reads it in a function whose sampler parameter is named
// texture: a luminance texel reads as grey on either profile.
TEST_F(ShaderTest, MacrosAndAParameterNamedTextureReadALuminanceTexture) {
    ReportCapture capture;
    GLhandleARB program = vornLinkShader(
        "macros", "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n",
        "uniform sampler2D image;\n#define UV gl_TexCoord[0].xy\n#define OUT gl_FragColor\n"
        "#define READ(s, p) texture2D(s, p)\n"
        "vec3 layer(sampler2D texture, vec2 uv) { return texture2D(texture, uv).rgb; }\n"
        "void main() { OUT = vec4(layer(image, UV) * 0.5 + READ(image, UV).rgb * 0.5, READ(image, UV).a); }\n",
        "");
    ASSERT_NE(program, 0u) << capture.last();
    const unsigned char texel = 128;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, 1, 1, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, &texel);
    vornResetState(&vornBlack);
    vornBegin2D(VORN_NODEPTH);
    glUseProgramObjectARB(program);
    vornShaderTexture(program, "image", texture, 0, GL_TEXTURE_2D, VORN_NOMIPMAP | VORN_CLAMP);
    vornFullscreenQuad();
    glUseProgramObjectARB(0);
    Pixel p = testReadPixel(16, 16);
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_NEAR(p.g, 128, 1);
    EXPECT_NEAR(p.b, 128, 1);
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

// A uniform named with a word GLSL ES 3.00 keeps for itself is set by the name its file gives it.
TEST_F(ShaderTest, AUniformNamedWithAWordEsKeepsIsSetByItsOwnName) {
    ReportCapture capture;
    GLhandleARB program = vornLinkShader("flat", "void main() { gl_Position = ftransform(); }\n",
                                         "uniform float flat;\nvoid main() { gl_FragColor = vec4(flat, flat, flat, 1.0); }\n",
                                         "");
    ASSERT_NE(program, 0u) << capture.last();
    vornResetState(&vornBlack);
    vornBegin2D(VORN_NODEPTH);
    glUseProgramObjectARB(program);
    glUniform1fARB(vornUniformLocation(program, "flat"), 0.5f);
    vornFullscreenQuad();
    glUseProgramObjectARB(0);
    EXPECT_NEAR(testReadPixel(16, 16).r, 128, 1);
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
}

// Counts the driver's look-ups by name while a test watches.
int driverLookups = 0;
PFNGLGETUNIFORMLOCATIONARBPROC driverGetUniformLocation = nullptr;
GLint APIENTRY countingGetUniformLocation(GLhandleARB program, const GLcharARB* name) {
    driverLookups++;
    return driverGetUniformLocation(program, name);
}

TEST_F(ShaderTest, UniformsAreSetByNameWithoutAskingTheDriver) {
    ReportCapture capture;
    GLhandleARB program = vornLinkShader("uniforms", kVertex,
                                         "uniform float level;\n"
                                         "uniform vec3 tint;\n"
                                         "uniform float weights[2];\n"
                                         "void main() { gl_FragColor = vec4(tint * level, weights[1]); }\n",
                                         "");
    ASSERT_NE(program, 0u);
    auto getUniformfv = (PFNGLGETUNIFORMFVARBPROC)platformGetProcAddress("glGetUniformfvARB");
    ASSERT_NE(getUniformfv, nullptr);
    // The table holds what the driver answers, arrays by their bare name.
    for (const char* name : {"level", "tint", "weights"})
        EXPECT_EQ(vornUniformLocation(program, name), glGetUniformLocationARB(program, name)) << name;
    EXPECT_NE(vornUniformLocation(program, "weights"), -1);
    EXPECT_EQ(vornUniformLocation(program, "notDeclared"), -1);
    EXPECT_EQ(vornUniformLocation(0, "level"), -1);

    driverGetUniformLocation = glGetUniformLocationARB;
    glGetUniformLocationARB = countingGetUniformLocation;
    driverLookups = 0;
    glUseProgramObjectARB(program);
    vornUniform1f(program, "level", 0.25f);
    vornUniform3f(program, "tint", 1.0f, 2.0f, 3.0f);
    glUseProgramObjectARB(0);
    glGetUniformLocationARB = driverGetUniformLocation;
    EXPECT_EQ(driverLookups, 0);
    float level = 0, tint[3] = {0, 0, 0};
    getUniformfv(program, glGetUniformLocationARB(program, "level"), &level);
    getUniformfv(program, glGetUniformLocationARB(program, "tint"), tint);
    EXPECT_EQ(level, 0.25f);
    EXPECT_EQ(tint[2], 3.0f);
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
}

}  // namespace
