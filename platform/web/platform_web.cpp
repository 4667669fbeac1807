// The platform contract in a web browser (emscripten, WebGL2): the page's canvas with a WebGL2
// context, its keys as window messages, performance.now() as the clock, message boxes and the
// show's status over and beside the canvas (platform/web/page/). The music plays through Web
// Audio (audio_web.cpp). Blocking waits (a frame shown, the start-up pause) give the browser
// its turn through emscripten's asyncify. The browser owns the GPU: a hidden page and a lost
// or restored WebGL context reach the show as WM_VORN_HIDDEN and WM_VORN_CONTEXT.
// Not implemented:
// - legacy desktop GL: WebGL2 is OpenGL ES 3.0, the engine's es3 profile;
// - display-mode changes and the setup dialog: the page is the dialog, and its choices (size,
//   full screen, loop, anti-aliasing) reach the show as its run options; display mode 0 is
//   the canvas's size;
// - child processes and writing files (no captures), the executable's folder (data/ is at the
//   root of the page's packaged file system), sound output devices (audio_web.cpp plays).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/audio/output.h"
#include "platform/common.h"

struct PlatformWindow {
    PlatformWindowProc proc;
};

// A canvas has one WebGL context for good: the show's first window and its final one share
// it, made with what the final one asks (an alpha channel; multisampling as the page chose).
static struct {
    std::deque<PlatformMessage> queue;
    PlatformWindow* window;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context;
} web;

// ---- The page's side ----

// The canvas's size in pixels as the page set it for the show.
EM_JS(int, webCanvasSize, (int* width, int* height), {
    var canvas = Module.canvas;
    HEAP32[width >> 2] = canvas.width;
    HEAP32[height >> 2] = canvas.height;
    return canvas.width > 0 && canvas.height > 0;
});

// Waits for the browser's next frame: what was drawn is shown, and the page's events run. A
// hidden page gets no frames: the wait ends when the page is hidden or shown, when the context
// is lost (webWake), and in a hidden page after a quarter of a second (which the browser may
// stretch), so the show still notices what happens while nobody watches.
EM_ASYNC_JS(void, webNextFrame, (), {
    await new Promise(function(done) {
        var frame = 0, timer = 0;
        var finish = function() {
            cancelAnimationFrame(frame);
            clearTimeout(timer);
            document.removeEventListener("visibilitychange", finish);
            Module.vornWake = null;
            done();
        };
        frame = requestAnimationFrame(finish);
        if (document.hidden) timer = setTimeout(finish, 250);
        document.addEventListener("visibilitychange", finish);
        Module.vornWake = finish;
    });
});

// Ends a wait for the next frame now.
EM_JS(void, webWake, (), { if (Module.vornWake) Module.vornWake(); });

// The page's choice: pause the show while the page is hidden (unless the viewer turned it off).
EM_JS(int, webPauseWhenHidden, (), { return Module.vornPauseWhenHidden === false ? 0 : 1; });

// A restored context has lost its extensions too: they are enabled again, as on creation.
EM_JS(void, webEnableExtensions, (), {
    var context = GL.currentContext;
    if (!context) return;
    context.initExtensionsDone = false;
    GL.initExtensions(context);
});

// The page's choice of multisampling (its Anti-alias box).
EM_JS(int, webAntialias, (), { return Module.vornAntialias ? 1 : 0; });

EM_JS(void, webShowStatus, (int playing, double row, int effect, int frames, double clock), {
    if (Module.vornShowStatus) Module.vornShowStatus(playing ? "playing" : "paused", row, effect, frames, clock);
});

EM_JS(void, webMessageBox, (const char* text, int error),
      { if (Module.vornMessage) Module.vornMessage(UTF8ToString(text), !!error); });

