// GLSL programs: entry points, compiling and linking from files under data/ with
// fatal reports, the show's table of twenty-one programs, and binding textures to samplers.
// A program is a plain GL handle; its uniforms' locations are read once when it links and
// uniforms are then set by name without asking the driver.
#pragma once
#include <cstdint>
#include <string>

#include "engine/gl.h"

enum {
    VORN_SHADER_SOURCE_MAX = 10000,  // one combined source, terminating zero included
    VORN_SHADER_LOG_MAX = 1024,      // info logs are cut here
};

// The show's programs in loading order, one line each: handle, program name, vertex shader,
// fragment shader. The handles, the table and its count are all made from this list.
#define VORN_SHADER_PROGRAMS(X)                                                  \
    X(shaderBlur, "blur", "data/blur.vs", "data/blur.fs")                        \
    X(shaderDown, "down", "data/down.vs", "data/down.fs")                        \
    X(shaderVtf, "vtf", "data/vtf.vs", "data/vtf.fs")                            \
    X(shaderVtfenvi, "vtfenvi", "data/vtfenvi.vs", "data/vtfenvi.fs")            \
    X(shaderVtfssao, "vtfssao", "data/vtfssao.vs", "data/vtfssao.fs")            \
    X(shaderVtftex, "vtftex", "data/vtftex.vs", "data/vtftex.fs")                \
    X(shaderDeform, "deform", "data/deform.vs", "data/deform.fs")                \
    X(shaderDeform2, "deform2", "data/deform2.vs", "data/deform2.fs")            \
    X(shaderAlphatrick, "alphatrick", "data/alphatrick.vs", "data/alphatrick.fs") \
    X(shaderRaycube, "raycube", "data/raycube.vs", "data/raycube.fs")            \
    X(shaderWorm, "worm", "data/raycube.vs", "data/worm.fs")                     \
    X(shaderSsao, "ssao", "data/blur.vs", "data/ssao.fs")                        \
    X(shaderSsaocombine, "ssaocombine", "data/blur.vs", "data/ssaocombine.fs")   \
    X(shaderKezmorph, "kezmorph", "data/raycube.vs", "data/kezmorph.fs")         \
    X(shaderGreets, "greets", "data/raycube.vs", "data/greetskez.fs")            \
    X(shaderReflector, "reflector", "data/blur.vs", "data/reflector.fs")         \
    X(shaderSteep, "steep", "data/steep.vs", "data/steep.fs")                    \
    X(shaderTunnel, "tunnel", "data/blur.vs", "data/tunnel.fs")                  \
    X(shaderDepth, "depth", "data/depth.vs", "data/depth.fs")                    \
    X(shaderPost, "post", "data/basic.vs", "data/post.fs")                       \
    X(shaderCompose, "compose", "data/basic.vs", "data/compose.fs")

#define VORN_DECLARE_SHADER(handle, name, vertexPath, fragmentPath) extern GLhandleARB handle;
VORN_SHADER_PROGRAMS(VORN_DECLARE_SHADER)
#undef VORN_DECLARE_SHADER

// The grading program built without the code of the controls that are 0, by which of chroma
// (1) and hue (2) are in use; entry 3, with both, is shaderPost itself.
extern GLhandleARB shaderPostVariants[4];

struct ShaderTableEntry {
    const char* name;
    const char* vertexPath;
    const char* fragmentPath;
    GLhandleARB* program;
};
#define VORN_COUNT_SHADER(handle, name, vertexPath, fragmentPath) +1
enum { VORN_SHADER_COUNT = 0 VORN_SHADER_PROGRAMS(VORN_COUNT_SHADER) };
#undef VORN_COUNT_SHADER
extern const ShaderTableEntry shaderTable[VORN_SHADER_COUNT];  // in loading order

// Engine start-up: fetches the shader-object entry points (fatal when GLSL is missing).
void vornInitShaders();
// Compiles one shader object; a compile error is the fatal report "Error compiling shader name [VS|FS]: log".
GLhandleARB vornCompileShader(GLenum type, const char* name, const char* source);
// prefix + "\n" + text, or, for a text opening with its #version line, that line, the prefix and
// the rest (so a prefix can #define), the same length either way: a program's source as compiled.
std::string vornShaderWithPrefix(const char* prefix, const char* text);
// Links the two texts, each with the prefix; returns 0 (after the fatal report) when linking fails.
GLhandleARB vornLinkShader(const char* name, const char* vertexText, const char* fragmentText, const char* prefix);
// Reads both files and links them, reading afresh until the program links. Returns 0 only when a
// file cannot be read and the override let its report return.
GLhandleARB vornLoadShader(const char* name, const char* vertexPath, const char* fragmentPath, const char* prefix);
// The show's asset loading: builds every program of VORN_SHADER_PROGRAMS, then the grading variants.
void loadShaders();
// While the show runs (the maker's live mode): every program of the list that reads the file
// at path, and the grading variants with "post", is built again without fatal reports. When
// all of them build they replace the old programs (deleted; uniform locations read afresh),
// *names lists them ("worm") and 1 is returned. When one fails every old program stays,
// *error holds the file (or "program name" for a link error) and the compiler's first error
// line, and 0 is returned. -1 when no program reads path.
int vornReloadShaders(const char* path, std::string* names, std::string* error);

// Binds a texture to a sampler of the program in use; unit is the index 0-7, the unit stays active.
void vornShaderTexture(GLhandleARB program, const char* sampler, GLuint texture, int unit, GLenum target,
                       uint32_t flags);

// The location of an active uniform of a program linked by vornLinkShader, from the table read
// when it linked; -1 (which GL ignores) for a name the program does not use.
GLint vornUniformLocation(GLhandleARB program, const char* name);
// Uniform helpers: find the location by name and set it at once.
void vornUniform1f(GLhandleARB program, const char* name, float value);
void vornUniform3f(GLhandleARB program, const char* name, float x, float y, float z);
