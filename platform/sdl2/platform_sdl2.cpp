// The platform contract on SDL2: window and GL context, display modes, messages,
// message boxes and time. Without a display, or when asked to render offscreen, it
// renders through SDL's offscreen driver (Mesa through EGL), so tests and captures need
// no X server. Child processes come from platform/posix, sound from audio_sdl2.cpp.
// Not implemented:
// - display-mode changes are recorded, not made: a full-screen window asks SDL for the
//   recorded mode, and SDL puts the desktop mode back when the window goes away;
// - restoring the display mode therefore always succeeds;
// - the pixel-format chooser is part of SDL's window creation: the check for it is assumed
//   to pass, and a format without the requested alpha or samples is refused after the fact.
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/common.h"
#include "platform/sdl2/sdl2_backend.h"

struct PlatformWindow {
    SDL_Window* sdl;
    SDL_GLContext context;
    PlatformWindowProc proc;
};

static struct {
    int initialised;
    int headless;                         // rendering through SDL's offscreen driver
    PlatformWindow* current;
    std::deque<PlatformMessage> queue;    // messages made from SDL's events, and posted ones
    PlatformDisplayMode fullscreenMode;   // the mode a full-screen window asks for
    int fullscreenModeSet;
    // Ctrl+C and SIGTERM close the window like its close box, so the run ends after the
    // current iteration and the display is restored.
    volatile sig_atomic_t terminationRequested;
} sdl2 = {};

static void onTerminationSignal(int) { sdl2.terminationRequested = 1; }

int sdl2TakeTerminationRequest() {
    if (!sdl2.terminationRequested) return 0;
    sdl2.terminationRequested = 0;
    return 1;
}

int platformInit() {
    if (sdl2.initialised) return 1;
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    const char* driver = getenv("SDL_VIDEODRIVER");
    sdl2.headless = (!display || !*display) && (!wayland || !*wayland);
    if ((driver && strcmp(driver, "offscreen") == 0) || platformOffscreenRequested()) sdl2.headless = 1;
    if (sdl2.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    int initialisedVideo = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    // A display that is named but cannot be opened must not fall through to a driver that
    // shows nothing.
    const char* driverUsed = initialisedVideo ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!sdl2.headless && initialisedVideo && driverUsed &&
        (!strcmp(driverUsed, "offscreen") || !strcmp(driverUsed, "dummy") || !strcmp(driverUsed, "evdev"))) {
        SDL_Quit();
        initialisedVideo = 0;
        SDL_SetError("no window system answered");
    }
    if (!initialisedVideo) {
        if (sdl2.headless)
            fprintf(stderr, "vorn: video initialisation failed: %s\n", SDL_GetError());
        else
            fprintf(stderr, "vorn: cannot open the display %s%s%s%s (%s)\n", display && *display ? "DISPLAY=" : "",
                    display && *display ? display : "", display && *display && wayland && *wayland ? ", " : "",
                    wayland && *wayland ? (std::string("WAYLAND_DISPLAY=") + wayland).c_str() : "", SDL_GetError());
        return 0;
    }
    sdl2.initialised = 1;
    // The GL library stays loaded for the life of the process. SDL otherwise unloads it with
    // the last GL window, so replacing the first window by the final one would load the
    // driver again, maybe at another address, and every entry point fetched before would
    // dangle. A failure here leaves it to the window's creation to report.
    SDL_GL_LoadLibrary(nullptr);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return 1;
}

int platformIsHeadless() {
    platformInit();
    return sdl2.headless;
}

int platformGetDisplayMode(int index, PlatformDisplayMode* mode) {
    if (!platformInit() || index < 0) return 0;
    if (sdl2.headless) return platformOffscreenDisplayMode(index, mode);
    memset(mode, 0, sizeof *mode);
    SDL_DisplayMode m;
    if (index >= SDL_GetNumDisplayModes(0) || SDL_GetDisplayMode(0, index, &m) != 0) return 0;
    const char* name = SDL_GetDisplayName(0);
    snprintf(mode->deviceName, sizeof mode->deviceName, "%s", name ? name : "DISPLAY");
    mode->width = m.w;
    mode->height = m.h;
    // SDL reports 24 bits for 8-bit RGB with padding; the window is made with an alpha channel.
    int bits = (int)SDL_BITSPERPIXEL(m.format);
    mode->bitsPerPixel = bits == 24 && SDL_BYTESPERPIXEL(m.format) == 4 ? 32 : bits;
    mode->refreshRate = m.refresh_rate;
    return 1;
}

int platformChangeDisplayMode(const PlatformDisplayMode* mode) {
    sdl2.fullscreenMode = *mode;
    sdl2.fullscreenModeSet = 1;
    return DISP_CHANGE_SUCCESSFUL;
}

// SDL puts the desktop mode back when the full-screen window goes away.
int platformRestoreDisplayMode() {
    sdl2.fullscreenModeSet = 0;
    return DISP_CHANGE_SUCCESSFUL;
}

