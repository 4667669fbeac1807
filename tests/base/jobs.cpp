// The start-up job runner: queue order, another thread, waiting, and held reports.
#include <gtest/gtest.h>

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
