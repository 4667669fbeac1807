// The es3 profile's shader translator: made-up sources for the rules that can go wrong, every
// program of the show checked as GLSL ES 3.00 by the reference front end (glslangValidator),
// and, where an OpenGL ES 3 context can be made, drawn to see that what the fixed pipeline did
// around the shaders (alpha test, colour clamping, gl_FragColor to every buffer) still happens.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/es3/translate.h"
#include "engine/shader.h"
#include "tests/support/commands.h"

#if __has_include(<EGL/egl.h>) && __has_include(<GLES3/gl3.h>)
// Has to stand before the headers: they then define types and constants but declare no EGL or GL
// functions, so a call can only go through the pointers that EsContext finds at run time.
#define EGL_EGL_PROTOTYPES 0
#define GL_GLES_PROTOTYPES 0
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
// Without these headers the drawing tests at the end are left out of the build, while the tests on
// the translated text remain.
#define VORN_TEST_HAVE_ES_HEADERS 1
#endif

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string instead of an error; EveryProgramOfTheShowPassesAsEs300 checks for that.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

GlslVerdict validateProgram(const TranslatedShaders& t) {
    return testValidateGlsl({{t.vertex, "vert"}, {t.fragment, "frag"}});
}

// es3TranslateShaders takes a pair, since the two stages settle their interface together; these
// two stand in for the stage a test has no interest in and neither read nor write varyings, so
// they add nothing to it.
const char* const kPlainVertex = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
const char* const kPlainFragment = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";

// The stage's text when the other stage is plain.
std::string translateStage(bool vertex, const std::string& source) {
    return vertex ? es3TranslateShaders(source, kPlainFragment).vertex
                  : es3TranslateShaders(kPlainVertex, source).fragment;
}

// The number the compiler gives the output line holding marker: counted on from the last
// #line directive above it, by which the directive numbers the line after it.
int compilerLineOf(const std::string& text, const std::string& marker) {
    std::istringstream in(text);
    std::string line;
    int number = 1;
    while (std::getline(in, line)) {
        if (line.find(marker) != std::string::npos) return number;
        number = line.compare(0, 6, "#line ") == 0 ? std::stoi(line.substr(6)) : number + 1;
    }
    return -1;
}

TEST(Es3Translate, EveryLineKeepsItsNumber) {
    // Each "@N" marks input line N.
    const struct {
        const char* what;
        bool vertex;
        std::string source;
    } cases[] = {
        {"prefix, extension and a comment across lines", false,
         "#version 120\n#define NO_HUE\n#extension GL_ARB_shader_texture_lod : enable\nuniform sampler2D tex; // @4\n"
         "/* two\nlines */ varying vec2 uv; // @6\nvoid main() // @7\n{\n"
         "    gl_FragColor = texture2D(tex, uv); // @9\n}\n"},
        {"no #version", false, "varying vec2 uv; // @1\nvoid main() { gl_FragColor = vec4(uv, 0.0, 1.0); } // @2\n"},
        {"#version after a comment", false,
         "// first\n#version 120\nvoid main() // @3\n{ gl_FragColor = vec4(1.0); } // @4"},
        {"CRLF and a continued macro", true,
         "#version 120\r\n#define SCALE(x) \\\r\n    ((x) * 2.0)\r\nvoid main() // @4\r\n"
         "{ gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); } // @5\r\n"},
    };
    for (const auto& c : cases) {
        std::string out = translateStage(c.vertex, c.source);
        // ES 3.00 wants the version directive on the very first line, whatever preceded it in the
        // source; the 16 characters include the line feed.
        EXPECT_EQ(out.compare(0, 16, "#version 300 es\n"), 0) << c.what << ":\n" << out;
        int markers = 0;
        for (size_t at = c.source.find("@"); at != std::string::npos; at = c.source.find("@", at + 1)) {
            std::string marker = "@" + std::to_string(std::stoi(c.source.substr(at + 1)));
            EXPECT_EQ(compilerLineOf(out, marker), std::stoi(marker.substr(1))) << c.what << ":\n" << out;
            markers++;
        }
        // A case without marks would otherwise pass without having compared anything.
        EXPECT_GT(markers, 0);
        GlslVerdict verdict = testValidateGlsl({{out, c.vertex ? "vert" : "frag"}});
        EXPECT_TRUE(verdict.passed) << c.what << ":\n" << out << verdict.output;
    }
}

// What the compiler reports is what a reader of the file needs: the file's own line.
TEST(Es3Translate, CompilerErrorsNameTheFilesLine) {
    const struct {
        bool vertex;
        std::string source;
        int line;
    } cases[] = {
        {false, vornShaderWithPrefix("#define NO_CHROMA\n#define NO_HUE", readFile("data/post.fs").c_str()) + "float broken = missing;\n",
         0},  // last line: counted below
        {false, "uniform float t;\n\nvoid main()\n{\n    gl_FragColor = vec4(t) + undeclaredName;\n}\n", 5},
        {true,
         "#version 120\n#extension GL_ARB_shader_texture_lod : enable\nvoid main()\n{\n    gl_Position = nope;\n}\n",
         5},
        // Valid 1.20 that ES 3.00 has no counterpart for: the line that uses it.
        {false,
         "#version 120\n#define COORD(i) gl_TexCoord[i]\nuniform int layer;\nvoid main()\n{\n"
         "    gl_FragColor = COORD(layer);\n}\n",
         6},
        {false, "#version 120\n#define NO_HUE\nuniform sampler1D ramp;\nvoid main() { gl_FragColor = vec4(1.0); }\n", 3},
        {true,
         "#version 120\nvoid main()\n{\n    gl_Position = ftransform();\n    gl_FrontSecondaryColor = gl_SecondaryColor;\n}\n",
         5},
    };
    // The translation is expected to fail in the compiler, and the first error it lists has to
    // name the line of the source that caused it. The table mixes plain mistakes with features
    // that ES 3.00 lacks, such as a one-dimensional sampler or an index into gl_TexCoord that is
    // no constant.
    for (const auto& c : cases) {
        int line = c.line;
        // Zero stands for the source's last line. That source ends in a line feed, so the line's
        // number equals the count of line feeds, prefix lines included.
        if (line == 0)
            for (char ch : c.source) line += ch == '\n';
        std::string out = translateStage(c.vertex, c.source);
        GlslVerdict verdict = testValidateGlsl({{out, c.vertex ? "vert" : "frag"}});
        EXPECT_FALSE(verdict.passed) << out;
        // The validator's messages read "ERROR: 0:" and then the line number; the marker is 9
        // characters long, so the number starts 9 further on. Without the ASSERT that follows, an
        // absent marker would let stoi read from a wrong place.
        size_t error = verdict.output.find("ERROR: 0:");
        ASSERT_NE(error, std::string::npos) << verdict.output;
        EXPECT_EQ(std::stoi(verdict.output.substr(error + 9)), line) << verdict.output;
    }
}

