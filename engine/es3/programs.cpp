// Programs on the es3 profile: the shader-object calls on ES's program objects, a record of
// each linked program's built-in uniforms (matrices, alpha test, sampler swizzles) uploaded
// only when they changed, and the built-in programs that draw what the fixed-function
// pipeline drew: texture units modulating the colour, coordinate generation, the alpha test.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/report.h"
#include "engine/es3/es3.h"
#include "engine/es3/matrices.h"
#include "engine/es3/translate.h"

namespace {

// The index of a name here is the attribute slot it must be linked to: readProgram compares the
// location the driver reports with the index, so reordering this list changes the meaning of the
// attribute mask.
const char* const attributeNames[ES3_ATTRIB_COUNT] = {
    "vorn_Vertex",         "vorn_Normal",         "vorn_Color",          "vorn_MultiTexCoord0",
    "vorn_MultiTexCoord1", "vorn_MultiTexCoord2", "vorn_MultiTexCoord3", "vorn_MultiTexCoord4",
    "vorn_MultiTexCoord5", "vorn_MultiTexCoord6", "vorn_MultiTexCoord7"};

// A name that is not an active uniform gives -1. The record keeps that value, and the upload
// functions test for a negative location to skip work for a uniform the program does not read.
GLint locationOf(GLuint program, const std::string& name) { return gles.GetUniformLocation(program, name.c_str()); }

// Turns a GLSL sampler type into the index of the binding in a texture unit's bound array. The -1
// for other types is how readProgram tells the samplers it records from plain uniforms.
int samplerTarget(GLenum type) {
    switch (type) {
    case GL_SAMPLER_2D: return ES3_TARGET_2D;
    case GL_SAMPLER_3D: return ES3_TARGET_3D;
    case GL_SAMPLER_CUBE: return ES3_TARGET_CUBE;
    default: return -1;
    }
}

// Reads what the record needs of a program that linked: every look-up by name happens here.
Es3Program readProgram(GLuint name, int builtin) {
    Es3Program p{};
    p.name = name;
    p.builtin = builtin;
    // Bit i is set when the name sits at slot i. An attribute the program does not use reports -1
    // and leaves its bit clear, and so does one linked to another slot. es3PrepareProgram returns
    // this mask to its caller.
    for (int i = 0; i < ES3_ATTRIB_COUNT; i++)
        if (gles.GetAttribLocation(name, attributeNames[i]) == i) p.attributes |= 1u << i;
    p.modelView = locationOf(name, "vorn_ModelViewMatrix");
    p.projection = locationOf(name, "vorn_ProjectionMatrix");
    p.modelViewProjection = locationOf(name, "vorn_ModelViewProjectionMatrix");
    p.normal = locationOf(name, "vorn_NormalMatrix");
    p.modelViewInverse = locationOf(name, "vorn_ModelViewMatrixInverse");
    p.projectionInverse = locationOf(name, "vorn_ProjectionMatrixInverse");
    p.modelViewProjectionInverse = locationOf(name, "vorn_ModelViewProjectionMatrixInverse");
    for (int u = 0; u < ES3_UNITS; u++) p.texture[u] = locationOf(name, "vorn_TextureMatrix" + std::to_string(u));
    p.alphaTest = locationOf(name, "vorn_AlphaTest");
    p.alphaRef = locationOf(name, "vorn_AlphaRef");
    GLint count = 0, longest = 0;
    gles.GetProgramiv(name, GL_ACTIVE_UNIFORMS, &count);
    gles.GetProgramiv(name, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // The extra element keeps the buffer non-empty for a program without active uniforms, where
    // the longest length is 0.
    std::vector<GLchar> text((size_t)longest + 1);
    for (GLint i = 0; i < count; i++) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gles.GetActiveUniform(name, (GLuint)i, (GLsizei)text.size(), &length, &size, &type, text.data());
        int target = samplerTarget(type);
        if (target < 0) continue;
        std::string sampler(text.data(), (size_t)length);
        // Built-in programs get no per-sampler swizzle: theirs is kept by texture unit in
        // unitSwizzle and sent by uploadFixedFunction.
        GLint swizzle = builtin ? -1 : locationOf(name, "vorn_Swizzle_" + sampler);
        // A sampler starts on unit 0, the value GL gives a sampler uniform at link. The final -1
        // means that no swizzle has been sent yet.
        p.samplers.push_back({locationOf(name, sampler), target, 0, swizzle, -1});
    }
    for (int u = 0; u < ES3_FIXED_UNITS; u++) {
        p.unitSwizzle[u] = locationOf(name, "vorn_UnitSwizzle" + std::to_string(u));
        p.objectPlaneS[u] = locationOf(name, "vorn_ObjectPlaneS" + std::to_string(u));
        p.objectPlaneT[u] = locationOf(name, "vorn_ObjectPlaneT" + std::to_string(u));
        p.lastUnitSwizzle[u] = -1;
    }
    // These match what a fresh link leaves in the uniforms, which GL sets to zero, so
    // uploadAlphaTest can skip the first upload while the test stays off.
    p.lastAlphaTest = 0;
    p.lastAlphaRef = 0.0f;
    return p;
}

// The mat3x4 (A, B, C) through which a texel t as the sampler gives it reads as t * A +
// t.rrrr * B + C. A shader reads a luminance texture as (l, l, l, 1) and an alpha texture as
// (0, 0, 0, a); the fixed-function pipeline modulates by an alpha texture as (1, 1, 1, a). The
// sampler gives a single-channel texel as (r, 0, 0, 1), or already swizzled for shaders when
// the driver swizzles it.
void swizzleColumns(int swizzle, bool modulate, float out[12]) {
    // The three groups of four are A, B and C. For a luminance texel (0.5, 0, 0, 1), A is zero, B
    // gives (0.5, 0.5, 0.5, 0) and C adds the alpha: (0.5, 0.5, 0.5, 1). With alphaModulate the
    // same texel becomes (1, 1, 1, 0.5). swizzledAlphaModulate starts from (0, 0, 0, 0.5) instead,
    // so it takes alpha through A and gets the same result.
    static const float none[12] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    static const float luminance[12] = {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1};
    static const float alpha[12] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    static const float alphaModulate[12] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0};
    static const float swizzledAlphaModulate[12] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0};
    const float* columns = none;
    // Without es3.shaderSwizzle the sampler already returns luminance and alpha texels as a shader
    // expects them, so they pass through unchanged. The exception is modulating by an alpha
    // texture, which needs its colour raised to 1 in either case.
    if (swizzle == ES3_SWIZZLE_LUMINANCE && es3.shaderSwizzle) columns = luminance;
    else if (swizzle == ES3_SWIZZLE_ALPHA && modulate)
        columns = es3.shaderSwizzle ? alphaModulate : swizzledAlphaModulate;
    else if (swizzle == ES3_SWIZZLE_ALPHA && es3.shaderSwizzle) columns = alpha;
    memcpy(out, columns, sizeof none);
}

