// The sync camera: every one of its eight tracks lands in its own field of the camera.
#include "show/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/constants.h"
#include "show/registry.h"
#include "tests/support/gl_context.h"

TEST(SyncCamera, EachTrackSetsItsOwnField) {
    registerTracks("tests/fixtures/no-such-folder/sync");
    // Distinct values, none 0, 1 or a default: a swapped or dropped track changes the camera.
    testSetTrack(trackCamRot, 0.3f);
    testSetTrack(trackCamDist, 7.0f);
    testSetTrack(trackCamYpos, 2.5f);
    testSetTrack(trackCamFov, 47.0f);
    testSetTrack(trackCamTilt, 11.0f);
    testSetTrack(trackTgtX, 1.25f);
    testSetTrack(trackTgtY, -3.5f);
    testSetTrack(trackTgtZ, 0.625f);
    Camera c = setSyncCamera();
    double a = 0.3f * VORN_PI;
    EXPECT_FLOAT_EQ(c.eye[0], (float)(std::sin(a) * 7.0));
    EXPECT_EQ(c.eye[1], 2.5f);
    EXPECT_FLOAT_EQ(c.eye[2], (float)(std::cos(a) * 7.0));
    EXPECT_EQ(c.target[0], 1.25f);
    EXPECT_EQ(c.target[1], -3.5f);
    EXPECT_EQ(c.target[2], 0.625f);
    EXPECT_EQ(c.fov, 47.0f);
    EXPECT_EQ(c.roll, 11.0f);
    // What no track sets keeps the orbit camera's values.
    EXPECT_EQ(c.up[0], 0.0f);
    EXPECT_EQ(c.up[1], 1.0f);
    EXPECT_EQ(c.up[2], 0.0f);
    EXPECT_EQ(c.offset[0], 0.0f);
    EXPECT_EQ(c.offset[1], 0.0f);
    EXPECT_EQ(c.near, 0.1f);
    EXPECT_EQ(c.far, 1000.0f);
}
