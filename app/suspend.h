// The show held while nobody can see it or it cannot draw: a hidden page or a lost GL context
// pauses it with its music, and when nothing holds it any more it goes on from the same row,
// playing if it played. A context that comes back empty gets again what start-up made in it,
// by start-up's own steps, before the next frame.
#pragma once

#include "platform/platform.h"

enum { APP_HELD_HIDDEN = 1, APP_HELD_LOST = 2 };

// Acts on a backend's WM_VORN_HIDDEN and WM_VORN_CONTEXT; appHandleMessages passes it each message.
void appSuspendMessage(const PlatformMessage* msg);
// Called once the music has started: a hold that began during start-up pauses it now, and a
// context that came back during loading gets its objects again.
void appSuspendStarted();
// One turn of a main loop: the frame, or while the context is lost a short wait instead.
void appFrameOrWait(void (*frame)());
// Makes again, on the current context (new and empty), what start-up made on the one before:
// the engine's objects of vornInitContext and the timeline's loading, from the random state
// start-up began with, so the same objects come out; the show's own random sequence is left
// where it stands.
void appRebuildContext();
