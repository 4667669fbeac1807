// OpenGL for the engine: the system GL 1.x headers, GLU, and the extension entry
// points as engine-wide function pointers. Code calls them by their GL names
// (glActiveTextureARB, glBindFramebufferEXT, ...); the names map to vgl_* pointers
// so they never clash with the prototypes or exports of the system's GL library.
//
// A pointer belongs to the context it was fetched on: WGL ties fetched functions to their
// context, and a driver library loaded again may sit elsewhere in memory. The checks fetch
// some pointers on the first window's context; once the final window's context is current,
// vornRefetchEntryPoints fetches every one of them again, before any is called there.
#pragma once

#include "platform/platform.h"
#include "platform/platform_gl.h"

// X(name, pointer type) for every entry point fetched at start-up.
#define VORN_GL_ENTRY_POINTS(X)                                          \
    X(glMultiTexCoord2fARB, PFNGLMULTITEXCOORD2FARBPROC)                 \
    X(glActiveTextureARB, PFNGLACTIVETEXTUREARBPROC)                     \
    X(glClientActiveTextureARB, PFNGLCLIENTACTIVETEXTUREARBPROC)         \
    X(glMultiTexCoord3fARB, PFNGLMULTITEXCOORD3FARBPROC)                 \
    X(glMultiTexCoord4fARB, PFNGLMULTITEXCOORD4FARBPROC)                 \
    X(glTexImage3D, PFNGLTEXIMAGE3DPROC)                                 \
    X(glCopyTexSubImage3D, PFNGLCOPYTEXSUBIMAGE3DPROC)                   \
    X(glBindRenderbufferEXT, PFNGLBINDRENDERBUFFEREXTPROC)               \
    X(glGenRenderbuffersEXT, PFNGLGENRENDERBUFFERSEXTPROC)               \
    X(glRenderbufferStorageEXT, PFNGLRENDERBUFFERSTORAGEEXTPROC)         \
    X(glBindFramebufferEXT, PFNGLBINDFRAMEBUFFEREXTPROC)                 \
    X(glGenFramebuffersEXT, PFNGLGENFRAMEBUFFERSEXTPROC)                 \
    X(glCheckFramebufferStatusEXT, PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC)   \
    X(glFramebufferTexture2DEXT, PFNGLFRAMEBUFFERTEXTURE2DEXTPROC)       \
    X(glFramebufferRenderbufferEXT, PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC) \
    X(glGenerateMipmapEXT, PFNGLGENERATEMIPMAPEXTPROC)                   \
    X(glDrawBuffersARB, PFNGLDRAWBUFFERSARBPROC)                         \
    X(glGenBuffersARB, PFNGLGENBUFFERSARBPROC)                           \
    X(glBindBufferARB, PFNGLBINDBUFFERARBPROC)                           \
    X(glBufferDataARB, PFNGLBUFFERDATAARBPROC)                           \
    X(glDeleteBuffersARB, PFNGLDELETEBUFFERSARBPROC)                     \
    X(glCreateShaderObjectARB, PFNGLCREATESHADEROBJECTARBPROC)           \
    X(glShaderSourceARB, PFNGLSHADERSOURCEARBPROC)                       \
    X(glCompileShaderARB, PFNGLCOMPILESHADERARBPROC)                     \
    X(glCreateProgramObjectARB, PFNGLCREATEPROGRAMOBJECTARBPROC)         \
    X(glAttachObjectARB, PFNGLATTACHOBJECTARBPROC)                       \
    X(glDeleteObjectARB, PFNGLDELETEOBJECTARBPROC)                       \
    X(glLinkProgramARB, PFNGLLINKPROGRAMARBPROC)                         \
    X(glUseProgramObjectARB, PFNGLUSEPROGRAMOBJECTARBPROC)               \
    X(glGetObjectParameterivARB, PFNGLGETOBJECTPARAMETERIVARBPROC)       \
    X(glGetInfoLogARB, PFNGLGETINFOLOGARBPROC)                           \
    X(glGetUniformLocationARB, PFNGLGETUNIFORMLOCATIONARBPROC)           \
    X(glGetActiveUniformARB, PFNGLGETACTIVEUNIFORMARBPROC)               \
    X(glUniform1fARB, PFNGLUNIFORM1FARBPROC)                             \
    X(glUniform3fARB, PFNGLUNIFORM3FARBPROC)                             \
    X(glUniform1iARB, PFNGLUNIFORM1IARBPROC)

