// Program entry on Windows. A GUI program has no console of its own: when it was started
// from one, its messages and --help go there, in UTF-8 like every text of the program. The
// command line is read in UTF-16 and handed on in UTF-8, so paths in any language survive.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_text.h"

static void useParentConsole() {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err && err != INVALID_HANDLE_VALUE) return;  // already redirected to a file or pipe
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    freopen("CONOUT$", "w", stdout);
    freopen("CONOUT$", "w", stderr);
    SetConsoleOutputCP(CP_UTF8);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    useParentConsole();
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; i++) arguments.push_back(win32Utf8(wide[i]));
    if (wide) LocalFree(wide);
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return vornMain((int)arguments.size(), argv.data());
}