// A texture without a record, such as an empty binding, counts as unswizzled, so callers need not
// check for one.
int textureSwizzle(GLuint texture) {
    const Es3Texture* record = es3Texture(texture);
    return record ? record->swizzle : ES3_SWIZZLE_NONE;
}

// Compiles one stage of a built-in program. A failure goes to vornFatalf with the program's key in
// hex and as much of the driver's log as fits in 1024 bytes.
GLuint compile(GLenum type, const std::string& source, const char* what) {
    GLuint shader = gles.CreateShader(type);
    const GLchar* text = source.c_str();
    gles.ShaderSource(shader, 1, &text, nullptr);
    gles.CompileShader(shader);
    GLint status = 0;
    gles.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        char log[1024] = "";
        gles.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        vornFatalf("Error compiling the built-in program %s: %s", what, log);
    }
    return shader;
}

// Finds the built-in program for a key or makes it on first use. The builtins map leads from key
// to program name, and the linked map from name to record, so built-in and user programs share one
// kind of record. Making a program also leaves it in use on the driver.
const Es3Program* builtinFor(uint32_t key) {
    auto found = es3.programs.builtins.find(key);
    if (found != es3.programs.builtins.end()) return &es3.programs.linked[found->second];
    char what[32];
    snprintf(what, sizeof what, "%05x", (unsigned)key);
    GLuint program = gles.CreateProgram();
    GLuint shaders[2] = {compile(GL_VERTEX_SHADER, es3BuiltinVertexSource(key), what),
                         compile(GL_FRAGMENT_SHADER, es3BuiltinFragmentSource(key), what)};
    // GL only flags an attached shader for deletion, so deleting it here is fine before the link:
    // it lives on until the program lets go of it.
    for (GLuint shader : shaders) {
        gles.AttachShader(program, shader);
        gles.DeleteShader(shader);
    }
    gles.LinkProgram(program);
    GLint status = 0;
    gles.GetProgramiv(program, GL_LINK_STATUS, &status);
    if (!status) {
        char log[1024] = "";
        gles.GetProgramInfoLog(program, sizeof log, nullptr, log);
        vornFatalf("Error linking the built-in program %s: %s", what, log);
    }
    es3.programs.builtins[key] = program;
    // The record is stored before the sampler units are set, and p refers to the stored one, so
    // the units written below reach the record that later draws use.
    Es3Program& p = es3.programs.linked[program] = readProgram(program, 1);
    // Unit u samples through vorn_Texture<u>; the units never change.
    gles.UseProgram(program);
    // UseProgram was called directly, so applied has to be updated by hand; otherwise
    // es3UseProgramOnDriver could skip a switch that is needed.
    es3.programs.applied = program;
    for (int u = 0; u < ES3_FIXED_UNITS; u++) {
        GLint sampler = locationOf(program, "vorn_Texture" + std::to_string(u));
        if (sampler >= 0) gles.Uniform1i(sampler, u);
        for (Es3Sampler& s : p.samplers)
            if (s.location == sampler) s.unit = u;
    }
    return &p;
}

