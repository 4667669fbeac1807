// The es3 profile's start on a context: the driver's ES functions fetched, the engine's GL
// names pointed at the room's own functions, the legacy state at its defaults; and the calls
// that ES has much as legacy GL has them (framebuffers, buffers, queries, reading pixels).
#include <cstdio>
#include <cstring>
#include <string>

#include "base/report.h"
#include "engine/es3/es3.h"
#include "platform/platform.h"

Es3Driver gles;
Es3Context es3;

void* es3DriverFunction(const char* name) { return platformGetProcAddress(name); }

namespace {

// 1 when the space-separated list names the extension.
int listHas(const char* list, const char* name) {
    if (!list) return 0;
    size_t length = strlen(name);
    for (const char* s = list; (s = strstr(s, name)) != nullptr; s += length)
        if ((s == list || s[-1] == ' ') && (s[length] == ' ' || s[length] == 0)) return 1;
    return 0;
}


}  // namespace

int es3DriverHas(const char* name) { return listHas((const char*)gles.GetString(GL_EXTENSIONS), name); }

std::string es3LegacyExtensions(const char* driverExtensions) {
    // In ES 3.0's core, or made here: multitexturing and the texture combiners (the built-in
    // programs), cube maps, framebuffer objects, draw buffers, buffers, point sprites,
    // multisampling, shaders, red textures and swizzles.
    std::string legacy =
        "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_texture_cube_map GL_EXT_framebuffer_object "
        "GL_ARB_draw_buffers GL_ARB_vertex_buffer_object GL_ARB_point_sprite GL_ARB_multisample "
        "GL_ARB_shader_objects GL_ARB_texture_rg GL_ARB_texture_swizzle";
    // Float render targets: 32 bits a channel with EXT_color_buffer_float, else 16.
    if (listHas(driverExtensions, "GL_EXT_color_buffer_float") ||
        listHas(driverExtensions, "GL_EXT_color_buffer_half_float"))
        legacy += " GL_ARB_texture_float";
    if (listHas(driverExtensions, "GL_KHR_debug")) legacy += " GL_KHR_debug";
    return legacy;
}

// The record as every context starts it: the legacy state at its defaults, nothing made yet,
// the driver's current attribute values unknown. Made once, copied over the record at each
// new context.
static const Es3Context& freshRecord() {
    static const Es3Context* fresh = [] {
        Es3Context* c = new Es3Context();
        es3DefaultState(&c->state, &c->client);
        c->draw.lists.assign(1, Es3List{});  // list names start at 1
        c->draw.nextList = 1;
        for (float* value : c->draw.current) value[0] = value[1] = value[2] = value[3] = -1e30f;
        return c;
    }();
    return *fresh;
}

