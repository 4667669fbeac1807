// OpenGL for the engine: the system GL 1.x, extension and GLU headers, and every GL function
// the engine calls as an engine-wide function pointer. Code calls them by their GL names
// (glBegin, glActiveTextureARB, ...); each name maps to its vgl_ pointer, so it never clashes
// with the prototypes or exports of the system's GL library, and the pointer is filled per GL
// profile (engine/profile.h): the driver's function where the profile has it, the engine's own
// where it does not.
//
// A pointer belongs to the context it was fetched on: WGL ties fetched functions to their
// context, and a driver library loaded again may sit elsewhere in memory. The checks fetch
// some pointers on the first window's context; once the final window's context is current,
// vornRefetchEntryPoints fetches every one of them again, before any is called there.
#pragma once

#include "engine/gl_functions.h"
#include "platform/platform.h"
#include "platform/platform_gl.h"

#define VORN_DECLARE_GL_FUNCTION(kind, result, name, parameters) extern result(APIENTRY* vgl_##name) parameters;
VORN_GL_FUNCTIONS(VORN_DECLARE_GL_FUNCTION)
#undef VORN_DECLARE_GL_FUNCTION

// Each name of the list stands for its pointer (engine/gl.cpp checks that none is missed: a
// name left to the system's headers would call the legacy driver whatever the profile, or link
// against a function that Windows' GL library does not export).
#define glAlphaFunc vgl_glAlphaFunc
#define glBegin vgl_glBegin
#define glBindTexture vgl_glBindTexture
#define glBlendFunc vgl_glBlendFunc
#define glCallList vgl_glCallList
#define glClear vgl_glClear
#define glClearColor vgl_glClearColor
#define glClearDepth vgl_glClearDepth
#define glColor4f vgl_glColor4f
#define glColor4fv vgl_glColor4fv
#define glColorMask vgl_glColorMask
#define glColorPointer vgl_glColorPointer
#define glCullFace vgl_glCullFace
#define glDeleteLists vgl_glDeleteLists
#define glDeleteTextures vgl_glDeleteTextures
#define glDepthFunc vgl_glDepthFunc
#define glDepthMask vgl_glDepthMask
#define glDisable vgl_glDisable
#define glDisableClientState vgl_glDisableClientState
#define glDrawArrays vgl_glDrawArrays
#define glDrawElements vgl_glDrawElements
#define glEnable vgl_glEnable
#define glEnableClientState vgl_glEnableClientState
#define glEnd vgl_glEnd
#define glEndList vgl_glEndList
#define glFinish vgl_glFinish
#define glFlush vgl_glFlush
#define glFrontFace vgl_glFrontFace
#define glGenLists vgl_glGenLists
#define glGenTextures vgl_glGenTextures
#define glGetError vgl_glGetError
#define glGetIntegerv vgl_glGetIntegerv
#define glGetString vgl_glGetString
#define glHint vgl_glHint
#define glLoadIdentity vgl_glLoadIdentity
#define glMaterialf vgl_glMaterialf
#define glMaterialfv vgl_glMaterialfv
#define glMatrixMode vgl_glMatrixMode
#define glNewList vgl_glNewList
#define glNormalPointer vgl_glNormalPointer
#define glOrtho vgl_glOrtho
#define glPixelStorei vgl_glPixelStorei
#define glPolygonMode vgl_glPolygonMode
#define glPopAttrib vgl_glPopAttrib
#define glPopClientAttrib vgl_glPopClientAttrib
#define glPopMatrix vgl_glPopMatrix
#define glPushAttrib vgl_glPushAttrib
#define glPushClientAttrib vgl_glPushClientAttrib
#define glPushMatrix vgl_glPushMatrix
#define glReadBuffer vgl_glReadBuffer
#define glReadPixels vgl_glReadPixels
#define glRotatef vgl_glRotatef
#define glScalef vgl_glScalef
#define glShadeModel vgl_glShadeModel
#define glStencilFunc vgl_glStencilFunc
#define glStencilOp vgl_glStencilOp
#define glTexCoord2f vgl_glTexCoord2f
#define glTexCoordPointer vgl_glTexCoordPointer
#define glTexEnvfv vgl_glTexEnvfv
#define glTexEnvi vgl_glTexEnvi
#define glTexGenfv vgl_glTexGenfv
#define glTexGeni vgl_glTexGeni
#define glTexImage2D vgl_glTexImage2D
#define glTexParameteri vgl_glTexParameteri
#define glTexParameteriv vgl_glTexParameteriv
#define glTranslatef vgl_glTranslatef
#define glVertex2f vgl_glVertex2f
#define glVertexPointer vgl_glVertexPointer
#define glViewport vgl_glViewport
#define gluBuild2DMipmaps vgl_gluBuild2DMipmaps
#define gluLookAt vgl_gluLookAt
#define gluOrtho2D vgl_gluOrtho2D
#define gluPerspective vgl_gluPerspective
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
#define glDebugMessageCallback vgl_glDebugMessageCallback

// Fetches one entry point by name into its pointer; returns the pointer (null when missing).
// On es3 every pointer is bound once per context (vornBeginContext), and this returns it as is.
#define VORN_FETCH(name) \
    (vgl_##name = (decltype(vgl_##name))vornFetchEntryPoint((void*)vgl_##name, #name))
void* vornFetchEntryPoint(void* bound, const char* name);

// Fetches every pointer fetched so far again on the current context (legacy; es3 bound them
// all when the context began). A pointer the current context lacks is the fatal report "GL
// entry point NAME is missing on the final context".
void vornRefetchEntryPoints();