// Keys as Win32 virtual-key codes: the ones the show and the live mode read, by the DOM's code.
static uint32_t virtualKey(const EmscriptenKeyboardEvent* e) {
    static const struct {
        const char* code;
        uint32_t key;
    } keys[] = {{"Escape", 0x1B}, {"Space", 0x20},     {"PageUp", 0x21},      {"PageDown", 0x22},
                {"ArrowUp", 0x26}, {"ArrowDown", 0x28}, {"F1", 0x70},          {"Minus", 0xBD},
                {"Equal", 0xBB},   {"NumpadAdd", 0x6B}, {"NumpadSubtract", 0x6D}};
    for (const auto& k : keys)
        if (!strcmp(e->code, k.code)) return k.key;
    // Letters as their capitals (I, O, L of the live mode).
    if (!strncmp(e->code, "Key", 3) && e->code[3] && !e->code[4]) return (uint32_t)e->code[3];
    return 0;
}

static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    uint32_t key = virtualKey(e);
    if (!key || e->repeat) return key != 0;
    web.queue.push_back({type == EMSCRIPTEN_EVENT_KEYDOWN ? (uint32_t)WM_KEYDOWN : (uint32_t)WM_KEYUP, key, 0});
    return EM_TRUE;  // the page does not scroll on Space or the arrows
}

static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    static int hidden = 0;
    // A show hidden while the choice was on is shown again whatever the choice says now.
    if (e->hidden ? !webPauseWhenHidden() : !hidden) return EM_FALSE;
    hidden = e->hidden ? 1 : 0;
    web.queue.push_back({(uint32_t)WM_VORN_HIDDEN, (uint32_t)hidden, 0});
    webWake();
    return EM_FALSE;
}

// Lost: the default is prevented (returning true), which lets the browser restore the context.
static EM_BOOL onContextLost(int, const void*, void*) {
    web.queue.push_back({(uint32_t)WM_VORN_CONTEXT, 0, 0});
    webWake();
    return EM_TRUE;
}

static EM_BOOL onContextRestored(int, const void*, void*) {
    emscripten_webgl_make_context_current(web.context);
    webEnableExtensions();
    web.queue.push_back({(uint32_t)WM_VORN_CONTEXT, 1, 0});
    webWake();
    return EM_TRUE;
}

// ---- The contract ----

int platformInit() {
    static int done = 0;
    if (done) return 1;
    done = 1;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, onContextRestored);
    return 1;
}

int platformIsHeadless() { return 0; }

int platformGetDisplayMode(int index, PlatformDisplayMode* mode) {
    memset(mode, 0, sizeof *mode);
    if (index != 0 || !webCanvasSize(&mode->width, &mode->height)) return 0;
    snprintf(mode->deviceName, sizeof mode->deviceName, "canvas");
    mode->bitsPerPixel = 32;
    mode->refreshRate = 60;
    return 1;
}
int platformChangeDisplayMode(const PlatformDisplayMode*) { return DISP_CHANGE_SUCCESSFUL; }
int platformRestoreDisplayMode() { return DISP_CHANGE_SUCCESSFUL; }

PlatformWindow* platformOpenWindow(const PlatformWindowDesc* desc, PlatformOpenResult* result) {
    PlatformOpenResult unused;
    if (!result) result = &unused;
    *result = PLATFORM_OPEN_FAILED;
    if (desc->glProfile != PLATFORM_GL_ES3 || !platformInit()) return nullptr;
    if (!web.context) {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        attributes.alpha = 1;
        attributes.depth = 1;
        attributes.stencil = 0;
        attributes.antialias = webAntialias();
        attributes.premultipliedAlpha = 0;
        attributes.preserveDrawingBuffer = 0;
        attributes.enableExtensionsByDefault = 1;  // float targets, float blending and filtering
        attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
        web.context = emscripten_webgl_create_context("#canvas", &attributes);
        if (web.context <= 0) {
            web.context = 0;
            return nullptr;
        }
    }
    if (desc->samples > 0 && !webAntialias()) {
        *result = PLATFORM_OPEN_NO_FORMAT;
        return nullptr;
    }
    emscripten_webgl_make_context_current(web.context);
    PlatformWindow* window = new PlatformWindow{desc->windowProc};
    web.window = window;
    *result = PLATFORM_OPEN_OK;
    return window;
}

void platformDestroyWindow(PlatformWindow* window) {
    if (!window) return;
    if (window->proc) window->proc(window, WM_DESTROY, 0, 0);
    if (web.window == window) web.window = nullptr;
    delete window;
}

