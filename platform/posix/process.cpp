// Child processes, files and folders on POSIX systems: capture pipes frames into ffmpeg.
// The child runs in a process group of its own, with every signal at its default and none
// blocked, and with its standard error in an unlinked temporary file, read back when it ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common.h"
#include "platform/platform.h"

struct PlatformProcess {
    pid_t pid;
    int input;
    int errors;  // the child's standard error (-1 when it could not be made)
};

// An unlinked temporary file: it goes away with its last descriptor.
static int anonymousFile() {
    const char* folder = getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/vorn-stderr-XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd >= 0) unlink(name.c_str());
    return fd;
}

int platformFindProgram(const char* name) {
    const char* path = getenv("PATH");
    if (!path || strchr(name, '/')) return access(name, X_OK) == 0;
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return 1;
        start = end + 1;
    }
    return 0;
}

PlatformProcess* platformSpawnWriter(const char* const* argv) {
    int fds[2];
    if (pipe(fds) != 0) return nullptr;
    int errors = anonymousFile();
    // A child that dies must not kill us on the next write: writes then fail with EPIPE.
    signal(SIGPIPE, SIG_IGN);
    // What the child resets before exec, made here: after fork only async-signal-safe calls.
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        if (errors >= 0) close(errors);
        return nullptr;
    }
    if (pid == 0) {
        // Out of the terminal's foreground group: Ctrl+C stops the writer, not the program.
        setpgid(0, 0);
        // Ignored signals and the signal mask survive exec: the writer starts with every
        // signal at its default (a broken pipe ends it) and none blocked. (SIGKILL, SIGSTOP
        // and the C library's own signals refuse the call; they are at their default anyway.)
        for (int sig = 1; sig < NSIG; sig++) sigaction(sig, &byDefault, nullptr);
        sigprocmask(SIG_SETMASK, &noneBlocked, nullptr);
        dup2(fds[0], STDIN_FILENO);
        if (errors >= 0) dup2(errors, STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (errors >= 0) close(errors);
        execvp(argv[0], (char* const*)argv);
        _exit(127);
    }
    // Both sides set the group, so it is in place whichever runs first.
    setpgid(pid, pid);
    close(fds[0]);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    if (errors >= 0) fcntl(errors, F_SETFD, FD_CLOEXEC);
    return new PlatformProcess{pid, fds[1], errors};
}

int platformProcessWrite(PlatformProcess* process, const void* data, size_t bytes) {
    const char* p = (const char*)data;
    while (bytes > 0) {
        ssize_t n = write(process->input, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        p += n;
        bytes -= (size_t)n;
    }
    return 1;
}

// The last non-empty line of what the child wrote to standard error.
static void lastLine(int fd, char* out, size_t outSize) {
    if (outSize) out[0] = 0;
    if (fd < 0 || outSize == 0) return;
    std::string text;
    char buffer[4096];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, (size_t)n);
    platformLastLine(text.data(), text.size(), out, outSize);
}

int platformProcessClose(PlatformProcess* process, char* lastError, size_t lastErrorSize) {
    close(process->input);
    int status = 0;
    while (waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
    }
    lastLine(process->errors, lastError, lastErrorSize);
    if (process->errors >= 0) close(process->errors);
    delete process;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

FILE* platformOpenFile(const char* path, const char* mode) { return fopen(path, mode); }

PlatformPathKind platformPathKind(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return PLATFORM_PATH_NONE;
    if (S_ISREG(st.st_mode)) return PLATFORM_PATH_FILE;
    if (S_ISDIR(st.st_mode)) return PLATFORM_PATH_FOLDER;
    return PLATFORM_PATH_OTHER;
}

int platformFileStamp(const char* path, PlatformFileStamp* stamp) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    stamp->modified = (int64_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
    stamp->size = (int64_t)st.st_size;
    return 1;
}

int platformAbsolutePath(const char* path, char* out, size_t outSize) {
    char resolved[PATH_MAX];
    if (!realpath(path, resolved) || strlen(resolved) >= outSize) return 0;
    snprintf(out, outSize, "%s", resolved);
    return 1;
}

int platformExecutableFolder(char* out, size_t outSize) {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = 0;
    char* slash = strrchr(path, '/');
    if (!slash) return 0;
    *(slash == path ? slash + 1 : slash) = 0;
    if (strlen(path) >= outSize) return 0;
    snprintf(out, outSize, "%s", path);
    return 1;
}

int platformChangeFolder(const char* path) { return chdir(path) == 0; }

int platformErrorIsTerminal() { return isatty(STDERR_FILENO); }

int platformMakeDirectory(const char* path) {
    if (mkdir(path, 0777) == 0) return 1;
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int platformRemoveFile(const char* path) { return remove(path) == 0; }