// Takes a column-major matrix, the layout matrices.h keeps, so no transpose is asked for. The
// program concerned must already be in use.
void uploadMatrix(GLint location, const float* m) {
    if (location >= 0) gles.UniformMatrix4fv(location, 1, GL_FALSE, m);
}

// Gives the program the matrices it reads that changed since it was last given them.
void uploadMatrices(Es3Program& p) {
    // The top of each stack is what GL calls the current matrix. The stack's version is compared
    // with the one this program last received, so several programs can each be behind by a
    // different amount.
    const float* mv = es3.modelview.m[es3.modelview.depth];
    const float* proj = es3.projection.m[es3.projection.depth];
    bool mvChanged = p.modelViewVersion != es3.modelview.version;
    bool projChanged = p.projectionVersion != es3.projection.version;
    if (mvChanged || projChanged) {
        if (mvChanged) {
            uploadMatrix(p.modelView, mv);
            if (p.normal >= 0) {
                float normal[9];
                es3NormalMatrix(normal, mv);
                gles.UniformMatrix3fv(p.normal, 1, GL_FALSE, normal);
            }
            if (p.modelViewInverse >= 0) {
                float inverse[16];
                // A singular matrix has no inverse to send, so the uniform keeps its previous
                // value. The normal matrix differs: es3NormalMatrix falls back to the identity.
                if (es3Invert(inverse, mv)) uploadMatrix(p.modelViewInverse, inverse);
            }
        }
        if (projChanged && p.projectionInverse >= 0) {
            float inverse[16];
            if (es3Invert(inverse, proj)) uploadMatrix(p.projectionInverse, inverse);
        }
        if (projChanged) uploadMatrix(p.projection, proj);
        // The product depends on both stacks, so a change in either one rebuilds it. It is
        // projection * modelview, which applies the modelview to a vertex first.
        if (p.modelViewProjection >= 0 || p.modelViewProjectionInverse >= 0) {
            float mvp[16];
            es3Multiply(mvp, proj, mv);
            uploadMatrix(p.modelViewProjection, mvp);
            float inverse[16];
            if (p.modelViewProjectionInverse >= 0 && es3Invert(inverse, mvp))
                uploadMatrix(p.modelViewProjectionInverse, inverse);
        }
        // The versions are noted even when the program reads none of these matrices, so the block
        // is not entered again until a stack changes.
        p.modelViewVersion = es3.modelview.version;
        p.projectionVersion = es3.projection.version;
    }
    for (int u = 0; u < ES3_UNITS; u++) {
        if (p.texture[u] < 0 || p.textureVersion[u] == es3.texture[u].version) continue;
        p.textureVersion[u] = es3.texture[u].version;
        uploadMatrix(p.texture[u], es3.texture[u].m[es3.texture[u].depth]);
    }
}

