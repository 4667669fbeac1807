/*
 * Builds the GLSL programs from their files, keeps their handles, and records each program's
 * uniform locations for the setters. At start loadShaders walks shaderTable: the texts are read,
 * given a prefix, adapted to the GL profile, compiled and linked, and failures are reported
 * through vornFatalf. vornReloadShaders takes the quiet path instead, returning errors as text and
 * replacing handles only once every affected program has built. vornInitShaders has to run before
 * any of this, since it fetches the GL functions used here.
 */
#include "engine/shader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/memory.h"
#include "base/report.h"
#include "engine/profile.h"
#include "engine/state.h"
#include "platform/platform.h"

// The program list is expanded twice, here into the handle variables and below into table rows
// pointing at them, so a program added to the list gets both.
#define VORN_DEFINE_SHADER(handle, name, vertexPath, fragmentPath) GLhandleARB handle;
VORN_SHADER_PROGRAMS(VORN_DEFINE_SHADER)
#undef VORN_DEFINE_SHADER

#define VORN_SHADER_ENTRY(handle, name, vertexPath, fragmentPath) {name, vertexPath, fragmentPath, &handle},
const ShaderTableEntry shaderTable[VORN_SHADER_COUNT] = {VORN_SHADER_PROGRAMS(VORN_SHADER_ENTRY)};
#undef VORN_SHADER_ENTRY

// Shared by all reporting builds: a log lasts only until the next failure of its kind, and builds
// must not run on several threads at once.
static char compileLog[VORN_SHADER_LOG_MAX];
static char linkLog[VORN_SHADER_LOG_MAX];

void vornInitShaders() {
    VORN_FETCH(glCreateShaderObjectARB);
    VORN_FETCH(glShaderSourceARB);
    VORN_FETCH(glCompileShaderARB);
    VORN_FETCH(glCreateProgramObjectARB);
    VORN_FETCH(glAttachObjectARB);
    VORN_FETCH(glDeleteObjectARB);
    VORN_FETCH(glLinkProgramARB);
    VORN_FETCH(glUseProgramObjectARB);
    VORN_FETCH(glGetObjectParameterivARB);
    VORN_FETCH(glGetInfoLogARB);
    VORN_FETCH(glGetUniformLocationARB);
    VORN_FETCH(glGetActiveUniformARB);
    VORN_FETCH(glUniform1fARB);
    VORN_FETCH(glUniform3fARB);
    VORN_FETCH(glUniform1iARB);
    // glLinkProgramARB stands for the whole group: if it is missing, the driver is taken to have
    // no GLSL.
    if (!glLinkProgramARB) vornFatal("Your hardware doesn't support GLSL, gtfo");
}

// The object's info log into log (VORN_SHADER_LOG_MAX characters).
static void readLog(GLhandleARB object, char* log) {
    // Emptied first so that a driver that writes nothing leaves an empty text, and closed at the
    // last character so that the log is terminated however long it is.
    log[0] = 0;
    glGetInfoLogARB(object, VORN_SHADER_LOG_MAX, nullptr, log);
    log[VORN_SHADER_LOG_MAX - 1] = 0;
}

// Compiles one shader object; 0 with the compiler's log in log when it does not compile.
static int compileObject(GLenum type, const char* source, GLhandleARB* shader, char* log) {
    *shader = glCreateShaderObjectARB(type);
    const GLcharARB* sources[1] = {source};
    // Null lengths tell GL that the source is zero-terminated.
    glShaderSourceARB(*shader, 1, sources, nullptr);
    glCompileShaderARB(*shader);
    // Starting at 0 makes a status query that writes nothing count as a failed compile.
    GLint status = 0;
    glGetObjectParameterivARB(*shader, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    if (!status) readLog(*shader, log);
    return status != 0;
}

// Should vornFatalf return, the uncompiled object is still handed back; linking with it then
// fails, which leads vornLoadShader to try again.
GLhandleARB vornCompileShader(GLenum type, const char* name, const char* source) {
    GLhandleARB shader;
    if (!compileObject(type, source, &shader, compileLog))
        vornFatalf("Error compiling shader %s [%s]: %s", name, type == GL_VERTEX_SHADER_ARB ? "VS" : "FS",
                   compileLog);
    return shader;
}

// The locations of every linked program's active uniforms, read once after linking, so that
// setting a uniform by name asks the driver nothing.
struct UniformLocation {
    std::string name;
    GLint location;
};
// Keyed by program handle. GL may give a deleted program's handle to a new one, so entries are
// erased on deletion and cleared before being filled.
static std::unordered_map<GLhandleARB, std::vector<UniformLocation>> uniformLocations;

static void readUniformLocations(GLhandleARB program) {
    std::vector<UniformLocation>& table = uniformLocations[program];
    table.clear();
    GLint count = 0, longest = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
    glGetObjectParameterivARB(program, GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB, &longest);
    // The extra character keeps the buffer non-empty for a program without active uniforms, where
    // longest is 0.
    std::vector<GLcharARB> name((size_t)longest + 1);
    for (GLint i = 0; i < count; i++) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniformARB(program, (GLuint)i, (GLsizei)name.size(), &length, &size, &type, name.data());
        std::string text(name.data(), (size_t)length);
        // An array is named by its first element ("a[0]"); it is set by its bare name.
        if (text.size() > 3 && text.compare(text.size() - 3, 3, "[0]") == 0) text.resize(text.size() - 3);
        // The driver is asked with the name it reported, while the table keeps the short one:
        // "a[0]" is looked up in GL but stored as "a".
        table.push_back({text, glGetUniformLocationARB(program, name.data())});
    }
}

