// Starts a program as a console program's child and waits for it, exiting with its status:
// under Wine, a program without a console of its own (the show is a window program) gets
// the console's Ctrl+C only when a console program started it. The command line is passed on
// as it came, in UTF-16 (Wine's own command interpreter loses what the ANSI code page lacks).
// Built by scripts/test-windows with MinGW. Usage: console_run PROGRAM [ARGUMENTS]
#include <windows.h>

#include <cwchar>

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
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child;
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) return 91;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    return (int)status;
}
