/*
 * Fills camera records and loads them into the fixed-function matrices. vornApplyCamera relies on
 * vornPerspective leaving an identity modelview selected, onto which gluLookAt multiplies the
 * view.
 */
#include "engine/camera.h"

#include <cmath>

#include "base/constants.h"
#include "engine/gl.h"
#include "engine/screen.h"
#include "engine/target.h"

Camera vornOrbitCamera(float rot, float dist) {
    Camera c = {};
    double a = rot * VORN_PI;
    c.eye[0] = (float)(std::sin(a) * dist);
    c.eye[1] = 0.0f;
    c.eye[2] = (float)(std::cos(a) * dist);
    c.up[1] = 1.0f;
    c.near = 0.1f;
    c.far = 1000.0f;
    c.fov = 90.0f;
    return c;
}

void vornPerspective(float fov, float offsetX, float offsetY, float near, float far, float roll) {
    vornSetViewport();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Multiplied in before the perspective, so it shifts the projected picture: an offset of 0.5
    // moves it by a quarter of its width.
    glTranslatef(offsetX, offsetY, 0.0f);
    // aspect / aspectScale is 16/9 (up to rounding) for every physical display aspect.
    float aspect = vornScreen.aspect / vornScreen.aspectScale;
    gluPerspective(fov, aspect, near, far);
    // Comes after the perspective in the matrix product, so it turns eye space and the aspect
    // ratio does not skew it.
    glRotatef(roll, 0.0f, 0.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void vornApplyCamera(Camera camera) {
    vornPerspective(camera.fov, camera.offset[0], camera.offset[1], camera.near, camera.far, camera.roll);
    gluLookAt(camera.eye[0], camera.eye[1], camera.eye[2], camera.target[0], camera.target[1], camera.target[2],
              camera.up[0], camera.up[1], camera.up[2]);
}
