// Program entry on Windows. A GUI program has no console of its own: when it was started
// from one, its messages and --help go there.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

static void useParentConsole() {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err && err != INVALID_HANDLE_VALUE) return;  // already redirected to a file or pipe
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    freopen("CONOUT$", "w", stdout);
    freopen("CONOUT$", "w", stderr);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    useParentConsole();
    return vornMain(__argc, __argv);
}
