// GL error watch for development runs: with VORN_GL_DEBUG set, GL errors are caught through
// KHR_debug where the driver offers it (VORN_GL_DEBUG=geterror: by glGetError after each frame
// instead), and each distinct error is reported once on standard error with where it happened.
#pragma once

// Starts watching on the current context when VORN_GL_DEBUG is set; called again, it starts afresh.
void vornGLDebugStart();
// After each frame (and each loading step): where glGetError is the watch, reads it now.
void vornGLDebugFrame();
// Prints "GL debug: N distinct errors" when watching.
void vornGLDebugFinish();

int vornGLDebugActive();         // 0 off, 1 KHR_debug, 2 glGetError after each frame
int vornGLDebugErrors();         // distinct errors reported so far
const char* vornGLDebugLast();   // the last report, "" when none
