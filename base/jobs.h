// Start-up work that needs no GL, run on one worker thread while the main thread does the GL
// work. Jobs run one at a time in the order they were queued, so jobs that draw from the shared
// random sequence draw in queue order; the main thread waits for a job before it reads what the
// job wrote, and draws no random number itself while such a job is pending.
// Reports raised inside a job are held, not shown (see vornHoldReports): a job that raised one
// is redone by its caller on the main thread (jobRedo), where the report shows in its usual
// place; a redone job that draws random numbers draws them in its place in the queue.
#pragma once
#include <cstdint>

enum {
    // The job draws from the shared random sequence (base/random.h).
    JOB_DRAWS_RANDOM = 1,
};

struct Job {
    void (*work)(void* arg);
    void* arg;
    Job* next;
    int flags;     // JOB_* given to jobQueue
    int queued;    // set by jobQueue, cleared by jobWait
    int finished;  // written by the worker under the runner's lock
    int reports;   // reports the job raised (held, not shown)
    uint32_t randomAtStart;  // the random state the job started from (JOB_DRAWS_RANDOM only)
};

// Queues work(arg) on the worker thread, started on first use. The record is the caller's and
// must stay valid until jobWait returns; it may be queued again only after that.
void jobQueue(Job* job, void (*work)(void* arg), void* arg, int flags = 0);
// Blocks until the job has run; 1 when it ran without raising a report, 0 when it raised one
// or was never queued.
int jobWait(Job* job);
// Runs work(arg) on the calling thread in place of a job jobWait answered 0 for. When that job
// draws random numbers and raised a report, the sequence is wound back to where the job
// started, and no later drawing job has started on the worker: they wait for this redo, so
// every draw is the one a run without the worker makes. (A wait for a job queued behind them
// before the redo ends that hold rather than waiting for ever; the redo then draws where the
// sequence stands.)
void jobRedo(Job* job, void (*work)(void* arg), void* arg);
// Seconds the callers of jobWait have spent blocked so far (the figure start-up tuning watches).
double jobWaitSeconds();