void es3BeginContext() {
#define ES3_FETCH_DRIVER(result, name, parameters)                                  \
    gles.name = (result(APIENTRY*) parameters)es3DriverFunction("gl" #name);        \
    if (!gles.name) vornFatal("OpenGL ES 3.0 function gl" #name " is missing");
    ES3_DRIVER_FUNCTIONS(ES3_FETCH_DRIVER)
#undef ES3_FETCH_DRIVER
    // KHR_debug names its functions with a suffix in ES, and without it from ES 3.2.
    gles.DebugMessageCallback = nullptr;
    for (const char* name : {"glDebugMessageCallbackKHR", "glDebugMessageCallback"})
        if (!gles.DebugMessageCallback && es3DriverHas("GL_KHR_debug"))
            gles.DebugMessageCallback = (void(APIENTRY*)(GLDEBUGPROC, const void*))es3DriverFunction(name);
#define ES3_INSTALL(kind, result, name, parameters) vgl_##name = es3_##name;
    VORN_GL_FUNCTIONS(ES3_INSTALL)
#undef ES3_INSTALL
    // The one reset: the whole record as a new context starts it, then what this driver says.
    es3 = freshRecord();
    es3DriverDefaults(&es3.applied);
    es3.extensions = es3LegacyExtensions((const char*)gles.GetString(GL_EXTENSIONS));
    const char* swizzle = platformGetEnv("VORN_ES3_SWIZZLE");
    const char* version = (const char*)gles.GetString(GL_VERSION);
    es3.shaderSwizzle = (swizzle && !strcmp(swizzle, "shader")) || (version && strstr(version, "WebGL"));
    gles.GetIntegerv(GL_VIEWPORT, es3.state.viewport);
    gles.GetIntegerv(GL_SCISSOR_BOX, es3.state.scissor);
    auto identity = [](Es3MatrixStack* s) {
        s->depth = 0;
        s->version = es3NewMatrixVersion();
        for (int i = 0; i < 16; i++) s->m[0][i] = i % 5 == 0 ? 1.0f : 0.0f;
    };
    identity(&es3.modelview);
    identity(&es3.projection);
    for (Es3MatrixStack& s : es3.texture) identity(&s);
    es3StartDraw();
    es3StartPrograms();
}

void es3WarnLost(const char* feature) {
    for (const std::string& warned : es3.warnedFeatures)
        if (warned == feature) return;
    es3.warnedFeatures.push_back(feature);
    fprintf(stderr, "vorn: the es3 profile does not draw %s; the picture may differ from the legacy profile's\n",
            feature);
}

void es3SetError(GLenum error) {
    for (int i = 0; i < es3.errorCount; i++)
        if (es3.errors[i] == error) return;
    if (es3.errorCount < (int)(sizeof es3.errors / sizeof es3.errors[0])) es3.errors[es3.errorCount++] = error;
}

// ---- Queries ----

const GLubyte* APIENTRY es3_glGetString(GLenum name) {
    if (name == GL_EXTENSIONS) return (const GLubyte*)es3.extensions.c_str();
    return gles.GetString(name);
}

void APIENTRY es3_glGetIntegerv(GLenum pname, GLint* params) {
    switch (pname) {
    case GL_MAX_TEXTURE_UNITS: {
        GLint combined = 0;
        gles.GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &combined);
        *params = combined < ES3_UNITS ? combined : ES3_UNITS;
        return;
    }
    case GL_VIEWPORT:
        memcpy(params, es3.state.viewport, sizeof es3.state.viewport);
        return;
    case GL_MATRIX_MODE: *params = (GLint)es3.state.matrixMode; return;
    case GL_ACTIVE_TEXTURE: *params = GL_TEXTURE0 + es3.state.activeUnit; return;
    case GL_CLIENT_ACTIVE_TEXTURE: *params = GL_TEXTURE0 + es3.client.clientActiveUnit; return;
    case GL_CURRENT_PROGRAM: *params = (GLint)es3.program; return;
    default: gles.GetIntegerv(pname, params); return;
    }
}

// The room's own flags first, then the driver's.
GLenum APIENTRY es3_glGetError() {
    if (!es3.errorCount) return gles.GetError();
    GLenum error = es3.errors[0];
    for (int i = 1; i < es3.errorCount; i++) es3.errors[i - 1] = es3.errors[i];
    es3.errorCount--;
    return error;
}

void APIENTRY es3_glFinish() {
    es3Flush();
    gles.Finish();
}

void APIENTRY es3_glFlush() {
    es3Flush();
    gles.Flush();
}

void APIENTRY es3_glHint(GLenum, GLenum) {}

// ---- Pixels ----

void APIENTRY es3_glReadBuffer(GLenum mode) {
    es3Flush();
    gles.ReadBuffer(mode);
}

void APIENTRY es3_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                               GLvoid* pixels) {
    es3Flush();
    gles.ReadPixels(x, y, width, height, format, type, pixels);
}

void APIENTRY es3_glPixelStorei(GLenum pname, GLint param) {
    if (pname == GL_UNPACK_ALIGNMENT) es3.client.unpackAlignment = param;
    if (pname == GL_PACK_ALIGNMENT) es3.client.packAlignment = param;
    gles.PixelStorei(pname, param);
}

// ---- Framebuffers ----

