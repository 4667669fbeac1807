// Child processes and folders on Windows: capture pipes frames into ffmpeg.exe found on the
// PATH. Arguments are quoted for the C runtime's command-line parser, so a file name with
// spaces, quotes or backslashes reaches the program as it was given.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/platform.h"

struct PlatformProcess {
    HANDLE process;
    HANDLE input;
};

int platformFindProgram(const char* name) {
    char found[MAX_PATH];
    return SearchPathA(nullptr, name, ".exe", MAX_PATH, found, nullptr) > 0;
}

// One argument as CommandLineToArgvW and the C runtime read it back.
static void appendQuoted(std::string& line, const char* arg) {
    if (*arg && !strpbrk(arg, " \t\n\v\"")) {
        line += arg;
        return;
    }
    line += '"';
    for (const char* p = arg;; p++) {
        size_t backslashes = 0;
        while (*p == '\\') {
            p++;
            backslashes++;
        }
        if (!*p) {
            line.append(backslashes * 2, '\\');  // doubled before the closing quote
            break;
        }
        if (*p == '"') {
            line.append(backslashes * 2 + 1, '\\');
            line += '"';
        } else {
            line.append(backslashes, '\\');
            line += *p;
        }
    }
    line += '"';
}

std::string platformQuoteCommandLine(const char* const* argv) {
    std::string line;
    for (int i = 0; argv[i]; i++) {
        if (i) line += ' ';
        appendQuoted(line, argv[i]);
    }
    return line;
}

PlatformProcess* platformSpawnWriter(const char* const* argv) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return nullptr;
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string line = platformQuoteCommandLine(argv);
    PROCESS_INFORMATION info;
    // Its own process group: the console's Ctrl+C stops the show, which then closes the pipe
    // so the program can finish its file.
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr,
                                  nullptr, &startup, &info);
    CloseHandle(readEnd);
    if (!started) {
        CloseHandle(writeEnd);
        return nullptr;
    }
    CloseHandle(info.hThread);
    return new PlatformProcess{info.hProcess, writeEnd};
}

int platformProcessWrite(PlatformProcess* process, const void* data, size_t bytes) {
    const char* p = (const char*)data;
    while (bytes > 0) {
        DWORD chunk = bytes > (1u << 30) ? (1u << 30) : (DWORD)bytes, written = 0;
        if (!WriteFile(process->input, p, chunk, &written, nullptr) || written == 0) return 0;
        p += written;
        bytes -= written;
    }
    return 1;
}

int platformProcessClose(PlatformProcess* process) {
    CloseHandle(process->input);
    WaitForSingleObject(process->process, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process->process, &code);
    CloseHandle(process->process);
    delete process;
    return (int)code;
}

int platformMakeDirectory(const char* path) {
    if (CreateDirectoryA(path, nullptr)) return 1;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int platformRemoveFile(const char* path) { return DeleteFileA(path) != 0; }

int platformIsDirectory(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
