// Child processes on POSIX systems: what the child inherits of this process's signal state.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

// One field of /proc/<pid>/status ("SigIgn:\t0000000000001000") as a bit mask; the status
// was written on one line, fields separated by spaces.
uint64_t statusMask(const std::string& status, const char* field) {
    size_t at = status.find(std::string(field) + ":");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << field << " in: " << status;
        return ~0ull;
    }
    return strtoull(status.c_str() + at + strlen(field) + 1, nullptr, 16);
}

}  // namespace

// The show ignores SIGPIPE (a writer that dies must not kill it) and may block or ignore
// others; the writer it starts (ffmpeg) must begin with every signal at its default and none
// blocked, or a broken pipe would not end it and a blocked SIGTERM would not stop it.
TEST(PosixProcess, WriterStartsWithDefaultSignalsAndAnEmptyMask) {
    struct sigaction ignore = {}, oldPipe, oldUsr2;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &oldPipe);
    sigaction(SIGUSR2, &ignore, &oldUsr2);
    sigset_t blocked, oldMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);

    // The shell replaces itself by tr, which prints its own status on one line to standard
    // error: the last line platformProcessClose hands back.
    const char* argv[] = {"/bin/sh", "-c", "exec tr '\\n' ' ' </proc/self/status >&2", nullptr};
    PlatformProcess* child = platformSpawnWriter(argv);
    ASSERT_NE(child, nullptr);
    char status[8192];
    int exitStatus = platformProcessClose(child, status, sizeof status);

    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGUSR2, &oldUsr2, nullptr);
    sigaction(SIGPIPE, &oldPipe, nullptr);

    ASSERT_EQ(exitStatus, 0) << status;
    EXPECT_EQ(statusMask(status, "SigIgn"), 0u) << status;
    EXPECT_EQ(statusMask(status, "SigBlk"), 0u) << status;
}