// name -> "qualifier type" of every "[layout(...)] in|out type name;" line.
std::map<std::string, std::string> interfaceOf(const std::string& text) {
    // Matches only a declaration at the start of its line with a single plain name. For
    // "layout(location = 0) in vec4 vorn_Vertex;" the map gets vorn_Vertex with "layout(location =
    // 0) in vec4"; a precision word, a list or an array would leave the line out.
    static const std::regex declaration(R"(^(layout\(location = \d+\) )?(in|out) (\w+) (\w+);)");
    std::map<std::string, std::string> found;
    std::istringstream in(text);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, declaration)) found[m[4]] = m[1].str() + m[2].str() + " " + m[3].str();
    return found;
}

TEST(Es3Translate, VertexShaderWritesWhatTheFragmentShaderReads) {
    const struct {
        const char* what;
        const char* vertex;
        const char* fragment;
        std::vector<std::string> fragmentInputs;
    } cases[] = {
        {"read but never written",
         "#version 120\nvoid main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }",
         "#version 120\nvoid main() { gl_FragColor = gl_TexCoord[0] + gl_TexCoord[3] * gl_Color; }",
         {"vorn_TexCoord0", "vorn_TexCoord3", "vorn_FrontColor"}},
        {"written but never read",
         "#version 120\nvarying float f;\nvoid main() { gl_TexCoord[1] = gl_MultiTexCoord1; gl_FrontColor = gl_Color; "
         "f = 1.0; gl_Position = ftransform(); }",
         "#version 120\nvarying float f;\nvoid main() { gl_FragColor = vec4(f); }",
         {"f"}},
    };
    for (const auto& c : cases) {
        // The stages are translated as a pair because the vertex shader has to declare an output
        // for each input of the fragment shader, even one the source never assigns, such as
        // gl_TexCoord[3] in the first case; ES would refuse to link the pair otherwise.
        TranslatedShaders t = es3TranslateShaders(c.vertex, c.fragment);
        std::map<std::string, std::string> outputs = interfaceOf(t.vertex), inputs = interfaceOf(t.fragment);
        std::vector<std::string> inputNames;
        for (const auto& input : inputs)
            if (input.second.compare(0, 3, "in ") == 0) {
                inputNames.push_back(input.first);
                // "in vec4" without its first two characters becomes "out vec4". Reading a name
                // the vertex shader lacks makes the map add an empty string, so it fails the
                // comparison instead of stopping the test.
                EXPECT_EQ(outputs[input.first], "out" + input.second.substr(2)) << c.what << ": " << input.first;
            }
        std::sort(inputNames.begin(), inputNames.end());
        std::vector<std::string> expected = c.fragmentInputs;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(inputNames, expected) << c.what << ":\n" << t.fragment;
        GlslVerdict verdict = validateProgram(t);
        EXPECT_TRUE(verdict.passed) << c.what << ":\n" << t.vertex << t.fragment << verdict.output;
    }
}

// A built-in attribute gets a location by its name: vertex 0, normal 1, colour 2 and texture unit
// n at 3 + n, so unit 7 lies at 10. EsContext::draw sets its attributes by these numbers and
// breaks if they move. An attribute the source declares itself gets no location from the
// translator.
TEST(Es3Translate, BuiltinAttributesHaveFixedLocations) {
    const struct {
        const char* source;
        std::map<std::string, std::string> inputs;
    } cases[] = {
        {"#version 120\nvoid main() { gl_Position = gl_Vertex + vec4(gl_Normal, 0.0) + gl_Color + gl_MultiTexCoord0 + "
         "gl_MultiTexCoord7; }",
         {{"vorn_Vertex", "layout(location = 0) in vec4"},
          {"vorn_Normal", "layout(location = 1) in vec3"},
          {"vorn_Color", "layout(location = 2) in vec4"},
          {"vorn_MultiTexCoord0", "layout(location = 3) in vec4"},
          {"vorn_MultiTexCoord7", "layout(location = 10) in vec4"}}},
        {"#version 120\nvoid main() { gl_Position = ftransform(); }",
         {{"vorn_Vertex", "layout(location = 0) in vec4"}}},
        {"#version 120\nattribute vec3 tangent;\nvoid main() { gl_Position = vec4(tangent + gl_Normal, 1.0); }",
         {{"tangent", "in vec3"}, {"vorn_Normal", "layout(location = 1) in vec3"}}},
    };
    for (const auto& c : cases) {
        std::string out = translateStage(true, c.source);
        std::map<std::string, std::string> inputs;
        // The search includes the blank because "layout(" itself holds the letters "out"; a search
        // for these alone would throw away every input with a location.
        for (const auto& declared : interfaceOf(out))
            if (declared.second.find("out ") == std::string::npos) inputs.insert(declared);
        // The whole map is compared, so declaring a built-in that the source does not use fails as
        // well.
        EXPECT_EQ(inputs, c.inputs) << out;
        GlslVerdict verdict = testValidateGlsl({{out, "vert"}});
        EXPECT_TRUE(verdict.passed) << out << verdict.output;
    }
}

