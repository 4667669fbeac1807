// The worm effect: segment layout along the loop, wrapping onto the next stretch of the curves,
// the fog and distortion attributes, and whole frames drawn through a real GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "base/constants.h"
#include "demo/timeline.h"
#include "demo/worm.h"
#include "engine/mesh.h"
#include "engine/shader.h"
#include "engine/target.h"
#include "show/registry.h"
#include "tests/support/gl_context.h"

static const int W = 160, H = 90;
static const double LOOP_PATTERNS = 75.0 / (8 * VORN_PI);  // patterns for one trip through the loop

struct Snapshot {
    std::vector<float> positions, sizes, colors, attribA, attribB;
};
static Snapshot update(float t) {
    wormUpdate(t);
    return Snapshot{{worm.positions, worm.positions + 3 * WORM_SEGMENTS},
                    {worm.sizeFactors, worm.sizeFactors + WORM_SEGMENTS},
                    {worm.colors, worm.colors + 4 * WORM_SEGMENTS},
                    {worm.attribA, worm.attribA + 3 * WORM_SEGMENTS},
                    {worm.attribB, worm.attribB + 3 * WORM_SEGMENTS}};
}

class Worm : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testInitGL(W, H);
        registerTracks("tests/fixtures/no-such-folder/sync");
        wormInit();
    }
    void SetUp() override {
        for (int i = 0; i < SYNC_TRACK_COUNT; i++) testSetTrack(*syncTrackHandle(i), 0);
        testSetTrack(trackWormRadius, 1);
    }
};

TEST_F(Worm, SegmentsSpreadAlongTheLoopAndTaperAtTheEntry) {
    testSetTrack(trackWormRadius, 0);
    Snapshot s = update(0);
    for (int i = 0; i < WORM_SEGMENTS; i++) {
        EXPECT_NEAR(s.positions[3 * i], 0.3 * i - 37.5, 1e-4) << i;
        EXPECT_EQ(s.positions[3 * i + 1], 0) << i;  // radius 0: on the x axis
        EXPECT_EQ(s.positions[3 * i + 2], 0) << i;
        EXPECT_EQ(worm.directions[3 * i], 0);
        EXPECT_EQ(worm.directions[3 * i + 1], 1);
        EXPECT_EQ(worm.directions[3 * i + 2], 0);
        EXPECT_EQ(s.attribB[3 * i], 0);
        if (i < 239) {
            EXPECT_NEAR(s.sizes[i], 1, 1e-6) << i;
        }
    }
    // The last ones shrink towards the entry end; segment 249 (phase 74.7) is small.
    EXPECT_NEAR(s.sizes[249], std::sin(0.096 * VORN_PI / 2), 1e-4);
    for (int i = 240; i < WORM_SEGMENTS; i++) EXPECT_LT(s.sizes[i], s.sizes[i - 1]) << i;
}

TEST_F(Worm, CurveStartsOnTheZAxisAndScalesWithRadius) {
    Snapshot one = update(0);
    // Segment 0 at t = 0 has k = 0: both angles vanish, so it sits at (x, 0, R).
    EXPECT_NEAR(one.positions[1], 0, 1e-6);
    EXPECT_NEAR(one.positions[2], 5.25, 1e-5);
    testSetTrack(trackWormRadius, 2);
    Snapshot two = update(0);
    for (int i = 0; i < 3 * WORM_SEGMENTS; i++)
        if (i % 3) {
            EXPECT_NEAR(two.positions[i], 2 * one.positions[i], 1e-4) << i;
        }
    // B carries the segment's place on its curve.
    for (int i = 0; i < WORM_SEGMENTS; i++) {
        EXPECT_EQ(two.attribB[3 * i + 1], two.positions[3 * i + 1]);
        EXPECT_EQ(two.attribB[3 * i + 2], two.positions[3 * i + 2]);
    }
}

