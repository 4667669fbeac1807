// The renderer class: software rasterisers are told from graphics cards by the driver's
// GL_RENDERER text, and VORN_RENDERER overrides the driver for tests and traces; the legacy
// extensions the es3 profile answers the checks with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/capabilities.h"
#include "engine/es3/es3.h"
#include "tests/support/gl_context.h"

TEST(RendererClass, SoftwareRasterisersAreToldFromGraphicsCards) {
    struct Case {
        const char* renderer;
        int software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 1},
        {"softpipe", 1},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", 1},
        {"Software Rasterizer", 1},
        {"GDI Generic", 1},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 0},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", 0},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vornRendererIsSoftware(c.renderer), c.software) << (c.renderer ? c.renderer : "(null)");
}

TEST(RendererClass, TheEnvironmentOverridesTheDriver) {
    testInitGL(64, 36);
    struct Case {
        const char* value;
        int software;
    };
    // Mesa's software rasteriser is what these tests run on.
    const Case cases[] = {{"hardware", 0}, {"software", 1}, {nullptr, 1}, {"gpu", 1}};
    for (const Case& c : cases) {
        if (c.value) setenv("VORN_RENDERER", c.value, 1);
        else unsetenv("VORN_RENDERER");
        vornSoftwareRenderer = -1;
        vornDetectRenderer();
        EXPECT_EQ(vornSoftwareRenderer, c.software) << (c.value ? c.value : "unset");
    }
    unsetenv("VORN_RENDERER");
}

// On the es3 profile the checks read the legacy extensions that ES 3.0 and the driver's own
// give: float render targets only with a driver's colour-buffer extension (32 or 16 bits),
// debug output only with KHR_debug, and never a name inside another name.
TEST(Es3Capabilities, LegacyExtensionsFollowTheDriversOwn) {
    const struct {
        const char* driver;
        bool floats, debug;
    } cases[] = {
        {"GL_EXT_color_buffer_float GL_KHR_debug", true, true},
        {"GL_OES_texture_float GL_EXT_color_buffer_half_float", true, false},
        {"GL_OES_texture_float GL_EXT_color_buffer_float_extra GL_KHR_debug_output", false, false},
        {"", false, false},
        {nullptr, false, false},
    };
    for (const auto& c : cases) {
        std::string legacy = " " + es3LegacyExtensions(c.driver) + " ";
        SCOPED_TRACE(c.driver ? c.driver : "(null)");
        for (const char* core : {"GL_ARB_multitexture", "GL_ARB_texture_cube_map", "GL_EXT_framebuffer_object",
                                 "GL_ARB_draw_buffers", "GL_ARB_vertex_buffer_object", "GL_ARB_point_sprite"})
            EXPECT_NE(legacy.find(std::string(" ") + core + " "), std::string::npos) << core;
        EXPECT_EQ(legacy.find(" GL_ARB_texture_float ") != std::string::npos, c.floats);
        EXPECT_EQ(legacy.find(" GL_KHR_debug ") != std::string::npos, c.debug);
    }
}