void uploadAlphaTest(Es3Program& p) {
    const Es3State& s = es3.state;
    // GL numbers the comparison functions consecutively from GL_NEVER to GL_ALWAYS, so the
    // difference is 0 for GL_ALWAYS, 3 for GL_GREATER and 7 for GL_NEVER. GL_ALWAYS thus shares 0
    // with a disabled test, as both let every fragment through. A value outside that run is also
    // treated as 0.
    int test = s.on.alphaTest ? (int)(GL_ALWAYS - s.alphaFunc) : 0;
    if (test < 0 || test > 7) test = 0;
    if (test != p.lastAlphaTest && p.alphaTest >= 0) gles.Uniform1i(p.alphaTest, p.lastAlphaTest = test);
    // The reference is sent only while a test is active. One changed while the test is off still
    // differs from lastAlphaRef, so it goes out with the first draw that needs it.
    if (test && s.alphaRef != p.lastAlphaRef && p.alphaRef >= 0) gles.Uniform1f(p.alphaRef, p.lastAlphaRef = s.alphaRef);
}

// The swizzle of each sampler, from the texture its unit has on its target.
void uploadSwizzles(Es3Program& p) {
    for (Es3Sampler& sampler : p.samplers) {
        // A sampler without a swizzle uniform has nothing to receive, and a unit outside the range
        // would index past es3.state.units.
        if (sampler.swizzleLocation < 0 || sampler.unit < 0 || sampler.unit >= ES3_UNITS) continue;
        // This is looked up for each draw preparation because binding another texture can change
        // the swizzle without any change to the program.
        int swizzle = textureSwizzle(es3.state.units[sampler.unit].bound[sampler.target]);
        if (swizzle == sampler.swizzle) continue;
        sampler.swizzle = swizzle;
        float columns[12];
        swizzleColumns(swizzle, false, columns);
        gles.UniformMatrix3x4fv(sampler.swizzleLocation, 1, GL_FALSE, columns);
    }
}

void uploadFixedFunction(Es3Program& p, uint32_t key) {
    for (int u = 0; u < ES3_FIXED_UNITS; u++) {
        // The key holds four bits per unit, with unit 0 lowest. Zero means the unit is off;
        // otherwise the low two bits are the target index plus 1 and the upper two select
        // coordinate generation. Key 0x11 gives 1 for units 0 and 1: target index 0, no generated
        // coordinates. A value of 5 is the same target with object planes. A non-zero group must
        // have a non-zero low pair, since target indexes bound.
        uint32_t unit = (key >> (4 * u)) & 15;
        if (!unit) continue;
        int target = (int)(unit & 3) - 1;
        int swizzle = textureSwizzle(es3.state.units[u].bound[target]);
        if (swizzle != p.lastUnitSwizzle[u]) {
            p.lastUnitSwizzle[u] = swizzle;
            float columns[12];
            swizzleColumns(swizzle, true, columns);
            gles.UniformMatrix3x4fv(p.unitSwizzle[u], 1, GL_FALSE, columns);
        }
        if ((unit >> 2) == 1) {
            const float(*planes)[4] = es3.state.units[u].objectPlane;
            // Both planes are compared and sent together, so a change in one re-sends S and T.
            if (memcmp(p.lastPlanes[u], planes, sizeof p.lastPlanes[u]) != 0) {
                memcpy(p.lastPlanes[u], planes, sizeof p.lastPlanes[u]);
                gles.Uniform4fv(p.objectPlaneS[u], 1, planes[0]);
                gles.Uniform4fv(p.objectPlaneT[u], 1, planes[1]);
            }
        }
    }
}

// Looks up the record of a linked program, with es3.programs.last as a one-entry cache for
// repeated draws. That pointer leads into the linked map, so code that erases or replaces a record
// must clear it. Returns null for a program that has no successful link on record.
Es3Program* current(GLuint name) {
    if (es3.programs.last && es3.programs.last->name == name) return (Es3Program*)es3.programs.last;
    auto found = es3.programs.linked.find(name);
    if (found == es3.programs.linked.end()) return nullptr;
    es3.programs.last = &found->second;
    return &found->second;
}

// The built-in programs the show draws with, made with the context rather than at a frame.
const uint32_t startingKeys[] = {0x0, 0x1, 0x11};

}  // namespace

void es3StartPrograms() {
    for (uint32_t key : startingKeys) builtinFor(key);
}

