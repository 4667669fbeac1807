// Matrix maths for the es3 profile's software matrix stacks, and the GLU helpers the show calls,
// computed the way the legacy driver's matrix code and GLU compute them (float where they use float,
// double where they use double, the same order of operations), so both profiles draw the same frames.
// Matrices are float[16], column-major as GL keeps them: m[12..14] is the translation.
#pragma once

void es3Identity(float m[16]);
void es3Multiply(float out[16], const float a[16], const float b[16]);  // out = a * b; out may alias a or b

// Each of these multiplies m on the right, in place, as the GL call of the same name does to the current matrix.
void es3Translate(float m[16], float x, float y, float z);                   // glTranslatef
void es3Scale(float m[16], float x, float y, float z);                       // glScalef
void es3Rotate(float m[16], float angleDegrees, float x, float y, float z);  // glRotatef
// glOrtho; like the driver, leaves m as it is when a pair of planes coincides (in float).
void es3Ortho(float m[16], double left, double right, double bottom, double top, double zNear, double zFar);
void es3Ortho2D(float m[16], double left, double right, double bottom, double top);  // gluOrtho2D
// gluPerspective; leaves m as it is when zNear == zFar, the field of view is 0 or the aspect is 0.
void es3Perspective(float m[16], double fovy, double aspect, double zNear, double zFar);
void es3LookAt(float m[16], double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
               double upX, double upY, double upZ);  // gluLookAt

// Inverse of a general 4x4 matrix; false (out untouched) when it is singular. The matrix is sorted
// into the driver's kinds (identity, axis scale, affine, ...) and inverted by the kind's own method,
// as the driver does for the matrix behind gl_ModelViewMatrixInverse.
bool es3Invert(float out[16], const float m[16]);
// The normal matrix: the transpose of the inverse of the upper-left 3x3 of the modelview, column-major
// 3x3, taken from es3Invert's inverse as the driver takes gl_NormalMatrix; identity when singular.
void es3NormalMatrix(float out[9], const float modelview[16]);

// One step of the mipmap chain gluBuild2DMipmaps makes for an RGBA8 power-of-two image: w x h -> max(1,w/2) x
// max(1,h/2), with GLU's own averaging and rounding (a 2x2 box where both sides halve, a pair where one side is 1).
void es3HalveImage(const unsigned char* src, int w, int h, unsigned char* dst);
