#include "base/jobs.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/report.h"
#include "platform/platform.h"

// Never freed: the worker is detached and may still wait on the queue when the process ends.
struct JobRunner {
    std::mutex lock;
    std::condition_variable changed;
    Job* first = nullptr;
    Job* last = nullptr;
    bool started = false;
};
static JobRunner* runner = new JobRunner;
static double waited;  // by the callers of jobWait, under the runner's lock

static void workerLoop() {
    vornHoldReports(1);
    std::unique_lock<std::mutex> guard(runner->lock);
    for (;;) {
        runner->changed.wait(guard, [] { return runner->first != nullptr; });
        Job* job = runner->first;
        guard.unlock();
        int before = vornHeldReports();
        job->work(job->arg);
        int reports = vornHeldReports() - before;
        guard.lock();
        runner->first = job->next;
        if (!runner->first) runner->last = nullptr;
        job->reports = reports;
        job->finished = 1;
        runner->changed.notify_all();
    }
}

void jobQueue(Job* job, void (*work)(void* arg), void* arg) {
    std::lock_guard<std::mutex> guard(runner->lock);
    *job = Job{work, arg, nullptr, 1, 0, 0};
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
        runner->changed.wait(guard, [job] { return job->finished != 0; });
        waited += platformSeconds() - start;
    }
    job->queued = 0;
    return job->reports == 0;
}

double jobWaitSeconds() {
    std::lock_guard<std::mutex> guard(runner->lock);
    return waited;
}