// es3.program is what the application selected, with 0 for fixed function, while applied is what
// the driver has in use. The early return relies on applied being kept true wherever the driver's
// program changes.
void es3UseProgramOnDriver(GLuint program) {
    if (es3.programs.applied == program) return;
    es3.programs.applied = program;
    gles.UseProgram(program);
}

// Makes the driver ready for a draw: picks the user's program or the built-in one for the present
// fixed-function state, then sends what changed. The result is the mask of attribute slots the
// program reads, or 0 if the selected program has no record.
unsigned es3PrepareProgram() {
    uint32_t key = 0;
    Es3Program* p = nullptr;
    if (es3.program) {
        p = current(es3.program);
    } else {
        key = es3FixedFunctionKey();
        p = (Es3Program*)builtinFor(key);
        es3.programs.last = nullptr;
    }
    if (!p) return 0;
    // This must come before the uploads, because glUniform calls write to the program in use.
    es3UseProgramOnDriver(p->name);
    uploadMatrices(*p);
    uploadAlphaTest(*p);
    if (p->builtin) uploadFixedFunction(*p, key);
    else uploadSwizzles(*p);
    return p->attributes;
}

void es3ProgramLinked(GLuint program) {
    GLint status = 0;
    gles.GetProgramiv(program, GL_LINK_STATUS, &status);
    if (!status) return;
    es3.programs.last = nullptr;
    // A link can move uniform locations and resets the uniforms' values, so the whole record is
    // replaced, together with its notes of what was last sent.
    es3.programs.linked[program] = readProgram(program, 0);
    // Until a sampler's swizzle is known it reads as an RGBA texture.
    GLuint was = es3.programs.applied;
    es3UseProgramOnDriver(program);
    float columns[12];
    // A freshly linked matrix uniform is all zeros, which would turn every texel into (0, 0, 0,
    // 0), so the pass-through matrix has to be sent explicitly.
    swizzleColumns(ES3_SWIZZLE_NONE, false, columns);
    for (Es3Sampler& s : es3.programs.linked[program].samplers) {
        if (s.swizzleLocation < 0) continue;
        gles.UniformMatrix3x4fv(s.swizzleLocation, 1, GL_FALSE, columns);
        s.swizzle = ES3_SWIZZLE_NONE;
    }
    // Puts back the program that was in use. If there was none, the new program stays in use and
    // applied says so.
    if (was) es3UseProgramOnDriver(was);
}

void es3ProgramDeleted(GLuint program) {
    // Cleared first because it may point at the record about to be erased.
    es3.programs.last = nullptr;
    es3.programs.linked.erase(program);
}

// Keeps the record's sampler units in step with the uniforms, since uploadSwizzles needs the unit
// to find the bound texture. An integer uniform that is not a sampler matches no entry and changes
// nothing.
void es3SamplerUnitSet(GLint location, GLint unit) {
    Es3Program* p = es3.program ? current(es3.program) : nullptr;
    if (!p || location < 0) return;
    for (Es3Sampler& s : p->samplers)
        if (s.location == location) s.unit = unit;
}

// ---- The shader-object calls ----

GLhandleARB APIENTRY es3_glCreateShaderObjectARB(GLenum shaderType) { return gles.CreateShader(shaderType); }

void APIENTRY es3_glShaderSourceARB(GLhandleARB shaderObj, GLsizei count, const GLcharARB** string,
                                    const GLint* length) {
    gles.ShaderSource(shaderObj, count, string, length);
}

void APIENTRY es3_glCompileShaderARB(GLhandleARB shaderObj) { gles.CompileShader(shaderObj); }

GLhandleARB APIENTRY es3_glCreateProgramObjectARB() { return gles.CreateProgram(); }

void APIENTRY es3_glAttachObjectARB(GLhandleARB containerObj, GLhandleARB obj) { gles.AttachShader(containerObj, obj); }

void APIENTRY es3_glDeleteObjectARB(GLhandleARB obj) {
    // Shaders and programs share one handle type here and one set of names in GL, so the driver is
    // asked which kind this is.
    if (gles.IsProgram(obj)) {
        es3ProgramDeleted(obj);
        // The driver may hand out a deleted name again. If applied still held it, the switch to
        // the new program would be skipped.
        if (es3.programs.applied == obj) es3.programs.applied = 0;
        gles.DeleteProgram(obj);
    } else {
        gles.DeleteShader(obj);
    }
}

void APIENTRY es3_glLinkProgramARB(GLhandleARB programObj) {
    gles.LinkProgram(programObj);
    es3ProgramLinked(programObj);
}

