// What the sdl2 backend's files share, and the hook through which tests drive its setup
// dialog. Only the backend and its tests include this header.
#pragma once

#include "platform/platform.h"

// 1 once after Ctrl+C or SIGTERM arrived (the request is then taken); 0 otherwise.
int sdl2TakeTerminationRequest();

// Called on every frame of the setup dialog after it is drawn and before the buffers are
// swapped, with the frame's number from 0: the dialog's picture can be read back with GL and
// input events pushed for the frames that follow. Null removes the hook.
typedef void (*Sdl2DialogFrameHook)(int frame);
void sdl2SetDialogFrameHook(Sdl2DialogFrameHook hook);

// The dialog window's client size in pixels, and where its banner is drawn.
enum { SDL2_DIALOG_WIDTH = 360, SDL2_DIALOG_HEIGHT = 195, SDL2_DIALOG_BANNER_X = 20, SDL2_DIALOG_BANNER_Y = 2 };
