// The start-up job runner: queue order, another thread, waiting, and held reports.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/jobs.h"
#include "base/random.h"
#include "base/report.h"
#include "tests/support/gl_context.h"

struct Record {
    std::vector<int>* order;
    int id;
    std::thread::id thread;
    int draw;
};

static void recordJob(void* arg) {
    Record* r = (Record*)arg;
    r->thread = std::this_thread::get_id();
    r->draw = vornRand();
    r->order->push_back(r->id);
}

TEST(Jobs, RunInQueueOrderOnAnotherThread) {
    std::vector<int> order;
    Record records[6];
    Job jobs[6];
    vornRandState = 12345;
    for (int i = 0; i < 6; i++) {
        records[i] = Record{&order, i, std::thread::id(), -1};
        jobQueue(&jobs[i], recordJob, &records[i]);
    }
    // Waiting for the last job first still finds every earlier one done.
    EXPECT_EQ(jobWait(&jobs[5]), 1);
    for (int i = 0; i < 5; i++) EXPECT_EQ(jobWait(&jobs[i]), 1);
    ASSERT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The draws are those of the same sequence drawn in order on this thread.
    uint32_t after = vornRandState;
    vornRandState = 12345;
    for (int i = 0; i < 6; i++) {
        EXPECT_NE(records[i].thread, std::this_thread::get_id());
        EXPECT_EQ(records[i].draw, vornRand()) << i;
    }
    EXPECT_EQ(vornRandState, after);
}

static void reportingJob(void* arg) {
    vornFatalf("job failed %d", *(int*)arg);
    vornWarning("and warned");
    *(int*)arg = 0;  // a held report returns to its caller
}

TEST(Jobs, ReportsInsideAJobAreHeldAndMakeTheWaitFail) {
    unsetenv("FUCK_VORN");  // a report shown here would end the test program
    ReportCapture capture;
    unsetenv("FUCK_VORN");
    int value = 7;
    Job job;
    jobQueue(&job, reportingJob, &value);
    EXPECT_EQ(jobWait(&job), 0);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(capture.reports.empty());
    // Waiting twice, or for a job never queued, finds nothing to take.
    EXPECT_EQ(jobWait(&job), 0);
    Job never = {};
    EXPECT_EQ(jobWait(&never), 0);
    // The main thread's reports are still shown.
    setenv("FUCK_VORN", "", 1);
    vornWarning("shown");
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].text, "shown");
}

// Draws count numbers, then raises a report when told to.
struct Draws {
    int count;
    int fail;
    std::vector<int> seen;
    std::atomic<int> runs{0};
    Draws(int count, int fail) : count(count), fail(fail) {}
};

static void drawingJob(void* arg) {
    Draws* d = (Draws*)arg;
    d->runs++;
    d->seen.clear();
    for (int i = 0; i < d->count; i++) d->seen.push_back(vornRand());
    if (d->fail) vornFatal("drawing job failed");
}

// What the jobs drew, in order, is what the same jobs draw one after another on one thread.
static void expectSequential(uint32_t start, std::initializer_list<const Draws*> jobs) {
    uint32_t after = vornRandState;
    vornRandState = start;
    for (const Draws* d : jobs)
        for (size_t i = 0; i < d->seen.size(); i++) EXPECT_EQ(d->seen[i], vornRand()) << "draw " << i;
    EXPECT_EQ(vornRandState, after);
}

TEST(Jobs, ARedoneDrawingJobDrawsInItsPlaceInTheQueue) {
    ReportCapture capture;  // the redo's report shows and returns
    vornRandState = 777;
    Draws first{5, 1}, plain{0, 0}, second{7, 0};
    Job a, between, b;
    jobQueue(&a, drawingJob, &first, JOB_DRAWS_RANDOM);
    jobQueue(&between, drawingJob, &plain);  // draws nothing: not held back
    jobQueue(&b, drawingJob, &second, JOB_DRAWS_RANDOM);
    EXPECT_EQ(jobWait(&a), 0);
    EXPECT_TRUE(capture.reports.empty());
    EXPECT_EQ(jobWait(&between), 1);
    // Time for the second drawing job to start, were it not held until the redo.
    platformSleep(50);
    EXPECT_EQ(second.runs, 0);
    jobRedo(&a, drawingJob, &first);
    EXPECT_TRUE(capture.contains("drawing job failed"));
    EXPECT_EQ(jobWait(&b), 1);
    EXPECT_EQ(first.runs, 2);
    EXPECT_EQ(second.runs, 1);
    ASSERT_EQ(first.seen.size(), 5u);
    ASSERT_EQ(second.seen.size(), 7u);
    expectSequential(777, {&first, &second});
}

TEST(Jobs, WaitingBehindAJobNotYetRedoneEndsTheHold) {
    ReportCapture capture;
    vornRandState = 4242;
    Draws first{3, 1}, second{4, 0};
    Job a, b;
    jobQueue(&a, drawingJob, &first, JOB_DRAWS_RANDOM);
    jobQueue(&b, drawingJob, &second, JOB_DRAWS_RANDOM);
    EXPECT_EQ(jobWait(&a), 0);
    // No redo before waiting for the second job: it runs where the sequence stands.
    EXPECT_EQ(jobWait(&b), 1);
    expectSequential(4242, {&first, &second});
    // A redo after that draws on from there, like any draw on this thread.
    uint32_t before = vornRandState;
    jobRedo(&a, drawingJob, &first);
    expectSequential(before, {&first});
}