// Gives -1 for an unknown program as well as an unknown name. GL silently ignores a uniform set at
// -1, so callers need not know whether the compiler dropped an unused uniform.
GLint vornUniformLocation(GLhandleARB program, const char* name) {
    auto found = uniformLocations.find(program);
    if (found == uniformLocations.end()) return -1;
    for (const UniformLocation& uniform : found->second)
        if (uniform.name == name) return uniform.location;
    return -1;
}

std::string vornShaderWithPrefix(const char* prefix, const char* text) {
    const char* rest = strchr(text, '\n');
    // GLSL wants #version before everything but blanks and comments, so a prefix goes on the line
    // after it: "#version 120", then "#define NO_HUE", then the rest. Without a #version line the
    // prefix comes first; an empty prefix still puts one newline in front, moving the compiler's
    // line numbers by one.
    if (!prefix[0] || strncmp(text, "#version", 8) != 0 || !rest) return std::string(prefix) + "\n" + text;
    return std::string(text, (size_t)(rest + 1 - text)) + prefix + "\n" + (rest + 1);
}

GLhandleARB vornLinkShader(const char* name, const char* vertexText, const char* fragmentText, const char* prefix) {
    GLhandleARB program = glCreateProgramObjectARB();
    std::string vertexSource = vornShaderWithPrefix(prefix, vertexText);
    std::string fragmentSource = vornShaderWithPrefix(prefix, fragmentText);
    // Done after the prefixes are in, so that a translation sees their defines, and on both texts
    // together.
    vornProfileShaderTexts(&vertexSource, &fragmentSource);
    glAttachObjectARB(program, vornCompileShader(GL_VERTEX_SHADER_ARB, name, vertexSource.c_str()));
    glAttachObjectARB(program, vornCompileShader(GL_FRAGMENT_SHADER_ARB, name, fragmentSource.c_str()));
    glLinkProgramARB(program);
    GLint status = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &status);
    // Locations are fixed by linking, so the table can be read only now, and must be before the
    // caller sets a uniform.
    if (status) {
        readUniformLocations(program);
        return program;
    }
    readLog(program, linkLog);
    vornFatalf("Error linking shader %s\n%s", name, linkLog);
    return 0;
}

// The whole file as a zero-terminated text; null when it cannot be read (after the report).
static char* readText(const char* path, size_t prefixLength) {
    int size = vornFileSize(path);
    if (size < 0) return nullptr;
    char* data = (char*)vornReadFile(path);
    if (!data) return nullptr;
    // One byte more than the file for the terminating zero. The caller frees this copy; the file's
    // own buffer is freed below in every case.
    char* text = (char*)vornMalloc((size_t)size + 1);
    if (text) {
        memcpy(text, data, (size_t)size);
        text[size] = 0;
        // Prefix, newline, text and the terminating zero must fit the source limit.
        if (prefixLength + 1 + strlen(text) + 1 > VORN_SHADER_SOURCE_MAX)
            vornFatalf("Shader source too long (over %d characters): %s", VORN_SHADER_SOURCE_MAX - 1, path);
    }
    free(data);
    return text;
}

