// Stands in for ffmpeg.exe when the Windows build runs under Wine in the tests: Debian has no
// Windows ffmpeg, but Wine starts Linux programs directly. The arguments go to the system's
// ffmpeg with their Z: paths made Unix paths; and since Wine gives a Linux program no Windows
// pipe as its standard input, the frames this program reads from its own are relayed through
// the named pipe (FIFO) that VORN_RELAY_FIFO names, which ffmpeg reads instead of pipe:0.
// Nor can a Windows program wait for a Linux one: a shell around ffmpeg writes its exit status
// to the FIFO's name plus ".status", which this program waits for and exits with.
// Built by scripts/test-windows with MinGW.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

static std::wstring unixPath(const std::wstring& path) {
    if (path.size() < 2 || (path[0] != L'Z' && path[0] != L'z') || path[1] != L':') return path;
    std::wstring out = path.substr(2);
    for (wchar_t& c : out)
        if (c == L'\\') c = L'/';
    return out;
}

static std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    for (wchar_t c : argument) {
        if (c == L'"') out += L'\\';
        out += c;
    }
    return out + L"\"";
}

int wmain(int argc, wchar_t** argv) {
    wchar_t fifo[1024];
    if (!GetEnvironmentVariableW(L"VORN_RELAY_FIFO", fifo, 1024)) return 90;
    std::wstring status = L"Z:" + std::wstring(fifo) + L".status";
    DeleteFileW(status.c_str());
    std::wstring line = L"\"Z:\\bin\\sh\" -c \"ffmpeg \\\"$@\\\"; echo $? >\\\"$VORN_RELAY_FIFO.status\\\"\" sh";
    for (int i = 1; i < argc; i++)
        line += L" " + quoted(std::wstring(argv[i]) == L"pipe:0" ? std::wstring(fifo) : unixPath(argv[i]));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child;
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        return 91;
    HANDLE pipe = CreateFileW((L"Z:" + std::wstring(fifo)).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return 92;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::vector<char> buffer(1 << 16);
    DWORD read = 0, written = 0;
    while (ReadFile(input, buffer.data(), (DWORD)buffer.size(), &read, nullptr) && read > 0)
        if (!WriteFile(pipe, buffer.data(), read, &written, nullptr)) break;
    CloseHandle(pipe);  // ffmpeg sees the end of the frames and finishes its file
    for (int waited = 0; waited < 120000; waited += 50) {
        HANDLE file = CreateFileW(status.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            char text[16] = {};
            DWORD n = 0;
            ReadFile(file, text, sizeof text - 1, &n, nullptr);
            CloseHandle(file);
            if (n > 0 && text[n - 1] == '\n') return atoi(text);
        }
        Sleep(50);
    }
    return 93;
}
