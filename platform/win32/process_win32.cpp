// Child processes and folders on Windows: capture pipes frames into ffmpeg.exe found on the
// PATH. Arguments are quoted for the C runtime's command-line parser, so a file name with
// spaces, quotes or backslashes reaches the program as it was given. The program's standard
// error goes to a temporary file that deletes itself, read back when it ends.
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/common.h"
#include "platform/platform.h"

struct PlatformProcess {
    HANDLE process;
    HANDLE input;
    HANDLE errors;  // the program's standard error (INVALID_HANDLE_VALUE when none)
};

// An inheritable temporary file that goes away with its last handle.
static HANDLE temporaryErrorFile() {
    char folder[MAX_PATH], name[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "vrn", 0, name)) return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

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
    HANDLE errors = temporaryErrorFile();
    startup.hStdError = errors != INVALID_HANDLE_VALUE ? errors : GetStdHandle(STD_ERROR_HANDLE);
    std::string line = platformQuoteCommandLine(argv);
    PROCESS_INFORMATION info;
    // Its own process group: the console's Ctrl+C stops the show, which then closes the pipe
    // so the program can finish its file.
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr,
                                  nullptr, &startup, &info);
    CloseHandle(readEnd);
    if (!started) {
        CloseHandle(writeEnd);
        if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
        return nullptr;
    }
    CloseHandle(info.hThread);
    return new PlatformProcess{info.hProcess, writeEnd, errors};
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

// The last non-empty line of what the program wrote to standard error.
static void lastLine(HANDLE file, char* out, size_t outSize) {
    if (outSize) out[0] = 0;
    if (file == INVALID_HANDLE_VALUE || outSize == 0) return;
    std::string text;
    char buffer[4096];
    DWORD n = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
    platformLastLine(text.data(), text.size(), out, outSize);
}

int platformProcessClose(PlatformProcess* process, char* lastError, size_t lastErrorSize) {
    CloseHandle(process->input);
    WaitForSingleObject(process->process, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process->process, &code);
    CloseHandle(process->process);
    lastLine(process->errors, lastError, lastErrorSize);
    if (process->errors != INVALID_HANDLE_VALUE) CloseHandle(process->errors);
    delete process;
    return (int)code;
}

PlatformPathKind platformPathKind(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Devices such as NUL have no attributes but open.
        HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return PLATFORM_PATH_NONE;
        CloseHandle(h);
        return PLATFORM_PATH_OTHER;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PLATFORM_PATH_FOLDER : PLATFORM_PATH_FILE;
}

int platformAbsolutePath(const char* path, char* out, size_t outSize) {
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
    DWORD n = GetFullPathNameA(path, (DWORD)outSize, out, nullptr);
    return n > 0 && n < outSize;
}

int platformExecutableFolder(char* out, size_t outSize) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    char* slash = strrchr(path, '\\');
    if (!slash) return 0;
    *slash = 0;
    if (strlen(path) >= outSize) return 0;
    snprintf(out, outSize, "%s", path);
    return 1;
}

int platformChangeFolder(const char* path) { return SetCurrentDirectoryA(path) != 0; }

int platformErrorIsTerminal() { return _isatty(_fileno(stderr)); }

int platformMakeDirectory(const char* path) {
    if (CreateDirectoryA(path, nullptr)) return 1;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int platformRemoveFile(const char* path) { return DeleteFileA(path) != 0; }

