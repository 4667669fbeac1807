// Every shader source in data/ passes the reference GLSL front end (glslangValidator, from
// Debian's glslang-tools) as the version its #version line declares, in the stage its name
// gives (.vs vertex, .fs fragment), and so do the other texts they become: the variants the
// engine builds with a prefix, and the brick wall's path for drivers without an extension.
// A driver accepts much that another rejects; the reference front end holds to the language.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Verdict {
    bool passed;
    std::string output;
};

// prefix + "\n" after the source's #version line, or before a source without one: where the
// engine puts a program's prefix.
std::string withPrefix(const std::string& prefix, const std::string& text) {
    size_t end = text.find('\n');
    if (text.compare(0, 8, "#version") != 0 || end == std::string::npos) return prefix + "\n" + text;
    return text.substr(0, end + 1) + prefix + "\n" + text.substr(end + 1);
}

// Runs the validator on the text as a shader of the stage ("vert" or "frag"). -d makes a
// source without #version desktop GLSL 1.10, as GL takes it.
Verdict validate(const std::string& text, const std::string& stage) {
    static int serial = 0;
    // Named by process too: the tests of this program run as processes of their own, at once.
    std::string path = testing::TempDir() + "vorn-shader-source-" + std::to_string(getpid()) + "-" +
                       std::to_string(++serial) + "." + stage;
    std::ofstream(path, std::ios::binary) << text;
    std::string command = "glslangValidator -d -S " + stage + " '" + path + "' 2>&1";
    Verdict verdict{false, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {false, "cannot run: " + command};
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) verdict.output.append(buffer, n);
    int status = pclose(pipe);
    verdict.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        verdict.output += "\nglslangValidator not found: apt-get install glslang-tools (scripts/test does)";
    fs::remove(path);
    return verdict;
}

// The shader at path (relative to the repository), with the prefix the engine would add.
// glslang 12 asks for GL_ARB_shader_texture_lod before a vertex shader of GLSL 1.10 or 1.20
// may call texture2DLod, which both versions give vertex shaders without any extension: the
// extension line is added to vertex shaders here, rather than to the shaders, so that what
// is checked is still the language of their own version. withoutExtensions drops the
// source's own #extension lines, as a driver that lacks those extensions leaves their
// functions out.
Verdict validateFile(const std::string& path, const std::string& prefix = "", bool withoutExtensions = false) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, "cannot read " + path};
    std::string source, line;
    while (std::getline(in, line))
        if (!withoutExtensions || line.compare(0, 10, "#extension") != 0) source += line + "\n";
    bool vertex = fs::path(path).extension() == ".vs";
    if (vertex) source = withPrefix("#extension GL_ARB_shader_texture_lod : enable", source);
    if (!prefix.empty()) source = withPrefix(prefix, source);
    return validate(source, vertex ? "vert" : "frag");
}

TEST(ShaderSources, EveryShaderPassesTheReferenceFrontEnd) {
    ASSERT_TRUE(fs::exists("data/post.fs")) << "the tests run from the repository's root";
    std::vector<std::string> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator("data")) {
        std::string extension = entry.path().extension().string();
        if (extension == ".vs" || extension == ".fs") paths.push_back(entry.path().generic_string());
    }
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        Verdict verdict = validateFile(path);
        EXPECT_TRUE(verdict.passed) << path << ":\n" << verdict.output;
    }
}

// The other texts the shaders become: the grading that loadShaders also builds without
// chroma, hue or both (a prefix after the #version line); and the brick wall as a driver
// without GL_ARB_shader_texture_lod compiles it, on its other path and with none of the
// extension's functions, which no driver that has the extension ever compiles.
TEST(ShaderSources, VariantsPassTheReferenceFrontEnd) {
    const struct {
        const char* path;
        const char* prefix;
        bool withoutExtensions;
    } variants[] = {
        {"data/post.fs", "#define NO_CHROMA\n#define NO_HUE", false},
        {"data/post.fs", "#define NO_HUE", false},
        {"data/post.fs", "#define NO_CHROMA", false},
        {"data/steep.fs", "#define IMPLICIT_LOD", true},
    };
    for (const auto& variant : variants) {
        Verdict verdict = validateFile(variant.path, variant.prefix, variant.withoutExtensions);
        EXPECT_TRUE(verdict.passed) << variant.path << " with " << variant.prefix << ":\n" << verdict.output;
    }
}

// The verdicts mean something: the validator is run, honours the declared version and the
// stage, and its failures come back as failures.
TEST(ShaderSources, ValidatorRejectsWhatTheVersionOrStageLacks) {
    const std::string body = "void main() { gl_FragColor = vec4(gl_PointCoord, 0.0, 1.0); }\n";
    const struct {
        std::string text;
        const char* stage;
        bool passes;
    } cases[] = {
        {"#version 120\n" + body, "frag", true},
        {"#version 110\n" + body, "frag", false},  // gl_PointCoord came with 1.20
        {"#version 120\n" + body, "vert", false},  // fragment outputs in a vertex shader
    };
    for (const auto& c : cases) {
        Verdict verdict = validate(c.text, c.stage);
        EXPECT_EQ(verdict.passed, c.passes) << c.stage << ":\n" << c.text << verdict.output;
    }
}

}  // namespace