// One stage's source, what its translation must and must not contain, and whether the
// reference front end then accepts it.
struct TextCase {
    const char* what;
    bool vertex;
    std::string source;
    // Both lists are searched for character by character, blanks and line feeds included, so a
    // change in the translator's spacing has to be followed here.
    std::vector<std::string> present, absent;
    bool compiles;
};

// The text checks and the compile check are independent: a case with compiles set to false still
// has its text examined, and the front end must then reject it.
void checkText(const TextCase& c) {
    std::string out = translateStage(c.vertex, c.source);
    for (const std::string& text : c.present)
        EXPECT_NE(out.find(text), std::string::npos) << c.what << ": " << text << "\n" << out;
    for (const std::string& text : c.absent)
        EXPECT_EQ(out.find(text), std::string::npos) << c.what << ": " << text << "\n" << out;
    GlslVerdict verdict = testValidateGlsl({{out, c.vertex ? "vert" : "frag"}});
    EXPECT_EQ(verdict.passed, c.compiles) << c.what << ":\n" << out << verdict.output;
}

TEST(Es3Translate, LookupsOfSamplerUniformsReadThroughTheirSwizzle) {
    // Each single sampler uniform gets a mat3x4 beside it, vorn_Swizzle_ plus its name, and its
    // lookups are wrapped in vorn_swizzle with that matrix. Nested lookups are wrapped separately,
    // so the inner one on b uses vorn_Swizzle_b inside the arguments of the outer one on a. Arrays
    // of samplers have no matrix: maps[1] is read bare, and where a function or macro demands one,
    // vorn_NoSwizzle is passed.
    const TextCase cases[] = {
        {"nested calls and parentheses",
         false,
         "#version 120\nuniform sampler2D a, b;\nuniform float f;\n"
         "void main() { gl_FragColor = texture2D(a, texture2D(b, gl_TexCoord[0].xy).xy * (1.0 + max(f, 2.0))); }\n",
         {"uniform mat3x4 vorn_Swizzle_a;", "uniform mat3x4 vorn_Swizzle_b;",
          "vorn_swizzle(texture(a, vorn_swizzle(texture(b, vorn_TexCoord0.xy), vorn_Swizzle_b).xy"
          " * (1.0 + max(f, 2.0))), vorn_Swizzle_a)"},
         {},
         true},
        {"3D, cube, level and projective lookups",
         false,
         "#version 120\nuniform sampler3D volume;\nuniform samplerCube sky;\nuniform sampler2D image;\n"
         "void main() { gl_FragColor = texture3D(volume, vec3(0.5)) + textureCube(sky, vec3(1.0)) + "
         "texture2DProj(image, vec3(1.0)); }\n",
         {"vorn_swizzle(texture(volume, vec3(0.5)), vorn_Swizzle_volume)",
          "vorn_swizzle(texture(sky, vec3(1.0)), vorn_Swizzle_sky)",
          "vorn_swizzle(textureProj(image, vec3(1.0)), vorn_Swizzle_image)"},
         {},
         true},
        {"vertex lookup across lines",
         true,
         "#version 120\nuniform sampler2D positions;\nvoid main()\n{\n    gl_Position = texture2DLod(positions,\n"
         "        gl_MultiTexCoord1.xy, 0.0);\n}\n",
         {"vorn_swizzle(textureLod(positions,\n        vorn_MultiTexCoord1.xy, 0.0), vorn_Swizzle_positions)"},
         {},
         true},
        // A sampler parameter takes its swizzle beside it, which hides a uniform's of its name.
        {"sampler parameters, one named as a uniform",
         false,
         "#version 120\nuniform sampler2D s;\nuniform sampler2D other;\nuniform sampler2D maps[2];\n"
         "vec4 layer(sampler2D s, vec2 p) { return texture2D(s, p); }\n"
         "vec4 twice(sampler2D map, vec2 p);\n"
         "void main() { gl_FragColor = layer(other, vec2(0.5)) + twice(s, vec2(0.5)) + texture2D(s, vec2(0.0))"
         " + layer(maps[1], vec2(0.0)); }\n"
         "vec4 twice(sampler2D map, vec2 p) { return texture2DGradARB(map, p, vec2(0.0), vec2(0.0)) * 2.0; }\n",
         {"vec4 layer(sampler2D s, mat3x4 vorn_Swizzle_s, vec2 p) { return vorn_swizzle(texture(s, p), vorn_Swizzle_s); }",
          "vec4 twice(sampler2D map, mat3x4 vorn_Swizzle_map, vec2 p);",
          "return vorn_swizzle(textureGrad(map, p, vec2(0.0), vec2(0.0)), vorn_Swizzle_map) * 2.0;",
          "layer(other, vorn_Swizzle_other, vec2(0.5)) + twice(s, vorn_Swizzle_s, vec2(0.5))",
          "vorn_swizzle(texture(s, vec2(0.0)), vorn_Swizzle_s)", "layer(maps[1], vorn_NoSwizzle, vec2(0.0))"},
         {},
         true},
        {"arrays, comments and a macro reading a uniform",
         false,
         "#version 120\nuniform sampler2D maps[2];\nuniform sampler2D tex;\n#define READ(p) texture2D(tex, p)\n"
         "// texture2D(tex, uv) in a comment\n"
         "void main() { gl_FragColor = texture2D(maps[1], vec2(0.0)) + READ(vec2(0.0)); }\n",
         {"// texture2D(tex, uv) in a comment", "#define READ(p) vorn_swizzle(texture(tex, p), vorn_Swizzle_tex)",
          "= texture(maps[1], vec2(0.0))"},
         {"vorn_Swizzle_maps"},
         true},
        {"an overload without samplers",
         false,
         "#version 120\nuniform sampler2D image;\nvec4 tint(sampler2D s, vec2 p) { return texture2D(s, p); }\n"
         "vec4 tint(vec4 c, vec2 p) { return c * p.x; }\n"
         "void main() { gl_FragColor = tint(image, vec2(0.5)) + tint(vec4(1.0), vec2(0.5)) + tint(gl_Color, vec2(0.25)); }\n",
         {"tint(image, vorn_Swizzle_image, vec2(0.5))", "tint(vec4(1.0), vec2(0.5))", "tint(vorn_FrontColor, vec2(0.25))",
          "vec4 tint(vec4 c, vec2 p)"},
         {},
         true},
        // ES 3.00's preprocessor cannot paste names: a macro's sampler parameter takes its
        // swizzle as another parameter, passed by every use, in the code and in other macros.
        {"macros with sampler parameters",
         false,
         "#version 120\nuniform sampler2D image;\nuniform sampler2D maps[2];\n"
         "#define READ(s, p) texture2D(s, p)\n#define TWICE(m) (READ(m, vec2(0.5)) * 2.0)\n"
         "vec4 blend(sampler2D layer) { return READ(layer, vec2(0.0)) + TWICE(layer); }\n"
         "void main() { gl_FragColor = READ(image, vec2(1.0)) + blend(image) + READ(maps[0], vec2(0.0)); }\n",
         {"#define READ(s, vorn_Swizzle_s, p) vorn_swizzle(texture(s, p), vorn_Swizzle_s)",
          "#define TWICE(m, vorn_Swizzle_m) (READ(m, vorn_Swizzle_m, vec2(0.5)) * 2.0)",
          "return READ(layer, vorn_Swizzle_layer, vec2(0.0)) + TWICE(layer, vorn_Swizzle_layer);",
          "READ(image, vorn_Swizzle_image, vec2(1.0)) + blend(image, vorn_Swizzle_image)",
          "READ(maps[0], vorn_NoSwizzle, vec2(0.0))"},
         {},
         true},
    };
    for (const TextCase& c : cases) checkText(c);
}

