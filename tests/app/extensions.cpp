// The capability checks on a driver that lacks what they ask for, under the developer
// override: each failed check is reported and claims nothing. The extension string is fixed
// when the context is made, so this program's context is made without those extensions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/extensions.h"
#include "engine/capabilities.h"
#include "engine/state.h"
#include "tests/support/gl_context.h"

TEST(CapabilityChecks, AFailedCheckUnderTheOverrideClaimsNothing) {
    // Mesa reads this when it makes the context: the leading '-' takes an extension away.
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_cube_map", 1);
    ReportCapture capture;
    testInitGL(64, 36);
    ASSERT_FALSE(vornHasExtension("GL_ARB_texture_cube_map")) << "the driver ignored the override";
    EXPECT_TRUE(capture.contains("Required extension GL_ARB_texture_cube_map not supported, see you in another computer."))
        << capture.last();
    EXPECT_EQ(hasCubeMap, 0);
    // The state resets run on without touching cube-map state.
    while (glGetError() != GL_NO_ERROR) {
    }
    vornResetState(&vornBlack);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
