/*
 * Checks the orbit camera through the GL state it leaves behind. The tests that need a context
 * first size it to 160 by 90, build a camera with vornOrbitCamera, change a field or two and call
 * vornApplyCamera; they then project known points through the current matrices and viewport and
 * compare the result with the viewport's centre or edge. The aspect test also changes the settings
 * in the global appState, so it puts them back and publishes the screen again before it ends.
 */
#include "engine/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/state.h"
#include "engine/gl.h"
#include "engine/screen.h"
#include "tests/support/gl_context.h"

namespace {

struct Projected {
    double x, y;  // window coordinates
    GLint viewport[4];
};

// Takes the matrices and the viewport as they stand at the call, so it has to follow the
// vornApplyCamera under test. Window y counts upwards from the bottom of the window, and the depth
// in wz is dropped.
Projected project(double x, double y, double z) {
    GLdouble model[16], proj[16];
    Projected p;
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, p.viewport);
    double wz;
    gluProject(x, y, z, model, proj, p.viewport, &p.x, &p.y, &wz);
    return p;
}

double centreX(const Projected& p) { return p.viewport[0] + p.viewport[2] * 0.5; }
double centreY(const Projected& p) { return p.viewport[1] + p.viewport[3] * 0.5; }

TEST(Camera, OrbitPlacesTheEyeOnACircleAroundTheOrigin) {
    struct Case {
        float rot, dist, x, z;
    } cases[] = {
        {0.0f, 5.0f, 0.0f, 5.0f},
        {0.5f, 10.0f, 10.0f, 0.0f},
        {1.0f, 10.0f, 0.0f, -10.0f},
        {-0.5f, 2.0f, -2.0f, 0.0f},
    };
    // rot counts half turns: 0.5 at distance 10 is an angle of pi / 2, so x = 10 * sin = 10 and z
    // = 10 * cos = 0.
    for (const Case& c : cases) {
        Camera cam = vornOrbitCamera(c.rot, c.dist);
        EXPECT_NEAR(cam.eye[0], c.x, 1e-3) << c.rot;
        EXPECT_EQ(cam.eye[1], 0.0f);
        EXPECT_NEAR(cam.eye[2], c.z, 1e-3) << c.rot;
        // The engine's pi is slightly below the true one: the orbit uses it.
        EXPECT_EQ(cam.eye[0], (float)(std::sin(c.rot * 3.141582653589793) * c.dist));
    }
    Camera cam = vornOrbitCamera(1.0f, 10.0f);
    EXPECT_GT(cam.eye[0], 0.0f);  // sin of a value just below pi
    // The memcmp below pins the order of the fields as well as the defaults, such as 0.1, 1000 and
    // 90 at indices 12 to 14; a negative zero would fail too.
    const float expected[16] = {cam.eye[0], cam.eye[1], cam.eye[2], 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 1000, 90, 0};
    EXPECT_EQ(0, memcmp(&cam, expected, sizeof expected));
}

TEST(Camera, ApplyLooksFromTheEyeAtTheTargetWithTheFieldOfView) {
    testInitGL(160, 90);
    Camera cam = vornOrbitCamera(0.0f, 5.0f);
    cam.fov = 60.0f;
    vornApplyCamera(cam);

    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    GLfloat proj[16];
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    EXPECT_NEAR(proj[5], 1.0 / std::tan(30.0 * M_PI / 180.0), 1e-5);
    EXPECT_NEAR(proj[5] / proj[0], 16.0 / 9.0, 1e-5);

    Projected origin = project(0, 0, 0);
    EXPECT_NEAR(origin.x, centreX(origin), 1e-3);
    EXPECT_NEAR(origin.y, centreY(origin), 1e-3);
    // A point at the top edge of a 60 degree view, 5 units away.
    Projected top = project(0, 5.0 * std::tan(30.0 * M_PI / 180.0), 0);
    EXPECT_NEAR(top.y, origin.viewport[1] + origin.viewport[3], 1e-2);

    // The target turns the view without moving the eye.
    cam.target[0] = 2.0f;
    vornApplyCamera(cam);
    Projected shifted = project(2, 0, 0);
    EXPECT_NEAR(shifted.x, centreX(shifted), 1e-3);
}

TEST(Camera, RollTurnsThePictureCounterClockwise) {
    testInitGL(160, 90);
    Camera cam = vornOrbitCamera(0.0f, 5.0f);
    cam.roll = 90.0f;
    vornApplyCamera(cam);
    // Without roll +x is to the right; a quarter turn counter-clockwise moves it up.
    Projected p = project(1, 0, 0);
    EXPECT_NEAR(p.x, centreX(p), 1e-3);
    // At distance 5 with a field of 90 degrees the point lies 1 / 5 of the half height above the
    // centre, 9 pixels in a viewport 90 high.
    EXPECT_GT(p.y, centreY(p) + 1.0);
    cam.roll = -90.0f;
    vornApplyCamera(cam);
    p = project(1, 0, 0);
    EXPECT_LT(p.y, centreY(p) - 1.0);
}

TEST(Camera, OffsetShiftsTheProjectionInClipSpace) {
    testInitGL(160, 90);
    Camera cam = vornOrbitCamera(0.0f, 5.0f);
    cam.offset[0] = 0.5f;
    cam.offset[1] = -0.25f;
    vornApplyCamera(cam);
    Projected p = project(0, 0, 0);
    // Clip space is 2 wide, so an offset of 0.5 moves the picture by a quarter of the width, 40 of
    // 160 pixels.
    EXPECT_NEAR(p.x, centreX(p) + 0.25 * p.viewport[2], 1e-3);
    EXPECT_NEAR(p.y, centreY(p) - 0.125 * p.viewport[3], 1e-3);
}

TEST(Camera, EveryDisplayAspectProjectsAt16By9InTheLetterbox) {
    testInitGL(160, 90);
    DisplaySettings saved = appState.displaySettings;
    for (int choice = 0; choice < 3; choice++) {
        vornSetAspect(&appState.displaySettings, choice);
        vornPublishScreen();
        Camera cam = vornOrbitCamera(0.25f, 3.0f);
        vornApplyCamera(cam);
        GLfloat proj[16];
        glGetFloatv(GL_PROJECTION_MATRIX, proj);
        EXPECT_NEAR(proj[5] / proj[0], 16.0 / 9.0, 1e-5) << choice;
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        Viewport band = vornLetterbox(appState.displaySettings.width, appState.displaySettings.height, appState.displaySettings.aspectScale);
        EXPECT_EQ(vp[0], band.x);
        EXPECT_EQ(vp[1], band.y);
        EXPECT_EQ(vp[2], band.width);
        EXPECT_EQ(vp[3], band.height);
    }
    appState.displaySettings = saved;
    vornPublishScreen();
}

}  // namespace