TEST(Es3Translate, BuiltinsMainAndExtensions) {
    // gl_FragColor becomes a plain variable that is copied to both outputs; the source's own main
    // is renamed vorn_main and called from a new main. A source that writes gl_FragData assigns
    // the outputs directly and gets no such variable. In the vertex stage the colour is clamped to
    // 0 to 1, as the fixed pipeline did.
    const TextCase cases[] = {
        {"gl_FragColor reaches both draw buffers",
         false,
         kPlainFragment,
         {"vec4 vorn_FragColor;", "layout(location = 0) out vec4 vorn_FragData0;",
          "layout(location = 1) out vec4 vorn_FragData1;", "vorn_FragData0 = vorn_FragColor;",
          "vorn_FragData1 = vorn_FragColor;"},
         {},
         true},
        {"gl_FragData keeps its buffers",
         false,
         "#version 120\nvoid main() { gl_FragData[0] = vec4(1.0); gl_FragData [ 1 ] = vec4(2.0); }\n",
         {"vorn_FragData0 = vec4(1.0);", "vorn_FragData1 = vec4(2.0);",
          "layout(location = 1) out vec4 vorn_FragData1;"},
         {"vorn_FragColor"},
         true},
        {"main named in comments",
         false,
         "#version 120\n// void main() is at the end\n/* void main()\n{ } */\nvoid helper() { }\n"
         "void main(void) // main()\n{\n    helper();\n    gl_FragColor = vec4(0.5);\n}\n",
         {"void vorn_main(void) // main()", "void main()\n{\n    vorn_main();"},
         {},
         true},
        {"matrices and the vertex colour",
         true,
         "#version 120\nvoid main()\n{\n    gl_FrontColor = gl_Color;\n"
         "    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_ModelViewMatrixInverse * gl_MultiTexCoord0;\n"
         "    gl_Position = gl_ProjectionMatrix * gl_ModelViewMatrix * vec4(gl_NormalMatrix * gl_Normal, 1.0);\n}\n",
         {"uniform mat4 vorn_TextureMatrix0;", "uniform mat4 vorn_ModelViewMatrixInverse;",
          "uniform mat4 vorn_ProjectionMatrix;", "uniform mat4 vorn_ModelViewMatrix;",
          "uniform mat3 vorn_NormalMatrix;", "out vec4 vorn_FrontColor;",
          "vorn_FrontColor = clamp(vorn_FrontColor, 0.0, 1.0);", "invariant gl_Position;"},
         {"vorn_ModelViewProjectionMatrix"},
         true},
        // The texture-lod extension is core in ES 3.00: its branch is the one compiled.
        {"texture lod extension",
         false,
         "#version 120\n#extension GL_ARB_shader_texture_lod : require\nuniform sampler2D tex;\n"
         "#if defined(GL_ARB_shader_texture_lod)\nvoid main() { gl_FragColor = texture2DGradARB(tex, vec2(0.0), "
         "dFdx(vec2(0.0)), dFdy(vec2(0.0))); }\n#else\n#error the extension's branch was left out\n#endif\n",
         {"#define vorn_ARB_shader_texture_lod 1", "#if defined(vorn_ARB_shader_texture_lod)"},
         {"#extension", "GL_ARB"},
         true},
        {"directives right after #version",
         false,
         "#version 120\n#define NO_HUE\n#define LEVEL 0.5\nvoid main() { gl_FragColor = vec4(LEVEL); }\n",
         {"#define NO_HUE\n#define LEVEL 0.5\n"},
         {},
         true},
        // Macro bodies are code: built-ins and lookups in them are translated as anywhere.
        {"built-ins in fragment macros",
         false,
         "#version 120\n#define UV gl_TexCoord[0].xy\n#define OUT gl_FragColor\n#define TINT (gl_Color * 0.5)\n"
         "uniform sampler2D image;\n#define PIXEL(p) texture2DLod(image, p, 0.0)\n"
         "void main() { OUT = PIXEL(UV) * TINT; }\n",
         {"#define UV vorn_TexCoord0.xy", "#define OUT vorn_FragColor", "#define TINT (vorn_FrontColor * 0.5)",
          "#define PIXEL(p) vorn_swizzle(textureLod(image, p, 0.0), vorn_Swizzle_image)", "in vec4 vorn_TexCoord0;",
          "in vec4 vorn_FrontColor;", "vorn_FragData0 = vorn_FragColor;"},
         {"gl_"},
         true},
        {"built-ins in vertex macros",
         true,
         "#version 120\n#define POSITION ftransform()\n#define UV gl_MultiTexCoord0\n#define OUT_UV gl_TexCoord[0]\n"
         "#define EYE (gl_ModelViewMatrix * gl_Vertex)\nvarying float depth;\n"
         "void main() { OUT_UV = UV; depth = EYE.z; gl_Position = POSITION; }\n",
         {"#define POSITION (vorn_ModelViewProjectionMatrix * vorn_Vertex)", "#define UV vorn_MultiTexCoord0",
          "#define OUT_UV vorn_TexCoord0", "#define EYE (vorn_ModelViewMatrix * vorn_Vertex)",
          "layout(location = 3) in vec4 vorn_MultiTexCoord0;", "out vec4 vorn_TexCoord0;"},
         {"gl_M", "gl_T", "gl_V", "ftransform"},
         true},
        // What the translator does not know stays, for the ES compiler to name.
        {"unknown built-ins",
         false,
         "#version 120\nuniform int i;\nvoid main() { gl_FragColor = gl_TexCoord[i] + gl_SecondaryColor; }\n",
         {"gl_TexCoord[i]", "gl_SecondaryColor"},
         {"vorn_TexCoord"},
         false},
    };
    for (const TextCase& c : cases) checkText(c);
}

