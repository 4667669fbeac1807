// Child processes, files and folders on Windows: capture pipes frames into ffmpeg.exe found on
// the PATH. Arguments are quoted for the C runtime's command-line parser, so a file name with
// spaces, quotes or backslashes reaches the program as it was given. The program's standard
// error goes to a temporary file that deletes itself, read back when it ends. Every path and
// the command line go to Windows through the wide functions (win32_text.h).
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/common.h"
#include "platform/platform.h"
#include "platform/win32/win32_text.h"

struct PlatformProcess {
    HANDLE process;
    HANDLE input;
    HANDLE errors;  // the program's standard error (INVALID_HANDLE_VALUE when none)
};

// An inheritable temporary file that goes away with its last handle.
static HANDLE temporaryErrorFile() {
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"vrn", 0, name)) return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

int platformFindProgram(const char* name) {
    wchar_t found[MAX_PATH];
    return SearchPathW(nullptr, win32Wide(name).c_str(), L".exe", MAX_PATH, found, nullptr) > 0;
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
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE errors = temporaryErrorFile();
    startup.hStdError = errors != INVALID_HANDLE_VALUE ? errors : GetStdHandle(STD_ERROR_HANDLE);
    std::wstring line = win32Wide(platformQuoteCommandLine(argv).c_str());
    PROCESS_INFORMATION info;
    // Its own process group: the console's Ctrl+C stops the show, which then closes the pipe
    // so the program can finish its file.
    BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr,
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

FILE* platformOpenFile(const char* path, const char* mode) {
    return _wfopen(win32Wide(path).c_str(), win32Wide(mode).c_str());
}

int platformFileStamp(const char* path, PlatformFileStamp* stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(win32Wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    stamp->modified = (int64_t)(((uint64_t)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime);
    stamp->size = (int64_t)(((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow);
    return 1;
}

PlatformPathKind platformPathKind(const char* path) {
    std::wstring wide = win32Wide(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Devices such as NUL have no attributes but open.
        HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return PLATFORM_PATH_NONE;
        CloseHandle(h);
        return PLATFORM_PATH_OTHER;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PLATFORM_PATH_FOLDER : PLATFORM_PATH_FILE;
}

int platformAbsolutePath(const char* path, char* out, size_t outSize) {
    std::wstring wide = win32Wide(path);
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return 0;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
    if (n == 0 || n >= full.size()) return 0;
    full.resize(n);
    return win32CopyOut(win32Utf8(full.c_str()), out, outSize);
}

int platformExecutableFolder(char* out, size_t outSize) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, &path[0], (DWORD)path.size());
        if (n == 0) return 0;
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);  // cut short: a longer path
    }
    size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return 0;
    path.resize(slash);
    return win32CopyOut(win32Utf8(path.c_str()), out, outSize);
}

int platformChangeFolder(const char* path) { return SetCurrentDirectoryW(win32Wide(path).c_str()) != 0; }

int platformErrorIsTerminal() { return _isatty(_fileno(stderr)); }

int platformMakeDirectory(const char* path) {
    std::wstring wide = win32Wide(path);
    if (CreateDirectoryW(wide.c_str(), nullptr)) return 1;
    DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int platformRemoveFile(const char* path) { return DeleteFileW(win32Wide(path).c_str()) != 0; }

