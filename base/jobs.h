// Start-up work that needs no GL, run on one worker thread while the main thread does the GL
// work. Jobs run one at a time in the order they were queued, so jobs that draw from the shared
// random sequence draw in queue order; the main thread waits for a job before it reads what the
// job wrote, and draws no random number itself while such a job is pending.
// Reports raised inside a job are held, not shown (see vornHoldReports): a job that raised one
// is redone by its caller on the main thread, where the report shows in its usual place.
#pragma once

struct Job {
    void (*work)(void* arg);
    void* arg;
    Job* next;
    int queued;    // set by jobQueue, cleared by jobWait
    int finished;  // written by the worker under the runner's lock
    int reports;   // reports the job raised (held, not shown)
};

// Queues work(arg) on the worker thread, started on first use. The record is the caller's and
// must stay valid until jobWait returns; it may be queued again only after that.
void jobQueue(Job* job, void (*work)(void* arg), void* arg);
// Blocks until the job has run; 1 when it ran without raising a report, 0 when it raised one
// or was never queued.
int jobWait(Job* job);
// Seconds the callers of jobWait have spent blocked so far (the figure start-up tuning watches).
double jobWaitSeconds();