TEST_F(Worm, EvenAndOddSegmentsFollowTwoCurves) {
    testSetTrack(trackWormRadius, 2);
    Snapshot s = update(0.4f);
    // Within one strand neighbours (i, i + 2) are close; across strands (i, i + 1) they drift apart.
    double sameStrand = 0, otherStrand = 0;
    for (int i = 0; i + 2 < WORM_SEGMENTS; i++) {
        auto dist = [&](int a, int b) {
            double dy = s.positions[3 * a + 1] - s.positions[3 * b + 1];
            double dz = s.positions[3 * a + 2] - s.positions[3 * b + 2];
            return std::sqrt(dy * dy + dz * dz);
        };
        sameStrand += dist(i, i + 2);
        otherStrand += dist(i, i + 1);
    }
    EXPECT_GT(otherStrand, 3 * sameStrand);
}

TEST_F(Worm, SegmentsTravelThenReenterOnTheNextStretch) {
    testSetTrack(trackWormAddtime, 0.3f);
    for (float t : {0.0f, 0.7f, 5.0f, 33.3f, 69.9f}) {
        Snapshot s = update(t);
        for (int i = 0; i < WORM_SEGMENTS; i++) {
            EXPECT_GE(s.positions[3 * i], -37.5f) << t << " " << i;
            EXPECT_LT(s.positions[3 * i], 37.5f) << t << " " << i;
        }
        EXPECT_FLOAT_EQ(s.attribB[0], (float)(t * VORN_PI * 8));
    }

    // A short step: segments that did not wrap moved towards -x and kept y and z.
    Snapshot a = update(1.3f), b = update(1.31f);
    int wrapped = 0;
    for (int i = 0; i < WORM_SEGMENTS; i++) {
        if (b.positions[3 * i] > a.positions[3 * i]) {
            wrapped++;
            continue;
        }
        EXPECT_NEAR(a.positions[3 * i] - b.positions[3 * i], 0.01 * 8 * VORN_PI, 1e-3) << i;
        EXPECT_EQ(a.positions[3 * i + 1], b.positions[3 * i + 1]) << i;
        EXPECT_EQ(a.positions[3 * i + 2], b.positions[3 * i + 2]) << i;
    }
    EXPECT_LE(wrapped, 1);

    // One whole trip: the same places along x, but the next stretch of the curves.
    Snapshot c = update((float)(1.3 + LOOP_PATTERNS));
    int moved = 0;
    for (int i = 0; i < WORM_SEGMENTS; i++) {
        EXPECT_NEAR(c.positions[3 * i], a.positions[3 * i], 2e-3) << i;
        EXPECT_NEAR(c.sizes[i], a.sizes[i], 2e-3) << i;
        if (std::fabs(c.positions[3 * i + 1] - a.positions[3 * i + 1]) > 0.1f) moved++;
    }
    EXPECT_GT(moved, WORM_SEGMENTS / 2);
}

TEST_F(Worm, AddtimeBendsTheCurvesPeriodically) {
    testSetTrack(trackWormAddtime, 0);
    Snapshot base = update(2.0f);
    testSetTrack(trackWormAddtime, 2);  // sin(2 pi) = 0: the same bend
    Snapshot same = update(2.0f);
    testSetTrack(trackWormAddtime, 0.5f);
    Snapshot bent = update(2.0f);
    int differ = 0;
    for (int i = 0; i < 3 * WORM_SEGMENTS; i++) {
        EXPECT_NEAR(same.positions[i], base.positions[i], 1e-3) << i;
        if (std::fabs(bent.positions[i] - base.positions[i]) > 0.05f) differ++;
    }
    EXPECT_GT(differ, WORM_SEGMENTS);
}

