// The matrix stacks of the es3 profile: modelview, projection and one texture stack per unit,
// kept in software and changed as glMatrixMode, glPushMatrix, glRotatef, gluPerspective and
// their like change the driver's; each top carries a version the programs' uploads compare.
#include <cstring>

#include "engine/es3/es3.h"
#include "engine/es3/matrices.h"

namespace {

uint32_t nextVersion = 1;

float* top() {
    Es3MatrixStack* s = es3CurrentStack();
    return s->m[s->depth];
}

// Before a change of the current matrix: what is batched is drawn with the matrix it had.
float* changing() {
    es3Flush();
    es3CurrentStack()->version = es3NewMatrixVersion();
    return top();
}

}  // namespace

uint32_t es3NewMatrixVersion() { return ++nextVersion; }

Es3MatrixStack* es3CurrentStack() {
    switch (es3.state.matrixMode) {
    case GL_PROJECTION: return &es3.projection;
    case GL_TEXTURE: return &es3.texture[es3.state.activeUnit];
    default: return &es3.modelview;
    }
}

void APIENTRY es3_glMatrixMode(GLenum mode) { es3.state.matrixMode = mode; }

void APIENTRY es3_glLoadIdentity() { es3Identity(changing()); }

void APIENTRY es3_glPushMatrix() {
    Es3MatrixStack* s = es3CurrentStack();
    if (s->depth + 1 >= ES3_STACK_DEPTH) return es3SetError(GL_STACK_OVERFLOW);
    memcpy(s->m[s->depth + 1], s->m[s->depth], sizeof s->m[0]);
    s->depth++;
}

void APIENTRY es3_glPopMatrix() {
    Es3MatrixStack* s = es3CurrentStack();
    if (s->depth == 0) return es3SetError(GL_STACK_UNDERFLOW);
    changing();
    s->depth--;
}

void APIENTRY es3_glTranslatef(GLfloat x, GLfloat y, GLfloat z) { es3Translate(changing(), x, y, z); }
void APIENTRY es3_glScalef(GLfloat x, GLfloat y, GLfloat z) { es3Scale(changing(), x, y, z); }
void APIENTRY es3_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { es3Rotate(changing(), angle, x, y, z); }

void APIENTRY es3_glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                          GLdouble zFar) {
    es3Ortho(changing(), left, right, bottom, top, zNear, zFar);
}

void APIENTRY es3_gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    es3Ortho2D(changing(), left, right, bottom, top);
}

void APIENTRY es3_gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    es3Perspective(changing(), fovy, aspect, zNear, zFar);
}

void APIENTRY es3_gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
                            GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    es3LookAt(changing(), eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
}
