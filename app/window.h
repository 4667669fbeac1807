// The show's windows and their GL context: the first window (a classic pixel format, for the
// capability checks), the final one that replaces it, the window procedure, swap and tear-down.
#pragma once
#include <cstdint>

#include "platform/platform.h"

PlatformWindow* vornOpenWindow(int fullscreen, int depthBits, const char* title, int x, int y,
                               PlatformWindowProc windowProc);
int vornReopenWindow(int fullscreen, int depthBits, const char* title, int x, int y,
                     PlatformWindowProc windowProc, int multisample);
long vornWindowProc(PlatformWindow* window, uint32_t message, uint32_t wParam, uint32_t lParam);
void vornSwapBuffers();
void vornCloseWindow();
PlatformWindow* vornWindow();  // the current window (first, then final); null when none