// Each round reads both files afresh, so a corrected file is picked up when a failed build is
// tried again. The loop ends with a program, or with 0 when a file cannot be read.
GLhandleARB vornLoadShader(const char* name, const char* vertexPath, const char* fragmentPath, const char* prefix) {
    for (;;) {
        char* vertexText = readText(vertexPath, strlen(prefix));
        char* fragmentText = vertexText ? readText(fragmentPath, strlen(prefix)) : nullptr;
        GLhandleARB program = 0;
        int readBoth = vertexText && fragmentText;
        if (readBoth) program = vornLinkShader(name, vertexText, fragmentText, prefix);
        free(vertexText);
        free(fragmentText);
        if (program || !readBoth) return program;
    }
}

// Slot 3 holds the same handle as shaderPost, not a program of its own, so whoever deletes one
// must not delete the other again.
GLhandleARB shaderPostVariants[4];

void loadShaders() {
    const ShaderTableEntry* post = nullptr;
    for (const ShaderTableEntry& entry : shaderTable) {
        *entry.program = vornLoadShader(entry.name, entry.vertexPath, entry.fragmentPath, "");
        // The variants below are built from this row, so the table must contain shaderPost.
        if (entry.program == &shaderPost) post = &entry;
    }
    // In slot order: 0 has neither control, 1 keeps chroma, 2 keeps hue. vornReloadShaders holds
    // the same list, and the two must agree with the index in postGradeProgram.
    static const char* const leftOut[3] = {"#define NO_CHROMA\n#define NO_HUE", "#define NO_HUE", "#define NO_CHROMA"};
    for (int i = 0; i < 3; i++)
        shaderPostVariants[i] = vornLoadShader(post->name, post->vertexPath, post->fragmentPath, leftOut[i]);
    shaderPostVariants[3] = shaderPost;
}

// The program must already be in use, since the sampler is set on the current one. Afterwards the
// given unit stays active and the matrix mode is GL_MODELVIEW, whatever they were before.
void vornShaderTexture(GLhandleARB program, const char* sampler, GLuint texture, int unit, GLenum target,
                       uint32_t flags) {
    glUniform1iARB(vornUniformLocation(program, sampler), unit);
    GLenum unitEnum = (unit >= 0 && unit <= 7) ? GL_TEXTURE0_ARB + unit : GL_TEXTURE0_ARB;
    glClientActiveTextureARB(unitEnum);
    glActiveTextureARB(unitEnum);
    glEnable(target);
    glBindTexture(target, texture);
    // Comes after the bind because texture parameters belong to the bound texture.
    vornTexFlags(flags);
    // Each unit has its own texture matrix, so this resets the one just made active.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

// The program given serves only to find the location; GL writes the value into the program in use,
// so the two must be the same.
void vornUniform1f(GLhandleARB program, const char* name, float value) {
    glUniform1fARB(vornUniformLocation(program, name), value);
}

void vornUniform3f(GLhandleARB program, const char* name, float x, float y, float z) {
    glUniform3fARB(vornUniformLocation(program, name), x, y, z);
}

// ---- Building again while the show runs ----

// The first line of a compiler's log that tells an error, else its first line.
static std::string firstErrorLine(const char* log) {
    std::string text(log), first;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // Remembers the first line that is not blank, for logs in which no line mentions an error.
        if (first.empty()) first = line;
        // The search runs on a lower-case copy, so "ERROR" and "Error" match too while the line is
        // returned as the driver wrote it.
        std::string lower = line;
        for (char& c : lower) c = (char)tolower((unsigned char)c);
        if (lower.find("error") != std::string::npos) return line;
        start = end + 1;
    }
    return first.empty() ? "no log" : first;
}