// A word boundary does not fall beside an underscore, so neither vorn_u_round nor round_ counts as
// a use of round. The word goes into the pattern as it stands and so has to be a plain identifier.
size_t wordCount(const std::string& text, const std::string& word) {
    std::regex whole("\\b" + word + "\\b");
    return (size_t)std::distance(std::sregex_iterator(text.begin(), text.end(), whole), std::sregex_iterator());
}

// Names free in GLSL 1.20 that ES 3.00 keeps (its new keywords and reserved words, and its
// built-in functions that 1.20 lacks) get our prefix wherever they stand: as a uniform, a
// sampler parameter read by texture2D, a macro's parameter and body, a local, a function.
TEST(Es3Translate, NamesEs300KeepsGetOurPrefix) {
    const char* const names[] = {"texture",  "textureLod", "textureProj", "textureGrad",   "texelFetch",
                                 "textureSize", "inverse", "round",       "trunc",         "isnan",
                                 "determinant", "flat",    "smooth",      "layout",        "uint",
                                 "uvec2",    "sample",     "patch",       "shared",        "buffer",
                                 "resource", "noperspective", "image2D",  "sampler2DArray", "isampler2D"};
    for (const char* name : names) {
        const std::string n = name;
        // The first source uses the name six times: uniform, macro parameter and its use, macro
        // body, sampler parameter and its lookup. The second uses it three times as a function;
        // the local with an underscore behind the name is another word and is not counted.
        const std::string sources[] = {
            "#version 120\nuniform float " + n + ";\nuniform sampler2D image;\n#define SCALE(" + n + ") ((" + n +
                ") * 2.0)\n#define LEVEL " + n + "\nvec4 lookup(sampler2D " + n + ", vec2 p) { return texture2D(" + n +
                ", p); }\nvoid main() { gl_FragColor = lookup(image, vec2(0.5)) * SCALE(LEVEL); }\n",
            "#version 120\nfloat " + n + "(float x) { return x * 0.5; }\n#define HALF(x) " + n +
                "(x)\nvoid main() { float " + n + "_ = " + n + "(1.0); gl_FragColor = vec4(HALF(" + n + "_)); }\n",
        };
        for (const std::string& source : sources) {
            // Checked before translation, so that a later failure points at the translator and not
            // at a source that was no valid GLSL 1.20 to begin with.
            GlslVerdict legacy = testValidateGlsl({{source, "frag"}});
            ASSERT_TRUE(legacy.passed) << "not GLSL 1.20:\n" << source << legacy.output;
            std::string out = translateStage(false, source);
            // Equal counts mean that each use got the prefix; a missed or a doubled one changes
            // the number.
            EXPECT_EQ(wordCount(out, "vorn_u_" + n), wordCount(source, n)) << out;
            GlslVerdict verdict = testValidateGlsl({{out, "frag"}});
            EXPECT_TRUE(verdict.passed) << out << verdict.output;
        }
    }
}

// The pairs of VORN_SHADER_PROGRAMS, read from engine/shader.h (including it would bring in
// the desktop GL headers), with the grading variants engine/shader.cpp builds.
struct Program {
    std::string name, vertex, fragment;
};

