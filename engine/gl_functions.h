// Every GL and GLU function the engine and the program above it call, one line each:
// X(kind, return type, name, parameters). LINKED functions are the system library's own
// exports (GL 1.1 and GLU), in place from the start on the legacy profile; FETCHED ones are
// fetched by name by the capability checks (extensions and later GL versions).
#pragma once

// Expands X once per function, so one list yields the declarations, the pointer checks and the
// refetching: with the declaring macro, the glBegin line becomes extern void(APIENTRY*
// vgl_glBegin) (GLenum mode). Nothing separates the entries, so X must supply its own semicolons.
// The parentheses around each parameter list keep its commas inside one macro argument. X must
// paste or stringize the name to keep the plain GL spelling, since a bare use expands to the vgl_
// pointer. The kind is pasted too, into VORN_GL_<kind>_REFETCHED, so a new kind needs that
// constant, and a new entry needs its #define in engine/gl.h.
#define VORN_GL_FUNCTIONS(X)                                                                                        \
    X(LINKED, void, glAlphaFunc, (GLenum func, GLclampf ref))                                                       \
    X(LINKED, void, glBegin, (GLenum mode))                                                                         \
    X(LINKED, void, glBindTexture, (GLenum target, GLuint texture))                                                 \
    X(LINKED, void, glBlendFunc, (GLenum sfactor, GLenum dfactor))                                                  \
    X(LINKED, void, glCallList, (GLuint list))                                                                      \
    X(LINKED, void, glClear, (GLbitfield mask))                                                                     \
    X(LINKED, void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha))                    \
    X(LINKED, void, glClearDepth, (GLclampd depth))                                                                 \
    X(LINKED, void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                           \
    X(LINKED, void, glColor4fv, (const GLfloat* v))                                                                 \
    X(LINKED, void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))                 \
    X(LINKED, void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer))               \
    X(LINKED, void, glCullFace, (GLenum mode))                                                                      \
    X(LINKED, void, glDeleteLists, (GLuint list, GLsizei range))                                                    \
    X(LINKED, void, glDeleteTextures, (GLsizei n, const GLuint* textures))                                          \
    X(LINKED, void, glDepthFunc, (GLenum func))                                                                     \
    X(LINKED, void, glDepthMask, (GLboolean flag))                                                                  \
    X(LINKED, void, glDisable, (GLenum cap))                                                                        \
    X(LINKED, void, glDisableClientState, (GLenum cap))                                                             \
    X(LINKED, void, glDrawArrays, (GLenum mode, GLint first, GLsizei count))                                        \
    X(LINKED, void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices))               \
    X(LINKED, void, glEnable, (GLenum cap))                                                                         \
    X(LINKED, void, glEnableClientState, (GLenum cap))                                                              \
    X(LINKED, void, glEnd, (void))                                                                                  \
    X(LINKED, void, glEndList, (void))                                                                              \
    X(LINKED, void, glFinish, (void))                                                                               \
    X(LINKED, void, glFlush, (void))                                                                                \
    X(LINKED, void, glFrontFace, (GLenum mode))                                                                     \
    X(LINKED, GLuint, glGenLists, (GLsizei range))                                                                  \
    X(LINKED, void, glGenTextures, (GLsizei n, GLuint* textures))                                                   \
    X(LINKED, GLenum, glGetError, (void))                                                                           \
    X(LINKED, void, glGetIntegerv, (GLenum pname, GLint* params))                                                   \
    X(LINKED, const GLubyte*, glGetString, (GLenum name))                                                           \
    X(LINKED, void, glHint, (GLenum target, GLenum mode))                                                           \
    X(LINKED, void, glLoadIdentity, (void))                                                                         \
    X(LINKED, void, glMaterialf, (GLenum face, GLenum pname, GLfloat param))                                        \
    X(LINKED, void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat* params))                               \
    X(LINKED, void, glMatrixMode, (GLenum mode))                                                                    \
    X(LINKED, void, glNewList, (GLuint list, GLenum mode))                                                          \
    X(LINKED, void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid* pointer))                          \
    X(LINKED, void, glOrtho,                                                                                        \
      (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar))                \
    X(LINKED, void, glPixelStorei, (GLenum pname, GLint param))                                                     \
    X(LINKED, void, glPolygonMode, (GLenum face, GLenum mode))                                                      \
    X(LINKED, void, glPopAttrib, (void))                                                                            \
    X(LINKED, void, glPopClientAttrib, (void))                                                                      \
    X(LINKED, void, glPopMatrix, (void))                                                                            \
    X(LINKED, void, glPushAttrib, (GLbitfield mask))                                                                \
    X(LINKED, void, glPushClientAttrib, (GLbitfield mask))                                                          \
    X(LINKED, void, glPushMatrix, (void))                                                                           \
    X(LINKED, void, glReadBuffer, (GLenum mode))                                                                    \
    X(LINKED, void, glReadPixels,                                                                                   \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels))                \
    X(LINKED, void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z))                                    \
    X(LINKED, void, glScalef, (GLfloat x, GLfloat y, GLfloat z))                                                    \
    X(LINKED, void, glShadeModel, (GLenum mode))                                                                    \
    X(LINKED, void, glStencilFunc, (GLenum func, GLint ref, GLuint mask))                                           \
    X(LINKED, void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass))                                         \
    X(LINKED, void, glTexCoord2f, (GLfloat s, GLfloat t))                                                           \
    X(LINKED, void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer))            \
    X(LINKED, void, glTexEnvfv, (GLenum target, GLenum pname, const GLfloat* params))                               \
    X(LINKED, void, glTexEnvi, (GLenum target, GLenum pname, GLint param))                                          \
    X(LINKED, void, glTexGenfv, (GLenum coord, GLenum pname, const GLfloat* params))                                \
    X(LINKED, void, glTexGeni, (GLenum coord, GLenum pname, GLint param))                                           \
    X(LINKED, void, glTexImage2D,                                                                                   \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,             \
       GLenum format, GLenum type, const GLvoid* pixels))                                                           \
    X(LINKED, void, glTexParameteri, (GLenum target, GLenum pname, GLint param))                                    \
    X(LINKED, void, glTexParameteriv, (GLenum target, GLenum pname, const GLint* params))                           \
    X(LINKED, void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z))                                                \
    X(LINKED, void, glVertex2f, (GLfloat x, GLfloat y))                                                             \
    X(LINKED, void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer))              \
    X(LINKED, void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))                                  \
    X(LINKED, GLint, gluBuild2DMipmaps,                                                                             \
      (GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,           \
       const void* data))                                                                                           \
    X(LINKED, void, gluLookAt,                                                                                      \
      (GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,        \
       GLdouble upX, GLdouble upY, GLdouble upZ))                                                                   \
    X(LINKED, void, gluOrtho2D, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top))                     \
    X(LINKED, void, gluPerspective, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar))                \
    X(FETCHED, void, glMultiTexCoord2fARB, (GLenum target, GLfloat s, GLfloat t))                                   \
    X(FETCHED, void, glActiveTextureARB, (GLenum texture))                                                          \
    X(FETCHED, void, glClientActiveTextureARB, (GLenum texture))                                                    \
    X(FETCHED, void, glMultiTexCoord3fARB, (GLenum target, GLfloat s, GLfloat t, GLfloat r))                        \
    X(FETCHED, void, glMultiTexCoord4fARB, (GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q))             \
    X(FETCHED, void, glTexImage3D,                                                                                  \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth,           \
       GLint border, GLenum format, GLenum type, const void* pixels))                                               \
    X(FETCHED, void, glCopyTexSubImage3D,                                                                           \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLint x, GLint y, GLsizei width, \
       GLsizei height))                                                                                             \
    X(FETCHED, void, glBindRenderbufferEXT, (GLenum target, GLuint renderbuffer))                                   \
    X(FETCHED, void, glGenRenderbuffersEXT, (GLsizei n, GLuint* renderbuffers))                                     \
    X(FETCHED, void, glRenderbufferStorageEXT, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height)) \
    X(FETCHED, void, glBindFramebufferEXT, (GLenum target, GLuint framebuffer))                                     \
    X(FETCHED, void, glGenFramebuffersEXT, (GLsizei n, GLuint* framebuffers))                                       \
    X(FETCHED, GLenum, glCheckFramebufferStatusEXT, (GLenum target))                                                \
    X(FETCHED, void, glFramebufferTexture2DEXT,                                                                     \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))                            \
    X(FETCHED, void, glFramebufferRenderbufferEXT,                                                                  \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer))                           \
    X(FETCHED, void, glGenerateMipmapEXT, (GLenum target))                                                          \
    X(FETCHED, void, glDrawBuffersARB, (GLsizei n, const GLenum* bufs))                                             \
    X(FETCHED, void, glGenBuffersARB, (GLsizei n, GLuint* buffers))                                                 \
    X(FETCHED, void, glBindBufferARB, (GLenum target, GLuint buffer))                                               \
    X(FETCHED, void, glBufferDataARB, (GLenum target, GLsizeiptrARB size, const void* data, GLenum usage))          \
    X(FETCHED, void, glDeleteBuffersARB, (GLsizei n, const GLuint* buffers))                                        \
    X(FETCHED, GLhandleARB, glCreateShaderObjectARB, (GLenum shaderType))                                           \
    X(FETCHED, void, glShaderSourceARB,                                                                             \
      (GLhandleARB shaderObj, GLsizei count, const GLcharARB** string, const GLint* length))                        \
    X(FETCHED, void, glCompileShaderARB, (GLhandleARB shaderObj))                                                   \
    X(FETCHED, GLhandleARB, glCreateProgramObjectARB, (void))                                                       \
    X(FETCHED, void, glAttachObjectARB, (GLhandleARB containerObj, GLhandleARB obj))                                \
    X(FETCHED, void, glDeleteObjectARB, (GLhandleARB obj))                                                          \
    X(FETCHED, void, glLinkProgramARB, (GLhandleARB programObj))                                                    \
    X(FETCHED, void, glUseProgramObjectARB, (GLhandleARB programObj))                                               \
    X(FETCHED, void, glGetObjectParameterivARB, (GLhandleARB obj, GLenum pname, GLint* params))                     \
    X(FETCHED, void, glGetInfoLogARB, (GLhandleARB obj, GLsizei maxLength, GLsizei* length, GLcharARB* infoLog))    \
    X(FETCHED, GLint, glGetUniformLocationARB, (GLhandleARB programObj, const GLcharARB* name))                     \
    X(FETCHED, void, glGetActiveUniformARB,                                                                         \
      (GLhandleARB programObj, GLuint index, GLsizei maxLength, GLsizei* length, GLint* size, GLenum* type,      \
       GLcharARB* name))                                                                                            \
    X(FETCHED, void, glUniform1fARB, (GLint location, GLfloat v0))                                                  \
    X(FETCHED, void, glUniform3fARB, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2))                          \
    X(FETCHED, void, glUniform1iARB, (GLint location, GLint v0))                                                    \
    X(FETCHED, void, glDebugMessageCallback, (GLDEBUGPROC callback, const void* userParam))
