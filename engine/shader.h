// GLSL programs: entry points, compiling and linking from files under data/ with
// fatal reports, the show's table of twenty-one programs, and binding textures to samplers.
// A program is a plain GL handle; its uniforms' locations are read once when it links and
// uniforms are then set by name without asking the driver.
#pragma once
#include <cstdint>

#include "engine/gl.h"

enum {
    VORN_SHADER_SOURCE_MAX = 10000,  // one combined source, terminating zero included
    VORN_SHADER_LOG_MAX = 1024,      // info logs are cut here
};

// The show's programs, one per table entry, built by loadShaders.
extern GLhandleARB shaderBlur, shaderDown, shaderVtf, shaderVtfenvi, shaderVtfssao, shaderVtftex, shaderDeform,
    shaderDeform2, shaderAlphatrick, shaderRaycube, shaderWorm, shaderSsao, shaderSsaocombine, shaderKezmorph,
    shaderGreets, shaderReflector, shaderSteep, shaderTunnel, shaderDepth, shaderPost, shaderCompose;

// The grading program built without the code of the controls that are 0, by which of chroma
// (1) and hue (2) are in use; entry 3, with both, is shaderPost itself.
extern GLhandleARB shaderPostVariants[4];

struct ShaderTableEntry {
    const char* name;
    const char* vertexPath;
    const char* fragmentPath;
    GLhandleARB* program;
};
enum { VORN_SHADER_COUNT = 21 };
extern const ShaderTableEntry shaderTable[VORN_SHADER_COUNT];  // in loading order

void vornInitShaders();
// Compiles one shader object; a compile error is the fatal report "Error compiling shader name [VS|FS]: log".
GLhandleARB vornCompileShader(GLenum type, const char* name, const char* source);
// Sources are prefix + "\n" + text, or, for a text opening with its #version line, that line, the
// prefix and the rest (so a prefix can #define); returns 0 (after the fatal report) when linking fails.
GLhandleARB vornLinkShader(const char* name, const char* vertexText, const char* fragmentText, const char* prefix);
// Reads both files and links them, reading afresh until the program links. Returns 0 only when a
// file cannot be read and the override let its report return.
GLhandleARB vornLoadShader(const char* name, const char* vertexPath, const char* fragmentPath, const char* prefix);
void loadShaders();
// Binds a texture to a sampler of the program in use; unit is the index 0-7, the unit stays active.
void vornShaderTexture(GLhandleARB program, const char* sampler, GLuint texture, int unit, GLenum target,
                       uint32_t flags);

// The location of an active uniform of a program linked by vornLinkShader, from the table read
// when it linked; -1 (which GL ignores) for a name the program does not use.
GLint vornUniformLocation(GLhandleARB program, const char* name);
// Uniform helpers: find the location by name and set it at once.
void vornUniform1f(GLhandleARB program, const char* name, float value);
void vornUniform3f(GLhandleARB program, const char* name, float x, float y, float z);