void APIENTRY es3_glGenFramebuffersEXT(GLsizei n, GLuint* framebuffers) { gles.GenFramebuffers(n, framebuffers); }

void APIENTRY es3_glBindFramebufferEXT(GLenum target, GLuint framebuffer) {
    es3Flush();
    gles.BindFramebuffer(target, framebuffer);
}

GLenum APIENTRY es3_glCheckFramebufferStatusEXT(GLenum target) { return gles.CheckFramebufferStatus(target); }

void APIENTRY es3_glFramebufferTexture2DEXT(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                            GLint level) {
    es3Flush();
    if (Es3Texture* record = es3Texture(texture)) record->emptyImage = 0;  // it may be drawn into from now on
    gles.FramebufferTexture2D(target, attachment, textarget, texture, level);
}

void APIENTRY es3_glFramebufferRenderbufferEXT(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                               GLuint renderbuffer) {
    es3Flush();
    gles.FramebufferRenderbuffer(target, attachment, renderbuffertarget, renderbuffer);
}

void APIENTRY es3_glGenRenderbuffersEXT(GLsizei n, GLuint* renderbuffers) { gles.GenRenderbuffers(n, renderbuffers); }

void APIENTRY es3_glBindRenderbufferEXT(GLenum target, GLuint renderbuffer) {
    gles.BindRenderbuffer(target, renderbuffer);
}

// ES sizes every depth buffer; the legacy driver picks 24 bits for a plain depth component.
void APIENTRY es3_glRenderbufferStorageEXT(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) {
    if (internalformat == GL_DEPTH_COMPONENT) internalformat = GL_DEPTH_COMPONENT24;
    gles.RenderbufferStorage(target, internalformat, width, height);
}

void APIENTRY es3_glDrawBuffersARB(GLsizei n, const GLenum* bufs) {
    es3Flush();
    gles.DrawBuffers(n, bufs);
}

// ---- Buffers ----

void APIENTRY es3_glGenBuffersARB(GLsizei n, GLuint* buffers) { gles.GenBuffers(n, buffers); }

// An element buffer's binding is the room's alone (ES keeps it in the vertex array object, and
// the room draws from index buffers of its own): its bytes are kept for the draws that read it.
void APIENTRY es3_glBindBufferARB(GLenum target, GLuint buffer) {
    if (target == GL_ARRAY_BUFFER) {
        es3.client.arrayBuffer = buffer;
        es3BindArrayBuffer(buffer);
    } else if (target == GL_ELEMENT_ARRAY_BUFFER) {
        es3.client.elementBuffer = buffer;
    } else {
        gles.BindBuffer(target, buffer);
    }
}

void APIENTRY es3_glBufferDataARB(GLenum target, GLsizeiptrARB size, const void* data, GLenum usage) {
    if (target == GL_ELEMENT_ARRAY_BUFFER) {
        if (es3.client.elementBuffer) es3ElementBufferData(es3.client.elementBuffer, (GLsizeiptr)size, data);
        else es3SetError(GL_INVALID_OPERATION);
        return;
    }
    es3Flush();
    if (target == GL_ARRAY_BUFFER) es3BindArrayBuffer(es3.client.arrayBuffer);
    gles.BufferData(target, (GLsizeiptr)size, data, usage);
}

void APIENTRY es3_glDeleteBuffersARB(GLsizei n, const GLuint* buffers) {
    es3Flush();
    for (GLsizei i = 0; i < n; i++) {
        if (buffers[i] == es3.client.arrayBuffer) es3.client.arrayBuffer = 0;
        if (buffers[i] == es3.client.elementBuffer) es3.client.elementBuffer = 0;
        es3ElementBufferDeleted(buffers[i]);
    }
    es3BindArrayBuffer(0);
    gles.DeleteBuffers(n, buffers);
}

// ---- Debug output ----

void APIENTRY es3_glDebugMessageCallback(GLDEBUGPROC callback, const void* userParam) {
    if (gles.DebugMessageCallback) gles.DebugMessageCallback(callback, userParam);
}
