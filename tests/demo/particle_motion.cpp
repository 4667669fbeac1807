// The particle clouds' motion against the frame rate: the show's own "pdeform" tracks drive
// each cloud from its first row on the virtual clock, and the spread of the points from home
// at two rows must come out the same whether frames come 25, 60 or 144 times a second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/constants.h"
#include "base/random.h"
#include "demo/modelparticles.h"
#include "demo/noiseparticles.h"
#include "demo/particles.h"
#include "engine/obj.h"
#include "engine/post.h"
#include "engine/shader.h"
#include "show/registry.h"
#include "sync/track.h"
#include "tests/support/gl_context.h"

TEST(ParticleReturn, ScalesWithTheStepAndKeepsNoneAndAll) {
    struct Case {
        float rate, step, expected;
    };
    const float sixtieth = 40.0f / 60.0f;  // 1/60 s in 25 ms units
    const Case cases[] = {
        {0.1f, sixtieth, 0.1f},                     // unchanged at 60 frames a second
        {0.1f, 2 * sixtieth, 1 - 0.9f * 0.9f},      // two sixtieths: two pulls
        {0.1f, 1.0f, (float)(1 - pow(0.9, 1.5))},   // 40 frames a second
        {0.0f, 5.0f, 0.0f},  {-1.0f, 1.0f, 0.0f},   // no pull
        {1.0f, 0.01f, 1.0f}, {3.0f, 1.0f, 1.0f},    // straight home
        {0.5f, 0.0f, 0.0f},                         // no time, no pull
    };
    for (const Case& c : cases)
        EXPECT_NEAR(particleReturnRate(c.rate, c.step), c.expected, 1e-5) << c.rate << " at step " << c.step;
}

TEST(ParticleReturn, ALongStepOfASteadyPushLandsWhereSixtiethsWould) {
    // A constant push p per sixtieth with a pull r each: x <- (1 - r)(x + p), from x = 0.
    const float sixtieth = 40.0f / 60.0f;
    for (float rate : {0.01f, 0.1f, 0.5f})
        for (int n : {1, 2, 5}) {
            double x = 0;
            for (int i = 0; i < n; i++) x = (1 - rate) * (x + 1.0);
            float step = n * sixtieth;
            double push = n * particlePushScale(rate, step);  // the push grows with the step
            EXPECT_NEAR((1 - particleReturnRate(rate, step)) * push, x, 1e-4 * n) << rate << " over " << n;
        }
    EXPECT_FLOAT_EQ(particlePushScale(0.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(particlePushScale(1.0f, 2.0f), 1.0f);
}

static double rmsFromHome(ParticleState* state, int count) {
    std::vector<float> now = testReadTexels(state->currentTarget), home = testReadTexels(state->homeTarget);
    double sum = 0;
    for (int i = 0; i < count; i++)
        for (int k = 0; k < 3; k++) {
            double d = (double)now[4 * i + k] - home[4 * i + k];
            sum += d * d;
        }
    return sqrt(sum / count);
}

struct CloudRun {
    const char* name;
    DeformPass deform;
    double timeScale;  // the deform pass's time is this x the pattern position
    int startRow;      // where "fxnum" first selects the cloud
    int rows[2];       // where the spread is measured
};

// Runs the cloud from its first row to the later measuring row at fps frames a second, as
// the capture's virtual clock would, and returns the spread at both measuring rows.
static std::vector<double> spread(const CloudRun& run, const std::vector<float>& points, int fps) {
    int count = (int)points.size() / 3;
    ParticleState state;
    float* texCoords = nullptr;
    particleCreateState(&state, points.data(), count, &texCoords);
    free(texCoords);
    FrameStep step = {0, 0, 0};
    std::vector<double> found;
    for (long frame = 0; found.size() < 2; frame++) {
        double seconds = run.startRow / ROWS_PER_SECOND + (double)frame / fps;
        double row = seconds * ROWS_PER_SECOND + ROW_BIAS;
        platformSetVirtualClock(1, seconds);
        if (row >= run.rows[found.size()]) found.push_back(rmsFromHome(&state, count));
        if (found.size() == 2) break;
        particleBegin(&state, &step);
        float frequency = syncTrackValue(trackPdeformFrq, row);
        float power = syncTrackValue(trackPdeformPow, row);
        float returnRate = syncTrackValue(trackPdeformRet, row);
        particleAdvance(&state, &step, run.deform, frequency, power, returnRate,
                        (float)(run.timeScale * (row / ROWS_PER_PATTERN)));
    }
    platformSetVirtualClock(0, 0);
    return found;
}

static void expectSameSpread(const CloudRun& run, const std::vector<float>& points) {
    const int rates[] = {25, 60, 144};
    std::vector<std::vector<double>> spreads;
    for (int fps : rates) {
        spreads.push_back(spread(run, points, fps));
        printf("%s at %3d fps: rms from home %.2f at row %d, %.2f at row %d\n", run.name, fps, spreads.back()[0],
               run.rows[0], spreads.back()[1], run.rows[1]);
    }
    for (int at = 0; at < 2; at++) {
        EXPECT_GT(spreads[1][at], 0.5) << run.name << ": the cloud must move at row " << run.rows[at];
        for (size_t r = 0; r < spreads.size(); r++)
            EXPECT_NEAR(spreads[r][at], spreads[1][at], 0.1 * spreads[1][at])
                << run.name << " at " << rates[r] << " fps, row " << run.rows[at];
    }
}

class ParticleMotion : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testInitGL();
        loadShaders();
        registerTracks("data/sync");
    }
};

TEST_F(ParticleMotion, TheModelCloudSpreadsAlikeAtEveryFrameRate) {
    Mesh* model = vornLoadOBJ("data/zembolo.obj", 0, 0);
    ASSERT_NE(model, nullptr);
    float *positions = nullptr, *normals = nullptr;
    int count = 0;
    vornRandState = 1;
    scatterPointsOnMesh(model, 0.3f, 0, &positions, &normals, &count, 0.0f, 1);
    std::vector<float> points(positions, positions + 3 * count);
    free(positions);
    free(normals);
    expectSameSpread({"model cloud", deformPass, 0.1, 12 * 64, {1070, 1400}}, points);
}

TEST_F(ParticleMotion, TheNoiseCloudSpreadsAlikeAtEveryFrameRate) {
    // A sixteenth of the cloud, sampled the same way: the step moves each point on its own.
    std::vector<float> points(3 * 65536);
    vornRandState = 1;
    noiseCloudPoints(points.data(), 65536);
    expectSameSpread({"noise cloud", deform2Pass, 1.0, 48 * 64, {3300, 3600}}, points);
}
