// Starts a program and waits for it, exiting with its status; with VORN_CTRL_C_FILE set, it
// also sends the program a Ctrl+C once that file exists, the way Windows' console does: by
// starting a thread at the system's CtrlRoutine in it, which calls the program's console
// handlers. (Wine's own way, a SIGINT turned into such a thread from inside its signal
// handler, now and then leaves the process standing still.) The command line is passed on
// as it came, in UTF-16, so names in any language survive. Built by scripts/test-windows with
// MinGW. Usage: console_run PROGRAM [ARGUMENTS]
#include <windows.h>

#include <cwchar>

static LPTHREAD_START_ROUTINE ctrlRoutine() {
    static const wchar_t* const libraries[] = {L"kernel32.dll", L"kernelbase.dll"};
    for (const wchar_t* library : libraries) {
        HMODULE module = GetModuleHandleW(library);
        FARPROC routine = module ? GetProcAddress(module, "CtrlRoutine") : nullptr;
        if (routine) return (LPTHREAD_START_ROUTINE)routine;
    }
    return nullptr;
}

int wmain(int argc, wchar_t**) {
    if (argc < 2) return 90;
    // The command line after this program's own name, which may be quoted.
    const wchar_t* line = GetCommandLineW();
    bool quoted = *line == L'"';
    line++;
    while (*line && (quoted ? *line != L'"' : *line != L' ')) line++;
    if (*line == L'"') line++;
    while (*line == L' ') line++;
    wchar_t* command = _wcsdup(line);
    wchar_t trigger[1024];
    bool interrupt = GetEnvironmentVariableW(L"VORN_CTRL_C_FILE", trigger, 1024) > 0;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child;
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) return 91;
    while (WaitForSingleObject(child.hProcess, 100) == WAIT_TIMEOUT) {
        if (!interrupt || GetFileAttributesW(trigger) == INVALID_FILE_ATTRIBUTES) continue;
        interrupt = false;
        LPTHREAD_START_ROUTINE routine = ctrlRoutine();
        HANDLE thread =
            routine ? CreateRemoteThread(child.hProcess, nullptr, 0, routine, (LPVOID)CTRL_C_EVENT, 0, nullptr) : nullptr;
        if (!thread) return 92;
        CloseHandle(thread);
    }
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    return (int)status;
}
