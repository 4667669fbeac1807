// What every backend shares, behind the contract: the monotonic and virtual clocks (the
// virtual one drives offline captures), the message-box hook of tests, and the display
// modes offered when rendering offscreen.
// Only backends include this header.
#pragma once

#include "platform/platform.h"

// 1 with the virtual time in *seconds while platformSetVirtualClock has it on.
int platformVirtualSeconds(double* seconds);

// 1 once platformRenderOffscreen was called.
int platformOffscreenRequested();
// The offscreen display modes: the size given to platformRenderOffscreen as mode 0, then
// the usual 32-bit modes from 1920x1080 down to 640x360. 0 past the end.
int platformOffscreenDisplayMode(int index, PlatformDisplayMode* mode);

// Hands a message box to the hook when one is set (returns 1); otherwise prints it to
// standard error and returns 0, leaving the backend to show it where it can.
int platformMessageBoxHooked(const char* text, const char* title, PlatformIcon icon);

// The last non-empty line of text (length bytes) into out; empty when there is none.
void platformLastLine(const char* text, size_t length, char* out, size_t outSize);