#define VORN_DECLARE_ENTRY(name, type) extern type vgl_##name;
VORN_GL_ENTRY_POINTS(VORN_DECLARE_ENTRY)
#undef VORN_DECLARE_ENTRY

// Each name of the list stands for its pointer (engine/gl.cpp checks that none is missed:
// a name left to the system's headers would link against a function that Windows' GL
// library does not export).
#define glMultiTexCoord2fARB vgl_glMultiTexCoord2fARB
#define glActiveTextureARB vgl_glActiveTextureARB
#define glClientActiveTextureARB vgl_glClientActiveTextureARB
#define glMultiTexCoord3fARB vgl_glMultiTexCoord3fARB
#define glMultiTexCoord4fARB vgl_glMultiTexCoord4fARB
#define glTexImage3D vgl_glTexImage3D
#define glCopyTexSubImage3D vgl_glCopyTexSubImage3D
#define glBindRenderbufferEXT vgl_glBindRenderbufferEXT
#define glGenRenderbuffersEXT vgl_glGenRenderbuffersEXT
#define glRenderbufferStorageEXT vgl_glRenderbufferStorageEXT
#define glBindFramebufferEXT vgl_glBindFramebufferEXT
#define glGenFramebuffersEXT vgl_glGenFramebuffersEXT
#define glCheckFramebufferStatusEXT vgl_glCheckFramebufferStatusEXT
#define glFramebufferTexture2DEXT vgl_glFramebufferTexture2DEXT
#define glFramebufferRenderbufferEXT vgl_glFramebufferRenderbufferEXT
#define glGenerateMipmapEXT vgl_glGenerateMipmapEXT
#define glDrawBuffersARB vgl_glDrawBuffersARB
#define glGenBuffersARB vgl_glGenBuffersARB
#define glBindBufferARB vgl_glBindBufferARB
#define glBufferDataARB vgl_glBufferDataARB
#define glDeleteBuffersARB vgl_glDeleteBuffersARB
#define glCreateShaderObjectARB vgl_glCreateShaderObjectARB
#define glShaderSourceARB vgl_glShaderSourceARB
#define glCompileShaderARB vgl_glCompileShaderARB
#define glCreateProgramObjectARB vgl_glCreateProgramObjectARB
#define glAttachObjectARB vgl_glAttachObjectARB
#define glDeleteObjectARB vgl_glDeleteObjectARB
#define glLinkProgramARB vgl_glLinkProgramARB
#define glUseProgramObjectARB vgl_glUseProgramObjectARB
#define glGetObjectParameterivARB vgl_glGetObjectParameterivARB
#define glGetInfoLogARB vgl_glGetInfoLogARB
#define glGetUniformLocationARB vgl_glGetUniformLocationARB
#define glGetActiveUniformARB vgl_glGetActiveUniformARB
#define glUniform1fARB vgl_glUniform1fARB
#define glUniform3fARB vgl_glUniform3fARB
#define glUniform1iARB vgl_glUniform1iARB

// Fetches one entry point by name into its pointer; returns the pointer (null when missing).
#define VORN_FETCH(name) (vgl_##name = (decltype(vgl_##name))platformGetProcAddress(#name))

// Fetches every pointer fetched so far again on the current context. A pointer the current
// context lacks is the fatal report "GL entry point NAME is missing on the final context".
void vornRefetchEntryPoints();
