#include "base/jobs.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/random.h"
#include "base/report.h"
#include "platform/platform.h"

// Never freed: the worker is detached and may still wait on the queue when the process ends.
struct JobRunner {
    std::mutex lock;
    std::condition_variable changed;
    Job* first = nullptr;
    Job* last = nullptr;
    bool started = false;
    // A drawing job that raised a report and is not redone yet: the queue stops before the
    // next drawing job until jobRedo has drawn in its place.
    Job* awaitingRedo = nullptr;
};
static JobRunner* runner = new JobRunner;
static double waited;  // by the callers of jobWait, under the runner's lock

// Under the runner's lock: the next job waits for a redo.
static bool heldBack() {
    return runner->awaitingRedo && runner->first && (runner->first->flags & JOB_DRAWS_RANDOM);
}

static void workerLoop() {
    vornHoldReports(1);
    std::unique_lock<std::mutex> guard(runner->lock);
    for (;;) {
        runner->changed.wait(guard, [] { return runner->first != nullptr && !heldBack(); });
        Job* job = runner->first;
        // No other thread draws while a drawing job is queued, so the state is this job's start.
        if (job->flags & JOB_DRAWS_RANDOM) job->randomAtStart = vornRandState;
        guard.unlock();
        int before = vornHeldReports();
        job->work(job->arg);
        int reports = vornHeldReports() - before;
        guard.lock();
        runner->first = job->next;
        if (!runner->first) runner->last = nullptr;
        job->reports = reports;
        job->finished = 1;
        if (reports && (job->flags & JOB_DRAWS_RANDOM)) runner->awaitingRedo = job;
        runner->changed.notify_all();
    }
}

void jobQueue(Job* job, void (*work)(void* arg), void* arg, int flags) {
    std::lock_guard<std::mutex> guard(runner->lock);
    *job = Job{work, arg, nullptr, flags, 1, 0, 0, 0};
    if (runner->last) runner->last->next = job;
    else runner->first = job;
    runner->last = job;
    if (!runner->started) {
        std::thread(workerLoop).detach();
        runner->started = true;
    }
    runner->changed.notify_all();
}

int jobWait(Job* job) {
    if (!job->queued) return 0;
    std::unique_lock<std::mutex> guard(runner->lock);
    if (!job->finished) {
        double start = platformSeconds();
        for (;;) {
            runner->changed.wait(guard, [job] { return job->finished || heldBack(); });
            if (job->finished) break;
            // Every job before the held one has finished, so this one is the held one or
            // behind it: it would never run.
            runner->awaitingRedo = nullptr;
            runner->changed.notify_all();
        }
        waited += platformSeconds() - start;
    }
    job->queued = 0;
    return job->reports == 0;
}

void jobRedo(Job* job, void (*work)(void* arg), void* arg) {
    bool inPlace;
    {
        std::lock_guard<std::mutex> guard(runner->lock);
        inPlace = runner->awaitingRedo == job;
    }
    // The worker draws nothing until the hold ends below, so the sequence is this thread's.
    if (inPlace) vornRandState = job->randomAtStart;
    work(arg);
    if (inPlace) {
        std::lock_guard<std::mutex> guard(runner->lock);
        if (runner->awaitingRedo == job) runner->awaitingRedo = nullptr;
        runner->changed.notify_all();
    }
}

double jobWaitSeconds() {
    std::lock_guard<std::mutex> guard(runner->lock);
    return waited;
}