// One program of the list built from its files as they are now, without reports; 0 with
// *error naming the file (or the program, for a link error) and the first error line.
static GLhandleARB buildQuietly(const ShaderTableEntry& entry, const char* prefix, std::string* error) {
    std::string texts[2];
    const char* paths[2] = {entry.vertexPath, entry.fragmentPath};
    for (int i = 0; i < 2; i++) {
        if (!vornReadTextQuietly(paths[i], &texts[i])) {
            *error = std::string(paths[i]) + ": cannot be read";
            return 0;
        }
        // The same limit as in readText: prefix, newline, text and terminating zero.
        if (strlen(prefix) + 1 + texts[i].size() + 1 > VORN_SHADER_SOURCE_MAX) {
            *error = std::string(paths[i]) + ": over " + std::to_string(VORN_SHADER_SOURCE_MAX - 1) + " characters";
            return 0;
        }
    }
    char log[VORN_SHADER_LOG_MAX];
    // Zeros mark objects not yet created, so that when the vertex shader fails the clean-up
    // deletes just that one, and when the fragment shader fails, both.
    GLhandleARB shaders[2] = {0, 0};
    const GLenum types[2] = {GL_VERTEX_SHADER_ARB, GL_FRAGMENT_SHADER_ARB};
    // Without a prefix the file goes as it is, so the compiler's line numbers are the file's.
    std::string sources[2];
    for (int i = 0; i < 2; i++) sources[i] = prefix[0] ? vornShaderWithPrefix(prefix, texts[i].c_str()) : texts[i];
    vornProfileShaderTexts(&sources[0], &sources[1]);
    for (int i = 0; i < 2; i++) {
        if (!compileObject(types[i], sources[i].c_str(), &shaders[i], log)) {
            *error = std::string(paths[i]) + ": " + firstErrorLine(log);
            for (GLhandleARB shader : shaders)
                if (shader) glDeleteObjectARB(shader);
            return 0;
        }
    }
    GLhandleARB program = glCreateProgramObjectARB();
    for (GLhandleARB shader : shaders) {
        glAttachObjectARB(program, shader);
        glDeleteObjectARB(shader);  // freed with the program
    }
    glLinkProgramARB(program);
    GLint status = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &status);
    if (!status) {
        readLog(program, log);
        *error = std::string("program ") + entry.name + ": " + firstErrorLine(log);
        glDeleteObjectARB(program);
        return 0;
    }
    readUniformLocations(program);
    return program;
}

// The locations go with the program. GL puts off the deletion itself while the program is in use,
// so the current one may be passed.
static void deleteProgram(GLhandleARB program) {
    uniformLocations.erase(program);
    glDeleteObjectARB(program);
}

// Returns 1 after a swap, 0 when a build failed, with *error set and the running programs
// untouched, and -1 when no program reads the file. The path is compared as text, so it must be
// spelled as in shaderTable.
int vornReloadShaders(const char* path, std::string* names, std::string* error) {
    // Every program that reads the file, and for "post" its variants: built first, swapped
    // in only when all of them build.
    struct Rebuilt {
        GLhandleARB* slot;
        GLhandleARB program;
    };
    std::vector<Rebuilt> rebuilt;
    names->clear();
    static const char* const leftOut[3] = {"#define NO_CHROMA\n#define NO_HUE", "#define NO_HUE", "#define NO_CHROMA"};
    bool failed = false;
    for (const ShaderTableEntry& entry : shaderTable) {
        if (failed || (strcmp(entry.vertexPath, path) != 0 && strcmp(entry.fragmentPath, path) != 0)) continue;
        GLhandleARB program = buildQuietly(entry, "", error);
        failed = !program;
        if (program) rebuilt.push_back({entry.program, program});
        // Runs for the grading program alone and stops at the first variant that fails.
        for (int i = 0; i < 3 && !failed && entry.program == &shaderPost; i++) {
            GLhandleARB variant = buildQuietly(entry, leftOut[i], error);
            failed = !variant;
            if (variant) rebuilt.push_back({&shaderPostVariants[i], variant});
        }
        if (!failed) *names += (names->empty() ? "" : ", ") + std::string(entry.name);
    }
    if (failed) {
        // No slot has been written yet, so dropping the new programs is enough to undo everything.
        for (const Rebuilt& r : rebuilt) deleteProgram(r.program);
        return 0;
    }
    if (rebuilt.empty()) return -1;
    for (const Rebuilt& r : rebuilt) {
        // A variant may be the program itself (the grading with both controls in use).
        if (*r.slot && *r.slot != shaderPostVariants[3]) deleteProgram(*r.slot);
        *r.slot = r.program;
    }
    // The old grading program was spared in the loop because slot 3 still named it. With old
    // handle 7 and new handle 12, shaderPost is 12 and slot 3 still 7: 7 is deleted here, once,
    // and slot 3 becomes 12. If the grading was not rebuilt, both are equal and nothing happens.
    if (shaderPostVariants[3] != shaderPost) {
        deleteProgram(shaderPostVariants[3]);
        shaderPostVariants[3] = shaderPost;
    }
    return 1;
}
