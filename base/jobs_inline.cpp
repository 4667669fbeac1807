// The start-up jobs where the program has no threads of its own (a web page): a queued job
// runs on the calling thread when it is first waited for, after every job queued before it,
// with its reports held as the worker holds them. The order of the jobs, their random draws
// and what a redo draws are those of the worker (base/jobs.cpp).
#include "base/jobs.h"

#include "base/random.h"
#include "base/report.h"
#include "platform/platform.h"

static Job* first;
static Job* last;
static Job* awaitingRedo;  // a drawing job that raised a report and is not redone yet
static double waited;

// Runs the queue's first job.
static void runFirst() {
    Job* job = first;
    first = job->next;
    if (!first) last = nullptr;
    if (job->flags & JOB_DRAWS_RANDOM) job->randomAtStart = vornRandState;
    vornHoldReports(1);
    int before = vornHeldReports();
    job->work(job->arg);
    job->reports = vornHeldReports() - before;
    vornHoldReports(0);
    job->finished = 1;
    if (job->reports && (job->flags & JOB_DRAWS_RANDOM)) awaitingRedo = job;
}

void jobQueue(Job* job, void (*work)(void* arg), void* arg, int flags) {
    *job = Job{work, arg, nullptr, flags, 1, 0, 0, 0};
    if (last) last->next = job;
    else first = job;
    last = job;
}

int jobWait(Job* job) {
    if (!job->queued) return 0;
    double start = platformSeconds();
    while (!job->finished) {
        // A drawing job behind one awaiting its redo would draw out of place: the wait for it
        // ends the hold, as with the worker.
        if (awaitingRedo && (first->flags & JOB_DRAWS_RANDOM)) awaitingRedo = nullptr;
        runFirst();
    }
    waited += platformSeconds() - start;
    job->queued = 0;
    return job->reports == 0;
}

void jobRedo(Job* job, void (*work)(void* arg), void* arg) {
    bool inPlace = awaitingRedo == job;
    if (inPlace) vornRandState = job->randomAtStart;
    work(arg);
    if (inPlace) awaitingRedo = nullptr;
}

double jobWaitSeconds() { return waited; }