std::vector<Program> showPrograms() {
    std::vector<Program> programs;
    std::string header = readFile("engine/shader.h");
    // Takes the entries X(id, "name", "vertex path", "fragment path") out of the header's text,
    // with blanks allowed between the parts. An entry written in another form would be skipped
    // without a message.
    static const std::regex entry(R"re(X\(\s*\w+\s*,\s*"(\w+)"\s*,\s*"([^"]+)"\s*,\s*"([^"]+)"\s*\))re");
    for (std::sregex_iterator m(header.begin(), header.end(), entry), end; m != end; ++m) {
        Program p{(*m)[1], readFile((*m)[2]), readFile((*m)[3])};
        programs.push_back(p);
        // post yields four programs: the plain one and one for each prefix, which goes into both
        // stages.
        if (p.name == "post")
            for (const char* prefix : {"#define NO_CHROMA\n#define NO_HUE", "#define NO_HUE", "#define NO_CHROMA"})
                programs.push_back(
                    {p.name + " with " + prefix, vornShaderWithPrefix(prefix, p.vertex.c_str()),
                     vornShaderWithPrefix(prefix, p.fragment.c_str())});
    }
    return programs;
}

TEST(Es3Translate, EveryProgramOfTheShowPassesAsEs300) {
    ASSERT_TRUE(fs::exists("data/post.fs")) << "the tests run from the repository's root";
    std::vector<Program> programs = showPrograms();
    // post alone already gives four, so more than four means that other entries were read as well.
    ASSERT_GT(programs.size(), 4u) << "no programs read from VORN_SHADER_PROGRAMS in engine/shader.h";
    for (const Program& p : programs) {
        ASSERT_FALSE(p.vertex.empty() || p.fragment.empty()) << p.name;
        GlslVerdict verdict = validateProgram(es3TranslateShaders(p.vertex, p.fragment));
        EXPECT_TRUE(verdict.passed) << p.name << ":\n" << verdict.output;
    }
}

#ifdef VORN_TEST_HAVE_ES_HEADERS

// Each list is expanded twice in EsContext, once to declare a pointer member per function and once
// to look it up by name, so a function added here is ready to use without further code.
#define VORN_EGL_FUNCTIONS(X)                                  \
    X(PFNEGLGETPROCADDRESSPROC, eglGetProcAddress)             \
    X(PFNEGLGETDISPLAYPROC, eglGetDisplay)                     \
    X(PFNEGLINITIALIZEPROC, eglInitialize)                     \
    X(PFNEGLCHOOSECONFIGPROC, eglChooseConfig)                 \
    X(PFNEGLBINDAPIPROC, eglBindAPI)                           \
    X(PFNEGLCREATECONTEXTPROC, eglCreateContext)               \
    X(PFNEGLCREATEPBUFFERSURFACEPROC, eglCreatePbufferSurface) \
    X(PFNEGLMAKECURRENTPROC, eglMakeCurrent)                   \
    X(PFNEGLTERMINATEPROC, eglTerminate)

#define VORN_GLES_FUNCTIONS(X)                                     \
    X(PFNGLCREATESHADERPROC, glCreateShader)                       \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                       \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                     \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                         \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)               \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                       \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)             \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)           \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                             \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                             \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)               \
    X(PFNGLUNIFORMMATRIX3X4FVPROC, glUniformMatrix3x4fv)           \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                 \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)       \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)   \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                         \
    X(PFNGLREADBUFFERPROC, glReadBuffer)                           \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                         \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                         \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                     \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                           \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                     \
    X(PFNGLVIEWPORTPROC, glViewport)                               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)                   \
    X(PFNGLCLEARCOLORPROC, glClearColor)                           \
    X(PFNGLCLEARPROC, glClear)                                     \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                           \
    X(PFNGLREADPIXELSPROC, glReadPixels)

// An OpenGL ES 3 context without a window (EGL and the GLES library found at run time, so
// that nothing of GL is linked), drawing one pixel into two RGBA8 colour attachments.
struct EsContext {
// The members carry the functions' own names, so code inside the struct reads like ordinary GL;
// code outside writes es.glUniform1f. They stay null until open has run.
#define VORN_DECLARE(type, name) type name = nullptr;
    VORN_EGL_FUNCTIONS(VORN_DECLARE)
    VORN_GLES_FUNCTIONS(VORN_DECLARE)
#undef VORN_DECLARE
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string missing;  // why there is no context