void APIENTRY es3_glUseProgramObjectARB(GLhandleARB programObj) {
    if (es3.program == programObj) return;
    // Batched geometry belongs to the program selected so far, so it is drawn before es3.program
    // changes.
    es3Flush();
    es3.program = programObj;
    // With 0 the driver's program is left alone: es3PrepareProgram picks a built-in program at the
    // next draw.
    if (programObj) es3UseProgramOnDriver(programObj);
}

void APIENTRY es3_glGetObjectParameterivARB(GLhandleARB obj, GLenum pname, GLint* params) {
    switch (pname) {
    case GL_OBJECT_COMPILE_STATUS_ARB: gles.GetShaderiv(obj, GL_COMPILE_STATUS, params); return;
    case GL_OBJECT_LINK_STATUS_ARB: gles.GetProgramiv(obj, GL_LINK_STATUS, params); return;
    case GL_OBJECT_ACTIVE_UNIFORMS_ARB: gles.GetProgramiv(obj, GL_ACTIVE_UNIFORMS, params); return;
    case GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB: gles.GetProgramiv(obj, GL_ACTIVE_UNIFORM_MAX_LENGTH, params); return;
    case GL_OBJECT_INFO_LOG_LENGTH_ARB:
        if (gles.IsProgram(obj)) gles.GetProgramiv(obj, GL_INFO_LOG_LENGTH, params);
        else gles.GetShaderiv(obj, GL_INFO_LOG_LENGTH, params);
        return;
    default: *params = 0; return;
    }
}

void APIENTRY es3_glGetInfoLogARB(GLhandleARB obj, GLsizei maxLength, GLsizei* length, GLcharARB* infoLog) {
    if (gles.IsProgram(obj)) gles.GetProgramInfoLog(obj, maxLength, length, infoLog);
    else gles.GetShaderInfoLog(obj, maxLength, length, infoLog);
}

// A uniform is named as its shader file names it: the translation's prefix on a name ES 3.00
// keeps for itself stays inside the room.
GLint APIENTRY es3_glGetUniformLocationARB(GLhandleARB programObj, const GLcharARB* name) {
    return gles.GetUniformLocation(programObj, es3TranslatedName(name).c_str());
}

void APIENTRY es3_glGetActiveUniformARB(GLhandleARB programObj, GLuint index, GLsizei maxLength, GLsizei* length,
                                        GLint* size, GLenum* type, GLcharARB* name) {
    // The driver's name can be longer than the one the caller gets, because it may carry the
    // translation's prefix, so the buffer has 16 characters more than was asked for.
    std::vector<GLchar> translated((size_t)(maxLength > 0 ? maxLength : 1) + 16);
    GLsizei translatedLength = 0;
    gles.GetActiveUniform(programObj, index, (GLsizei)translated.size(), &translatedLength, size, type,
                          translated.data());
    std::string user = es3UserName(std::string(translated.data(), (size_t)translatedLength));
    // One place is kept for the terminator: with maxLength 5 a six-letter name is cut to four
    // letters and length reports 4. With maxLength 0 or less, name is not written and the length
    // is 0.
    GLsizei copied = maxLength > 0 ? (GLsizei)std::min(user.size(), (size_t)maxLength - 1) : 0;
    if (maxLength > 0) {
        memcpy(name, user.data(), (size_t)copied);
        name[copied] = 0;
    }
    if (length) *length = copied;
}

// Uniforms go to the program in use, after what was batched is drawn with the values it had.
void APIENTRY es3_glUniform1fARB(GLint location, GLfloat v0) {
    es3Flush();
    // This follows the flush because drawing the batch may itself change the driver's program, and
    // the value must land in the selected one.
    es3UseProgramOnDriver(es3.program);
    gles.Uniform1f(location, v0);
}

void APIENTRY es3_glUniform3fARB(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) {
    es3Flush();
    es3UseProgramOnDriver(es3.program);
    gles.Uniform3f(location, v0, v1, v2);
}

void APIENTRY es3_glUniform1iARB(GLint location, GLint v0) {
    es3Flush();
    es3UseProgramOnDriver(es3.program);
    gles.Uniform1i(location, v0);
    // The value may be a sampler's texture unit, so it is noted in the record too.
    es3SamplerUnitSet(location, v0);
}
