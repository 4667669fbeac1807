// The renderer class: software rasterisers are told from graphics cards by the driver's
// GL_RENDERER text, and VORN_RENDERER overrides the driver for tests and traces.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/capabilities.h"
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
