// The noise particle cloud: the integer value noise (permutation, lattice values, smoothstep
// blend), the rejection-sampled ball, and frames of the effect on a headless context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/random.h"
#include "demo/noiseparticles.h"
#include "demo/timeline.h"
#include "engine/capabilities.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "show/registry.h"
#include "tests/support/effect_scene.h"
#include "tests/support/gl_context.h"

static uint32_t advanced(uint32_t s, long n) {
    for (long i = 0; i < n; i++) s = s * 69069u + 1u;
    return s;
}

TEST(ValueNoise, PermutationIsBuiltOnceFromTheFirstCall) {
    noisePermutationBuilt = 0;
    vornRandState = 31337;
    valueNoise3(5000, 7000, 9000);
    EXPECT_EQ(vornRandState, advanced(31337, 1024));  // 1024 draws, nothing else
    std::vector<int> seen(NOISE_PERMUTATION, 0);
    for (int v : noisePermutation) {
        ASSERT_GE(v, 0);
        ASSERT_LT(v, NOISE_PERMUTATION);
        seen[v]++;
    }
    for (int i = 0; i < NOISE_PERMUTATION; i++) EXPECT_EQ(seen[i], 1) << i;
    int identity = 0;
    for (int i = 0; i < NOISE_PERMUTATION; i++) identity += noisePermutation[i] == i;
    EXPECT_LT(identity, 20) << "the exchanges shuffled it";

    valueNoise3(1, 2, 3);
    EXPECT_EQ(vornRandState, advanced(31337, 1024)) << "built only once";
}

TEST(ValueNoise, LatticePointsAndTheSmoothstepBlend) {
    const int* P = noisePermutation;
    valueNoise3(0, 0, 0);
    EXPECT_EQ(valueNoise3(0, 0, 0), P[P[P[0]]]);
    EXPECT_EQ(noiseLattice(0, 0, 0), P[P[P[0]]]);
    EXPECT_EQ(noiseLattice(3, 5, 7), P[(P[(P[7] + 5) & 1023] + 3) & 1023]);

    // Whole cells, negative ones included (arithmetic shifts), and wrapping after 1024 cells.
    const int cells[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 2, 5}, {7, -3, -9}, {1030, 4, 2}};
    for (const auto& c : cells)
        EXPECT_EQ(valueNoise3(c[0] * 1024, c[1] * 1024, c[2] * 1024), noiseLattice(c[0], c[1], c[2]))
            << c[0] << " " << c[1] << " " << c[2];
    EXPECT_EQ(noiseLattice(1030, 4, 2), noiseLattice(6, 4, 2));

    // Along x inside the first cell: (L0 (1024 - s) + L1 s) >> 10 with s the faded fraction.
    const int l0 = noiseLattice(0, 0, 0), l1 = noiseLattice(1, 0, 0);
    const int fades[][2] = {{0, 0}, {256, 160}, {512, 512}, {768, 864}, {1023, 1023}};
    for (const auto& f : fades)
        EXPECT_EQ(valueNoise3(f[0], 0, 0), (l0 * (1024 - f[1]) + l1 * f[1]) >> 10) << "fraction " << f[0];
}

TEST(ValueNoise, StaysInRangeAndVariesSmoothly) {
    vornRandState = 5;
    int lo = 1023, hi = 0, biggestStep = 0;
    for (int i = 0; i < 20000; i++) {
        int x = vornRand() * 7 - 100000, y = vornRand() * 3, z = vornRand() - 16384;
        int n = valueNoise3(x, y, z);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
        biggestStep = std::max(biggestStep, std::abs(valueNoise3(x + 1, y, z) - n));
        biggestStep = std::max(biggestStep, std::abs(valueNoise3(x, y, z + 1) - n));
    }
    EXPECT_GE(lo, 0);
    EXPECT_LE(hi, 1023);
    EXPECT_LT(lo, 100);
    EXPECT_GT(hi, 900);
    EXPECT_LE(biggestStep, 4);  // a 1/1024 step of a smoothstep of slope at most 1.5 per cell
}

TEST(NoiseCloud, PointsFillABallDenserTowardsTheCentre) {
    const int count = 4000;
    std::vector<float> points(count * 3, 1e9f);
    valueNoise3(0, 0, 0);  // the permutation takes its draws once, before any point
    vornRandState = 2024;
    noiseCloudPoints(points.data(), count);
    uint32_t end = vornRandState;

    double sumRadius = 0;
    for (int i = 0; i < count; i++) {
        float* p = &points[3 * i];
        double r = std::sqrt((double)p[0] * p[0] + (double)p[1] * p[1] + (double)p[2] * p[2]);
        // A candidate lies within 768 of the centre; the jitter adds under 8.004 per axis.
        ASSERT_LT(r, 768 + 8.004 * std::sqrt(3.0)) << i;
        sumRadius += r;
    }
    // A uniform ball of radius 768 has mean radius 576; the weighting pulls the points inwards.
    EXPECT_LT(sumRadius / count, 540);
    EXPECT_GT(sumRadius / count, 250);

    // Draws: three per candidate and three per accepted point; about 7 % of candidates pass.
    uint32_t s = 2024;
    long draws = 0;
    while (s != end && draws < 100000000) s = s * 69069u + 1u, draws++;
    ASSERT_EQ(draws % 3, 0);
    long candidates = draws / 3 - count;
    EXPECT_GT((double)count / candidates, 0.04);
    EXPECT_LT((double)count / candidates, 0.11);
}