TEST_F(Worm, FogAndDistortionFeedColourAndAttributes) {
    struct Case {
        float fog, distort;
    };
    for (Case c : {Case{0, 0}, Case{0, 2}, Case{3, 0}, Case{3, 0.7f}, Case{8, 1}, Case{12, 0}}) {
        testSetTrack(trackWormFogdist, c.fog);
        testSetTrack(trackWormDistort, c.distort);
        float t = 0.25f;
        Snapshot s = update(t);
        for (int i = 0; i < WORM_SEGMENTS; i++) {
            double p = (s.positions[3 * i] + 37.5) / 75;
            double alpha = std::min(std::max((c.fog - 4 * p) * 0.5, 0.0), 1.0);
            double beta = std::min(std::max((8 - c.fog) * 0.25 + 0.25 * p, 0.0), 1.0);
            double w = 1 + 0.5 * std::sin((0.25 * i + t) * VORN_PI);
            for (int ch = 0; ch < 4; ch++) EXPECT_NEAR(s.colors[4 * i + ch], beta, 1e-5) << c.fog << " " << i;
            EXPECT_NEAR(s.attribA[3 * i], 0.25 * std::sin(0.239 * i), 1e-6) << i;
            EXPECT_NEAR(s.attribA[3 * i + 1], alpha, 1e-5) << c.fog << " " << i;
            EXPECT_NEAR(s.attribA[3 * i + 2], 3 * alpha + w * c.distort, 1e-4) << c.fog << " " << i;
        }
    }
    // The two ends of the scale: no fog gives white segments without heat; full fog leaves
    // only the far end faintly visible.
    testSetTrack(trackWormFogdist, 0);
    Snapshot clear = update(0);
    EXPECT_EQ(clear.colors[4 * 100], 1);
    EXPECT_EQ(clear.attribA[3 * 100 + 1], 0);
    testSetTrack(trackWormFogdist, 8);
    Snapshot fogged = update(0);
    EXPECT_NEAR(fogged.colors[4 * 100], (0.3 * 100) / 300, 1e-5);
}

// Whole frames: the worm over the tunnel, through the real shader and the half-size target.
class WormFrame : public Worm {
protected:
    static void SetUpTestSuite() {
        Worm::SetUpTestSuite();
        shared.mainTarget = vornCreateTarget(W, H, 0);
        shared.halfTarget = vornCreateTarget(W / 2, H / 2, 0);
        shared.tubeMesh = vornCreateTube(4, 32, VORN_MESH_TANGENTS);
        shaderWorm = vornLoadShader("worm", "data/raycube.vs", "data/worm.fs", "");
        wormLoadTextures();
    }
    void SetUp() override {
        Worm::SetUp();
        testSetTrack(trackCamRot, 0.3f);
        testSetTrack(trackCamDist, 30);
        testSetTrack(trackCamYpos, 8);
        testSetTrack(trackCamFov, 75);
        testSetTrack(trackWormRadius, 1.5f);
        testSetTrack(trackWormFogdist, 2);
        testSetTrack(trackWormDistort, 0.5f);
    }
    // Draws one frame into the main target and reads it back.
    std::vector<unsigned char> frame(float t) {
        vornPushTarget(shared.mainTarget);
        wormRender(t);
        EXPECT_EQ(targetDepth, 1);
        EXPECT_EQ(targetStack[targetDepth], shared.mainTarget);
        std::vector<unsigned char> pixels(W * H * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        vornPopTarget();
        return pixels;
    }
    static int differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24) n++;
        return n;
    }
};

TEST_F(WormFrame, WormOverTheTunnelMovesWithTime) {
    ASSERT_NE(shaderWorm, 0u);
    std::vector<unsigned char> a = frame(60.0f);
    std::set<int> colours;
    long sum = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        colours.insert(a[i] << 16 | a[i + 1] << 8 | a[i + 2]);
        sum += a[i] + a[i + 1] + a[i + 2];
    }
    EXPECT_GT(colours.size(), 200u);
    EXPECT_GT(sum, (long)W * H * 3 * 40);  // a lit tunnel, not a dark frame

    // Fully fogged segments are transparent: what remains is the tunnel alone.
    testSetTrack(trackWormFogdist, 20);
    std::vector<unsigned char> tunnel = frame(60.0f);
    int worm = differing(a, tunnel);
    EXPECT_GT(worm, W * H / 100) << "the worm covers part of the picture";
    EXPECT_LT(worm, W * H * 9 / 10);

    testSetTrack(trackWormFogdist, 2);
    std::vector<unsigned char> later = frame(60.25f);
    EXPECT_GT(differing(a, later), W * H / 200) << "the worm moves between frames";
    EXPECT_EQ(differing(a, frame(60.0f)), 0) << "a frame depends only on t and the tracks";
}

TEST_F(WormFrame, TunnelSlidesWithTunneladd) {
    testSetTrack(trackWormFogdist, 20);
    std::vector<unsigned char> a = frame(61.0f);
    testSetTrack(trackWormTunneladd, 40);
    EXPECT_GT(differing(a, frame(61.0f)), W * H / 20);
}