// The frame is shown when the browser takes its turn: the show waits for the next one.
void platformSwapBuffers(PlatformWindow*) { webNextFrame(); }
void platformSetSwapInterval(int) {}
void platformShowCursor(int) {}
void* platformGetProcAddress(const char* name) { return emscripten_webgl_get_proc_address(name); }
int platformCanChoosePixelFormat() { return 1; }
int platformGLProfiles() { return PLATFORM_GL_ES3; }
PlatformDialogResult platformRunSetupDialog(PlatformSetupDialog*) { return PLATFORM_DIALOG_RUN; }

int platformGetDrawableSize(PlatformWindow*, int* width, int* height) { return webCanvasSize(width, height); }

int platformPeekMessage(PlatformMessage* msg) {
    if (web.queue.empty()) return 0;
    *msg = web.queue.front();
    web.queue.pop_front();
    return 1;
}

void platformDispatchMessage(const PlatformMessage* msg) {
    if (web.window && web.window->proc) web.window->proc(web.window, msg->message, msg->wParam, msg->lParam);
}
void platformPostMessage(uint32_t message, uint32_t wParam, uint32_t lParam) {
    web.queue.push_back({message, wParam, lParam});
}
void platformPostQuitMessage(int exitCode) { web.queue.push_back({WM_QUIT, (uint32_t)exitCode, 0}); }
long platformDefWindowProc(PlatformWindow*, uint32_t, uint32_t, uint32_t) { return 0; }

void platformShowStatus(const PlatformShowStatus* s) {
    webShowStatus(s->playing, s->row, s->effect, s->frames, s->clockRow);
}

// Over the page; the show goes on after a warning and ends after an error.
void platformMessageBox(const char* text, const char* title, PlatformIcon icon) {
    if (platformMessageBoxHooked(text, title, icon)) return;
    webMessageBox(text, icon == PLATFORM_ICON_ERROR);
}

void platformSleep(unsigned milliseconds) { emscripten_sleep(milliseconds); }
const char* platformGetEnv(const char* name) { return getenv(name); }

int platformFindProgram(const char*) { return 0; }
PlatformProcess* platformSpawnWriter(const char* const*) { return nullptr; }
int platformProcessWrite(PlatformProcess*, const void*, size_t) { return 0; }
int platformProcessClose(PlatformProcess*, char* lastError, size_t lastErrorSize) {
    if (lastErrorSize) lastError[0] = 0;
    return -1;
}

// The page's files: data/ packaged with the show, in memory.
PlatformPathKind platformPathKind(const char* path) {
    struct stat s;
    if (stat(path, &s) != 0) return PLATFORM_PATH_NONE;
    if (S_ISREG(s.st_mode)) return PLATFORM_PATH_FILE;
    if (S_ISDIR(s.st_mode)) return PLATFORM_PATH_FOLDER;
    return PLATFORM_PATH_OTHER;
}
int platformFileStamp(const char* path, PlatformFileStamp* stamp) {
    struct stat s;
    if (stat(path, &s) != 0 || !S_ISREG(s.st_mode)) return 0;
    stamp->modified = (int64_t)s.st_mtime;
    stamp->size = (int64_t)s.st_size;
    return 1;
}
FILE* platformOpenFile(const char* path, const char* mode) { return fopen(path, mode); }
int platformMakeDirectory(const char*) { return 0; }
int platformRemoveFile(const char*) { return 0; }
int platformAbsolutePath(const char* path, char* out, size_t outSize) {
    char resolved[PATH_MAX];
    if (!realpath(path, resolved) || strlen(resolved) >= outSize) return 0;
    snprintf(out, outSize, "%s", resolved);
    return 1;
}
int platformExecutableFolder(char*, size_t) { return 0; }
int platformChangeFolder(const char* path) { return chdir(path) == 0; }
int platformErrorIsTerminal() { return 0; }

static int openNoOutput(uint32_t, double*, char* reason, size_t reasonSize) {
    snprintf(reason, reasonSize, "the page plays the music through Web Audio");
    return 0;
}
static void noAction() {}
static const AudioOutput noOutput = {openNoOutput, noAction, noAction};
const AudioOutput* platformAudioOutput() { return &noOutput; }