// The sampling as the rule states it: every candidate goes through the noise.
static void referenceCloudPoints(float* points, int count) {
    for (int accepted = 0; accepted < count;) {
        int x = vornRand() % 2048, y = vornRand() % 2048, z = vornRand() % 2048;
        int n = valueNoise3(8 * x, 8 * y, 8 * z);
        int dx = x - 1024, dy = y - 1024, dz = z - 1024;
        double d = std::sqrt((double)(dx * dx + dy * dy + dz * dz));
        if ((float)((2.0 - d / 512.0) * (float)(n / 1024.0)) > 0.5f) {
            points[3 * accepted] = (float)dx + 8.0f * vornRandf();
            points[3 * accepted + 1] = (float)dy + 8.0f * vornRandf();
            points[3 * accepted + 2] = (float)dz + 8.0f * vornRandf();
            accepted++;
        }
    }
}

// Candidates refused early by their distance give the same points and draws, and the permutation
// still takes its draws at the first candidate, whether that one is near or far.
TEST(NoiseCloud, SameDrawsAndPointsAsEvaluatingEveryCandidate) {
    auto firstCandidateFar = [](uint32_t s) {
        int c[3];
        for (int& v : c) s = s * 69069u + 1u, v = (int)(s >> 17) % 2048 - 1024;
        return c[0] * c[0] + c[1] * c[1] + c[2] * c[2] >= 768 * 768;
    };
    uint32_t near = 1, far = 1;
    while (firstCandidateFar(near)) near++;
    while (!firstCandidateFar(far)) far++;
    for (uint32_t seed : {near, far}) {
        const int count = 3000;
        std::vector<float> fast(count * 3), plain(count * 3);
        noisePermutationBuilt = 0;
        vornRandState = seed;
        noiseCloudPoints(fast.data(), count);
        uint32_t fastEnd = vornRandState;
        noisePermutationBuilt = 0;
        vornRandState = seed;
        referenceCloudPoints(plain.data(), count);
        EXPECT_EQ(fastEnd, vornRandState) << seed;
        EXPECT_EQ(fast, plain) << seed;
    }
}

// ---------------------------------------------------------------- frames of the effect

static const int W = 160, H = 90;

class NoiseParticlesFrame : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testInitGL(W, H);
        testParticleChecks();
        noiseParticlesInit();
        testParticleScene(W, H);
        testSetTrack(trackCamDist, 2000);
        testSetTrack(trackCamYpos, 300);
        testSetTrack(trackCamFov, 55);
        testSetTrack(trackPdeformFrq, 0.01f);
    }
    std::vector<unsigned char> frame(float pattern) { return testRenderFrame(noiseParticlesRender, pattern); }
};

TEST_F(NoiseParticlesFrame, AMillionPointsDrawnAndMoved) {
    ASSERT_EQ(noiseParticlesCloud.count, NOISE_POINTS);
    ASSERT_EQ(noiseParticlesState.homeTarget->width, 1024);
    // Start positions: every texel holds a point of the ball.
    std::vector<float> home = testReadTexels(noiseParticlesState.homeTarget);
    for (int i = 0; i < NOISE_POINTS; i += 4099) {
        double r = std::sqrt(home[4 * i] * home[4 * i] + home[4 * i + 1] * home[4 * i + 1] +
                             home[4 * i + 2] * home[4 * i + 2]);
        ASSERT_LT(r, 782) << i;
        ASSERT_EQ(home[4 * i + 3], 1.0f);
    }

    testSetTrack(trackPdeformPow, 0);
    testSetTrack(trackPdeformRet, 1);
    std::vector<unsigned char> first = frame(48.0f);
    long lo = 255 * 3, hi = 0, centre = 0, corner = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const unsigned char* p = &first[4 * (y * W + x)];
            long v = p[0] + p[1] + p[2];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            if (std::abs(x - W / 2) < 10 && std::abs(y - H / 2) < 10) centre += v;
            if (x < 20 && y < 20) corner += v;
        }
    EXPECT_GT(hi, 60) << "not black";
    EXPECT_GT(hi - lo, 60) << "not one flat colour";
    EXPECT_NE(centre, corner) << "the ball in the middle differs from the sky";

    // With the pull home at 1 the points stay at their start positions.
    std::vector<float> now = testReadTexels(noiseParticlesState.currentTarget);
    for (int i = 0; i < NOISE_POINTS; i += 4099)
        for (int k = 0; k < 3; k++) ASSERT_NEAR(now[4 * i + k], home[4 * i + k], 1e-3) << i;

    // Deforming without a pull home moves them, and the picture follows.
    testSetTrack(trackPdeformPow, 40);
    testSetTrack(trackPdeformRet, 0);
    frame(48.5f);
    std::vector<unsigned char> moved = frame(49.0f);
    now = testReadTexels(noiseParticlesState.currentTarget);
    double travelled = 0;
    for (int i = 0; i < NOISE_POINTS; i += 4099)
        for (int k = 0; k < 3; k++) travelled += std::fabs(now[4 * i + k] - home[4 * i + k]);
    EXPECT_GT(travelled / (NOISE_POINTS / 4099), 1.0);
    long changed = 0;
    for (int i = 0; i < W * H * 4; i++) changed += std::abs(moved[i] - first[i]) > 24;
    EXPECT_GT(changed, W * H / 50);
}