    // Works from libraries to functions, display, configuration, context and framebuffer, each
    // step needing the ones before. On failure it returns false with the reason in missing, and
    // the fixture then skips the test. On success the context is current and the framebuffer
    // bound, which build, draw and pixel rely on.
    bool open() {
        // The libraries stay loaded, as the pointers fetched from them are used for as long as the
        // object lives.
        void* egl = dlopen("libEGL.so.1", RTLD_NOW);
        void* gles = dlopen("libGLESv2.so.2", RTLD_NOW);
        if (!egl || !gles) return fail("no libEGL.so.1 or libGLESv2.so.2");
#define VORN_FETCH_EGL(type, name) fetch(egl, name, #name);
#define VORN_FETCH_GLES(type, name) fetch(gles, name, #name);
        // Every name is tried before the check that follows, so the message lists all the
        // functions not found and not just the first.
        VORN_EGL_FUNCTIONS(VORN_FETCH_EGL)
        VORN_GLES_FUNCTIONS(VORN_FETCH_GLES)
#undef VORN_FETCH_EGL
#undef VORN_FETCH_GLES
        if (!missing.empty()) return fail("missing " + missing);
        // Mesa's surfaceless platform needs no display server; otherwise the default display.
        auto platformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
        // The extension's function may be absent, in which case display keeps EGL_NO_DISPLAY and
        // the default display is tried next.
        if (platformDisplay) display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major, minor;
        // Two ways to fail lead to the second attempt: no display from the platform call, or a
        // display that does not initialise.
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) return fail("no EGL display");
        }
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                           EGL_NONE};
        EGLConfig config;
        EGLint configs = 0;
        // eglChooseConfig succeeds even when nothing matches, so the count has to be tested too.
        if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
            return fail("no OpenGL ES 3 configuration");
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        // The surface only serves to make the context current; its size of 1 by 1 does not matter,
        // as the pixels go to the textures attached below.
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context))
            return fail("no OpenGL ES 3 context");

        GLuint framebuffer, colour[2];
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenTextures(2, colour);
        for (int i = 0; i < 2; i++) {
            glBindTexture(GL_TEXTURE_2D, colour[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, colour[i], 0);
        }
        const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        // A new framebuffer object writes to its first attachment alone, so without this call the
        // second output of a shader would be lost.
        glDrawBuffers(2, buffers);
        glViewport(0, 0, 1, 1);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return fail("incomplete framebuffer");
        return true;
    }
    template <typename Function>
    void fetch(void* library, Function& function, const char* name) {
        function = reinterpret_cast<Function>(dlsym(library, name));
        if (!function) missing += std::string(name) + " ";
    }
    bool fail(const std::string& why) {
        // why may have been built from missing itself, as in open; that text is a finished copy by
        // now, so overwriting missing does not disturb it.
        missing = why;
        return false;
    }
    ~EsContext() {
        // open may have failed before the functions were found, so both the display and the
        // pointer are tested.
        if (display != EGL_NO_DISPLAY && eglTerminate) eglTerminate(display);
    }

    // The linked program, or 0 with the driver's log in *log.
    GLuint build(const TranslatedShaders& t, std::string* log) {
        // Both stages are compiled in turn, and the address of the text tells which of the two it
        // is. A compile error puts the driver's message and the translated source in log, a link
        // error the message alone; log must not be null then.
        GLuint program = glCreateProgram();
        char text[4096];
        for (const std::string* source : {&t.vertex, &t.fragment}) {
            GLuint shader = glCreateShader(source == &t.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
            const char* sources[1] = {source->c_str()};
            glShaderSource(shader, 1, sources, nullptr);
            glCompileShader(shader);
            GLint status = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
            if (!status) {
                glGetShaderInfoLog(shader, sizeof text, nullptr, text);
                *log = text + std::string("\n") + *source;
                return 0;
            }
            glAttachShader(program, shader);
        }
        glLinkProgram(program);
        GLint status = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        if (!status) {
            glGetProgramInfoLog(program, sizeof text, nullptr, text);
            *log = text;
            return 0;
        }
        return program;
    }

    // Clears both buffers to 0 and draws the pixel with the vertex colour (2, -1, 0.5, 1) and
    // texture coordinates (0.25, 0.75, 0, 1) of unit 1 given as constant attributes.
    void draw(GLuint program) {
        // One triangle with corners (-1, -1), (3, -1) and (-1, 3), larger than the clip square so
        // that it covers it whole, and with it the single pixel.
        static const float triangle[] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
        static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUseProgram(program);
        // ftransform turns into this matrix times vorn_Vertex, so with the identity the corners
        // arrive as given. A program without the uniform has location -1, which GL ignores.
        glUniformMatrix4fv(glGetUniformLocation(program, "vorn_ModelViewProjectionMatrix"), 1, GL_FALSE, identity);
        // With no buffer bound the pointer refers to client memory, which is read at glDrawArrays;
        // the array is static and outlives the call.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, triangle);
        glEnableVertexAttribArray(0);
        // Locations 2 and 4 are the colour and texture unit 1 (3 + 1). Their arrays are not
        // enabled, so each vertex gets the same constant and nothing is left to interpolation.
        glVertexAttrib4f(2, 2.0f, -1.0f, 0.5f, 1.0f);
        glVertexAttrib4f(4, 0.25f, 0.75f, 0.0f, 1.0f);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    std::vector<int> pixel(int buffer) {
        unsigned char rgba[4];
        glReadBuffer(GL_COLOR_ATTACHMENT0 + buffer);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
};

const char* const kDrawVertex =
    "#version 120\nvoid main()\n{\n    gl_TexCoord[1] = gl_MultiTexCoord1;\n    gl_FrontColor = gl_Color;\n"
    "    gl_Position = ftransform();\n}\n";

// googletest makes a new fixture for each test, so each has a context of its own, and its state
// begins afresh. A skip in SetUp keeps the test's body from running.
class Es3Drawing : public testing::Test {
protected:
    void SetUp() override {
        if (!es.open()) GTEST_SKIP() << "no OpenGL ES 3 context: " << es.missing;
    }
    GLuint build(const std::string& fragment) {
        std::string log;
        GLuint program = es.build(es3TranslateShaders(kDrawVertex, fragment), &log);
        // Records the failure with the log but still returns 0, so a caller has to test for it
        // before drawing.
        EXPECT_NE(program, 0u) << log;
        return program;
    }
    EsContext es;
};

TEST_F(Es3Drawing, VertexColoursAreClampedAndGlFragColorReachesBothBuffers) {
    GLuint program = build("#version 120\nvoid main() { gl_FragColor = vec4(gl_Color.rgb, gl_TexCoord[1].y); }\n");
    if (!program) return;
    es.draw(program);
    for (int buffer = 0; buffer < 2; buffer++) {
        std::vector<int> p = es.pixel(buffer);
        EXPECT_EQ(p[0], 255) << buffer;
        EXPECT_EQ(p[1], 0) << buffer;
        // 0.5 * 255 = 127.5 and 0.75 * 255 = 191.25; the tolerance of 1 leaves the rounding to the
        // driver. Alpha comes from the y of texture unit 1.
        EXPECT_NEAR(p[2], 128, 1) << buffer;
        EXPECT_NEAR(p[3], 191, 1) << buffer;
    }

    program = build(
        "#version 120\nvoid main() { gl_FragData[0] = vec4(1.0, 0.0, 0.0, 1.0); "
        "gl_FragData[1] = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    if (!program) return;
    es.draw(program);
    EXPECT_EQ(es.pixel(0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(es.pixel(1), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(Es3Drawing, AlphaTestPassesAsTheLegacyComparisons) {
    GLuint program =
        build("#version 120\nuniform float alpha;\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, alpha); }\n");
    if (!program) return;
    // vorn_AlphaTest: which of alpha below, equal to and above the reference pass.
    const struct {
        const char* name;
        bool below, equal, above;
    } tests[8] = {
        {"ALWAYS", true, true, true},    {"GEQUAL", false, true, true},  {"NOTEQUAL", true, false, true},
        {"GREATER", false, false, true}, {"LEQUAL", true, true, false},  {"EQUAL", false, true, false},
        {"LESS", true, false, false},    {"NEVER", false, false, false},
    };
    // The position in the table is the number given to vorn_AlphaTest, so the order of the rows is
    // part of the check. Code 0 passes everything, and GL starts uniforms at 0, so a program whose
    // vorn_AlphaTest is never set draws without an alpha test.
    for (int code = 0; code < 8; code++) {
        const bool passes[3] = {tests[code].below, tests[code].equal, tests[code].above};
        // These three are exact in binary, so the comparison with 0.5 for EQUAL and NOTEQUAL does
        // not hang on rounding.
        const float alphas[3] = {0.25f, 0.5f, 0.75f};
        for (int i = 0; i < 3; i++) {
            // glUniform calls write to the program in use, so it has to be chosen before them, not
            // just inside draw.
            es.glUseProgram(program);
            es.glUniform1i(es.glGetUniformLocation(program, "vorn_AlphaTest"), code);
            es.glUniform1f(es.glGetUniformLocation(program, "vorn_AlphaRef"), 0.5f);
            es.glUniform1f(es.glGetUniformLocation(program, "alpha"), alphas[i]);
            es.draw(program);
            // draw clears to 0 and the shader writes red 1, so 255 means that the fragment passed
            // and 0 that it was dropped. With GEQUAL the three alphas give 0, 255, 255.
            EXPECT_EQ(es.pixel(0)[0] == 255, passes[i]) << tests[code].name << " with alpha " << alphas[i];
        }
    }
}

// The texel read directly, through macros and through a function's parameter named texture.
TEST_F(Es3Drawing, SwizzleMatrixMapsTheTexel) {
    const char* const reads[] = {
        "void main() { gl_FragColor = texture2D(tex, vec2(0.5)); }\n",
        "#define TEXEL texture2D(tex, vec2(0.5))\n#define OUT gl_FragColor\nvoid main() { OUT = TEXEL; }\n",
        "#define READ(s, p) texture2D(s, p)\nvoid main() { gl_FragColor = READ(tex, vec2(0.5)); }\n",
        "vec4 lookup(sampler2D texture, vec2 uv) { return texture2D(texture, uv); }\n"
        "void main() { gl_FragColor = lookup(tex, vec2(0.5)); }\n",
    };
    std::vector<GLuint> programs;
    for (const char* read : reads) {
        programs.push_back(build(std::string("#version 120\nuniform sampler2D tex;\n") + read));
        if (!programs.back()) return;
    }
    GLuint texture;
    // Multiples of 51 are the fifths 0.2 to 0.8 of 255, and the matrices hold only 0 and 1, so the
    // results are compared exactly.
    const unsigned char texel[4] = {51, 102, 153, 204};
    es.glGenTextures(1, &texture);
    // The sampler uniform tex is never set and so stays at 0, which is this unit.
    es.glActiveTexture(GL_TEXTURE0);
    // open left its second colour texture bound here; with this one in its place no draw samples a
    // texture it is writing to.
    es.glBindTexture(GL_TEXTURE_2D, texture);
    es.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    // The default minifying filter wants mipmaps. With only level 0 uploaded the texture would
    // count as incomplete and read as black.
    es.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Columns: the texel's own channels, its red in each channel, a constant.
    const struct {
        const char* what;
        // Three columns of four. In the second case the column for red, {1, 1, 1, 0}, turns 51
        // into (51, 51, 51, 0), and the constant column {0, 0, 0, 1} adds 255 to alpha, giving
        // (51, 51, 51, 255).
        float matrix[12];
        std::vector<int> expected;
    } cases[] = {
        {"identity", {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {51, 102, 153, 204}},
        {"red as luminance, opaque", {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1}, {51, 51, 51, 255}},
        {"red as alpha under white", {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0}, {255, 255, 255, 51}},
    };
    for (size_t i = 0; i < programs.size(); i++)
        for (const auto& c : cases) {
            es.glUseProgram(programs[i]);
            es.glUniformMatrix3x4fv(es.glGetUniformLocation(programs[i], "vorn_Swizzle_tex"), 1, GL_FALSE, c.matrix);
            es.draw(programs[i]);
            EXPECT_EQ(es.pixel(0), c.expected) << c.what << " read by\n" << reads[i];
        }
}

// A second front end: the ES driver compiles and links every program of the show.
TEST_F(Es3Drawing, EveryProgramOfTheShowLinks) {
    // Uses the same list as the check with the front end, grading variants included, but here the
    // driver's linker also matches the two stages' interfaces.
    for (const Program& p : showPrograms()) {
        std::string log;
        EXPECT_NE(es.build(es3TranslateShaders(p.vertex, p.fragment), &log), 0u) << p.name << ":\n" << log;
    }
}

#endif  // VORN_TEST_HAVE_ES_HEADERS

}  // namespace
