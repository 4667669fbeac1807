// The capability checks made on the first window's context: the engine's texturing checks
// (engine/capabilities.h), then the window's own (multisampling and a pixel format chosen by
// attributes; without them the show runs without antialiasing), ending with the final window.
#pragma once

void vornInitExtensions();