PlatformWindow* platformOpenWindow(const PlatformWindowDesc* desc, PlatformOpenResult* result) {
    PlatformOpenResult dummy;
    if (!result) result = &dummy;
    *result = PLATFORM_OPEN_FAILED;
    if (!platformInit()) return nullptr;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, desc->alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, desc->depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, desc->samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, desc->samples);
    if (desc->glProfile == PLATFORM_GL_ES3) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int x = desc->fullscreen ? 0 : desc->x, y = desc->fullscreen ? 0 : desc->y;
    SDL_Window* sdl = SDL_CreateWindow(desc->title, x, y, desc->width, desc->height, flags);
    if (!sdl) {
        // A visual with the requested samples or alpha may not exist.
        if (desc->samples > 0 || desc->alphaBits > 0) *result = PLATFORM_OPEN_NO_FORMAT;
        return nullptr;
    }
    if (desc->fullscreen && !sdl2.headless) {
        SDL_DisplayMode m = {};
        SDL_GetDesktopDisplayMode(0, &m);
        if (sdl2.fullscreenModeSet) {
            m.w = sdl2.fullscreenMode.width;
            m.h = sdl2.fullscreenMode.height;
            m.refresh_rate = sdl2.fullscreenMode.refreshRate;
        }
        SDL_SetWindowDisplayMode(sdl, &m);
        SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN);
    }
    SDL_ShowWindow(sdl);
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    if (!context) {
        SDL_DestroyWindow(sdl);
        return nullptr;
    }
    int alpha = 0, samples = 0;
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    if ((desc->alphaBits > 0 && alpha == 0) || (desc->samples > 0 && samples == 0)) {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(sdl);
        *result = PLATFORM_OPEN_NO_FORMAT;
        return nullptr;
    }
    PlatformWindow* window = new PlatformWindow{sdl, context, desc->windowProc};
    sdl2.current = window;
    *result = PLATFORM_OPEN_OK;
    return window;
}

void platformDestroyWindow(PlatformWindow* window) {
    if (!window) return;
    if (window->proc) window->proc(window, WM_DESTROY, 0, 0);
    if (sdl2.current == window) sdl2.current = nullptr;
    SDL_GL_MakeCurrent(window->sdl, nullptr);
    SDL_GL_DeleteContext(window->context);
    SDL_DestroyWindow(window->sdl);
    delete window;
}

void platformSwapBuffers(PlatformWindow* window) {
    if (window) SDL_GL_SwapWindow(window->sdl);
}

void platformSetSwapInterval(int interval) {
    // Adaptive vsync first, then plain vsync; a driver that refuses both runs free.
    if (interval && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(interval);
}

void platformShowCursor(int show) {
    if (sdl2.initialised) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void* platformGetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

// SDL chooses the pixel format itself when it makes a window.
int platformCanChoosePixelFormat() { return 1; }
int platformGLProfiles() { return PLATFORM_GL_LEGACY | PLATFORM_GL_ES3; }

int platformGetDrawableSize(PlatformWindow* window, int* width, int* height) {
    if (!window) return 0;
    SDL_GL_GetDrawableSize(window->sdl, width, height);
    return 1;
}

static uint32_t virtualKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return 0x25;
    case SDLK_RIGHT: return 0x27;
    case SDLK_RETURN: return 0x0D;
    case SDLK_TAB: return 0x09;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PLUS: return VK_ADD;
    default: break;
    }
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (uint32_t)(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (uint32_t)(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (uint32_t)(key - SDLK_F1);
    return 0xFF;  // no virtual-key equivalent
}

static void postClose() {
    if (sdl2.current) sdl2.queue.push_back({WM_CLOSE, 0, 0});
    else sdl2.queue.push_back({WM_QUIT, 0, 0});
}

static void translateEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN: sdl2.queue.push_back({WM_KEYDOWN, virtualKey(e.key.keysym.sym), e.key.repeat ? 0x40000000u : 0u}); break;
    case SDL_KEYUP: sdl2.queue.push_back({WM_KEYUP, virtualKey(e.key.keysym.sym), 0xC0000000u}); break;
    case SDL_MOUSEMOTION:
        sdl2.queue.push_back({WM_MOUSEMOVE, 0, ((uint32_t)(e.motion.y & 0xFFFF) << 16) | (uint32_t)(e.motion.x & 0xFFFF)});
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) sdl2.queue.push_back({WM_CLOSE, 0, 0});
        break;
    case SDL_QUIT: postClose(); break;
    default: break;
    }
}

int platformPeekMessage(PlatformMessage* msg) {
    if (sdl2.queue.empty() && sdl2.initialised) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) translateEvent(e);
        if (sdl2TakeTerminationRequest()) postClose();
    }
    if (sdl2.queue.empty()) return 0;
    *msg = sdl2.queue.front();
    sdl2.queue.pop_front();
    return 1;
}

void platformDispatchMessage(const PlatformMessage* msg) {
    if (msg->message == WM_QUIT || !sdl2.current) return;
    if (sdl2.current->proc) sdl2.current->proc(sdl2.current, msg->message, msg->wParam, msg->lParam);
}

void platformPostMessage(uint32_t message, uint32_t wParam, uint32_t lParam) {
    sdl2.queue.push_back({message, wParam, lParam});
}

void platformPostQuitMessage(int exitCode) { sdl2.queue.push_back({WM_QUIT, (uint32_t)exitCode, 0}); }

long platformDefWindowProc(PlatformWindow* window, uint32_t message, uint32_t, uint32_t) {
    if (message == WM_CLOSE && window && window == sdl2.current) platformDestroyWindow(window);
    return 0;
}

void platformShowStatus(const PlatformShowStatus*) {}

void platformMessageBox(const char* text, const char* title, PlatformIcon icon) {
    if (platformMessageBoxHooked(text, title, icon)) return;
    if (platformIsHeadless() || getenv("VORN_NO_MESSAGE_BOX")) return;
    Uint32 flags = icon == PLATFORM_ICON_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    SDL_ShowSimpleMessageBox(flags, title, text, nullptr);
}

void platformSleep(unsigned milliseconds) {
    double unused;
    if (!platformVirtualSeconds(&unused)) SDL_Delay(milliseconds);
}

const char* platformGetEnv(const char* name) { return getenv(name); }
