// JPEG decoding: RGB rows top first, greyscale expanded to RGB, and damaged or missing
// files ending in a fatal report that names the file instead of leaving the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/jpeg.h"
#include "tests/support/gl_context.h"

static const unsigned char* pixelAt(const unsigned char* rgb, int width, int x, int y) {
    return rgb + ((size_t)y * width + x) * 3;
}

TEST(Jpeg, ColourImageDecodesTopRowFirst) {
    int w = 0, h = 0;
    unsigned char* rgb = vornDecodeJPEG("tests/fixtures/colour_640x480.jpg", &w, &h);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // Quadrant colours drawn by tools/make_test_images.py; the top left one is red.
    struct Probe {
        int x, y, r, g, b;
    } probes[] = {
        {160, 120, 220, 30, 30}, {480, 120, 30, 200, 40}, {160, 360, 40, 50, 210}, {480, 360, 230, 220, 40}};
    for (const Probe& p : probes) {
        const unsigned char* px = pixelAt(rgb, w, p.x, p.y);
        EXPECT_NEAR(px[0], p.r, 8) << p.x << "," << p.y;
        EXPECT_NEAR(px[1], p.g, 8) << p.x << "," << p.y;
        EXPECT_NEAR(px[2], p.b, 8) << p.x << "," << p.y;
    }
    free(rgb);
}

TEST(Jpeg, GreyscaleImageIsExpandedToRgb) {
    int w = 0, h = 0;
    unsigned char* rgb = vornDecodeJPEG("tests/fixtures/grey_64x64.jpg", &w, &h);
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    int distinct = 0;
    for (int i = 0; i < w * h; i++) {
        const unsigned char* px = rgb + i * 3;
        ASSERT_EQ(px[0], px[1]) << "pixel " << i;
        ASSERT_EQ(px[0], px[2]) << "pixel " << i;
        if (px[0] != rgb[0]) distinct++;
    }
    EXPECT_GT(distinct, w * h / 2);  // the ramp is there, not one grey
    // The ramp is (4x + 2y) mod 256: pixel (10, 5) is about 50.
    EXPECT_NEAR(pixelAt(rgb, w, 10, 5)[0], 50, 12);
    free(rgb);
}

TEST(Jpeg, UndecodableFilesAreFatalReportsNamingFileAndReason) {
    struct Case {
        const char* path;
        const char* reason;  // part of libjpeg's message, or null for the file-open report
    } cases[] = {
        {"tests/fixtures/not_a_jpeg.jpg", "Not a JPEG file"},
        {"tests/fixtures/truncated.jpg", "missing SOS marker"},
        {"tests/fixtures/huge_header.jpg", "image too large (30258x60422)"},  // refused before allocating
        {"tests/fixtures/no_such_image.jpg", nullptr},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        int w = -1, h = -1;
        unsigned char* rgb = vornDecodeJPEG(c.path, &w, &h);
        EXPECT_EQ(rgb, nullptr) << c.path;
        EXPECT_EQ(w, 0) << c.path;
        EXPECT_EQ(h, 0) << c.path;
        ASSERT_EQ(capture.reports.size(), 1u) << c.path;
        EXPECT_EQ(capture.reports[0].icon, PLATFORM_ICON_ERROR);
        const std::string& text = capture.reports[0].text;
        if (!c.reason) {
            EXPECT_EQ(text, std::string("error opening file: ") + c.path);
            continue;
        }
        std::string prefix = std::string("error decoding JPEG file ") + c.path + ": ";
        EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
        EXPECT_GT(text.size(), prefix.size()) << "libjpeg's reason is missing: " << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    // The decoder is usable again after a failure.
    int w = 0, h = 0;
    unsigned char* rgb = vornDecodeJPEG("tests/fixtures/grey_64x64.jpg", &w, &h);
    EXPECT_NE(rgb, nullptr);
    EXPECT_EQ(w, 64);
    free(rgb);
}
