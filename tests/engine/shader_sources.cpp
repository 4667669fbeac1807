// Every shader source in data/ passes the reference GLSL front end (glslangValidator, from
// Debian's glslang-tools) as the version its #version line declares, in the stage its name
// gives (.vs vertex, .fs fragment), and so do the other texts they become: the variants the
// engine builds with a prefix, and the brick wall's path for drivers without an extension.
// A driver accepts much that another rejects; the reference front end holds to the language.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/shader.h"
#include "tests/support/commands.h"

namespace fs = std::filesystem;

namespace {

// The shader at path (relative to the repository), with the prefix the engine would add.
// glslang 12 asks for GL_ARB_shader_texture_lod before a vertex shader of GLSL 1.10 or 1.20
// may call texture2DLod, which both versions give vertex shaders without any extension: the
// extension line is added to vertex shaders here, rather than to the shaders, so that what
// is checked is still the language of their own version. withoutExtensions drops the
// source's own #extension lines, as a driver that lacks those extensions leaves their
// functions out.
GlslVerdict validateFile(const std::string& path, const std::string& prefix = "", bool withoutExtensions = false) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, "cannot read " + path};
    std::string source, line;
    while (std::getline(in, line))
        if (!withoutExtensions || line.compare(0, 10, "#extension") != 0) source += line + "\n";
    bool vertex = fs::path(path).extension() == ".vs";
    if (vertex) source = vornShaderWithPrefix("#extension GL_ARB_shader_texture_lod : enable", source.c_str());
    if (!prefix.empty()) source = vornShaderWithPrefix(prefix.c_str(), source.c_str());
    // -d: a source without #version is desktop GLSL 1.10, as GL takes it.
    return testValidateGlsl({{source, vertex ? "vert" : "frag"}}, "-d");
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
        GlslVerdict verdict = validateFile(path);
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
        GlslVerdict verdict = validateFile(variant.path, variant.prefix, variant.withoutExtensions);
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
        GlslVerdict verdict = testValidateGlsl({{c.text, c.stage}}, "-d");
        EXPECT_EQ(verdict.passed, c.passes) << c.stage << ":\n" << c.text << verdict.output;
    }
}

}  // namespace
