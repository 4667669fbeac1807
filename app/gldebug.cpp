/*
 * Watches for GL errors in one of two ways, both ending in report(), which prints a text only the
 * first time it is seen. vornGLDebugStart picks the way: the driver calls debugMessage, or
 * vornGLDebugFrame polls glGetError. Everything shared sits in debugState, where mode 0 makes the
 * frame and finish calls do nothing. Start needs a current GL context and resets the counts.
 */
#include "app/gldebug.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "app/lifecycle.h"
#include "app/state.h"
#include "engine/capabilities.h"
#include "engine/gl.h"
#include "platform/platform.h"
#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"

#ifndef GL_DEBUG_OUTPUT
#define GL_DEBUG_OUTPUT 0x92E0
#endif
#ifndef GL_DEBUG_OUTPUT_SYNCHRONOUS
#define GL_DEBUG_OUTPUT_SYNCHRONOUS 0x8242
#endif
#ifndef GL_DEBUG_TYPE_ERROR
#define GL_DEBUG_TYPE_ERROR 0x824C
#endif
#ifndef GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR
#define GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR 0x824E
#endif

static struct {
    int mode;
    std::set<std::string> seen;
    std::string last;
    int frames;
} debugState;

// Where the run is: a loading step during start-up, else the frame, its row and its effect.
static std::string where() {
    char text[160];
    if (!appState.loadingDone) {
        snprintf(text, sizeof text, "start-up, after %d loading steps", appState.loadingSteps);
    } else {
        double row = musicRow(musicStream);
        // Floored, so a track value of 3.9 reads as effect 3; without the track the effect is
        // given as 0.
        int fx = trackFxnum ? (int)floor(syncTrackValue(trackFxnum, row)) : 0;
        snprintf(text, sizeof text, "frame %d, row %.1f, effect %d", debugState.frames, row, fx);
    }
    return text;
}

static void report(const std::string& what) {
    // The key is the error text without its place, so the same error in a later frame stays silent
    // and keeps its first location.
    if (!debugState.seen.insert(what).second) return;
    debugState.last = "GL error: " + what + " (first seen at " + where() + ")";
    fprintf(stderr, "vorn: %s\n", debugState.last.c_str());
}

static void APIENTRY debugMessage(GLenum, GLenum type, GLuint id, GLenum, GLsizei length, const GLchar* message,
                                  const void*) {
    if (type != GL_DEBUG_TYPE_ERROR && type != GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR) return;
    // A negative length means the message is null-terminated; otherwise exactly length characters
    // are taken.
    std::string text = message ? (length >= 0 ? std::string(message, (size_t)length) : std::string(message)) : "";
    char prefix[40];
    snprintf(prefix, sizeof prefix, "%s %u: ", type == GL_DEBUG_TYPE_ERROR ? "error" : "undefined behaviour", id);
    report(prefix + text);
}

static const char* errorName(GLenum error) {
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case 0x0506: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "unknown GL error";
    }
}

void vornGLDebugStart() {
    if (debugState.mode == 1) glDisable(GL_DEBUG_OUTPUT);
    debugState.mode = 0;
    debugState.seen.clear();
    debugState.last.clear();
    debugState.frames = 0;
    const char* value = platformGetEnv("VORN_GL_DEBUG");
    if (!value || !*value || !strcmp(value, "0")) return;
    // Polling is the fallback, kept unless the extension is present, its entry point is fetched
    // and the value is not "geterror".
    debugState.mode = 2;
    if (strcmp(value, "geterror") != 0 && vornHasExtension("GL_KHR_debug") && VORN_FETCH(glDebugMessageCallback)) {
        glEnable(GL_DEBUG_OUTPUT);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);  // the callback runs inside the failing call
        glDebugMessageCallback(debugMessage, nullptr);
        debugState.mode = 1;
    }
    // Discards errors raised before the watch began, which polling would otherwise blame on the
    // first frame or loading step.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void vornGLDebugFrame() {
    if (!debugState.mode) return;
    if (debugState.mode == 2) {
        // Each error flag is read once; a driver may hold several.
        for (int i = 0; i < 16; i++) {
            // At most 16 reads a call, so a driver that keeps returning errors cannot stall the
            // frame.
            GLenum error = glGetError();
            if (error == GL_NO_ERROR) break;
            report(std::string(errorName(error)) + " from glGetError");
        }
    }
    // Counted after the polling above, so errors polled after the first frame are reported as
    // frame 0; loading steps are not counted.
    if (appState.loadingDone) debugState.frames++;
}

void vornGLDebugFinish() {
    if (!debugState.mode) return;
    fprintf(stderr, "vorn: GL debug (%s): %d distinct errors\n",
            debugState.mode == 1 ? "KHR_debug" : "glGetError after each frame", (int)debugState.seen.size());
}

int vornGLDebugActive() { return debugState.mode; }
int vornGLDebugErrors() { return (int)debugState.seen.size(); }
const char* vornGLDebugLast() { return debugState.last.c_str(); }
