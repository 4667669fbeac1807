// The platform contract on Windows: window classes, display modes and their changes, WGL
// contexts (a classic pixel format first, then the chooser's format with alpha, depth and
// optional multisampling), the message pump with Windows' own messages, message boxes,
// time and the environment. Child processes live in process_win32.cpp, sound output in
// audio_winmm.cpp, the setup dialog in dialog_win32.cpp.
// Not implemented:
// - windowed runs size the window from the client size the show asks for (AdjustWindowRectEx)
//   instead of a fixed allowance for the frame, so the picture is never cropped by the theme;
// - offscreen rendering (captures) draws into a window that is never shown; Windows always
//   has a display, so platformIsHeadless is 1 only when offscreen rendering was asked for;
// - OpenGL ES contexts: WGL makes desktop GL only, so the engine's es3 profile is not offered.
#include <windows.h>

#include <GL/gl.h>
#include <GL/wglext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"

struct PlatformWindow {
    HWND hwnd;
    HDC dc;
    HGLRC context;
    PlatformWindowProc proc;
};

// The message being handled by the window procedure, with its full-width parameters, so
// that DefWindowProcA gets pointers intact although the portable procedure sees 32 bits.
struct NativeMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

static struct {
    int initialised;
    PlatformWindow* current;
    MSG peeked;               // the message platformPeekMessage took last
    int peekedValid;
    NativeMessage handling;   // inside the window procedure
    int cursorShown;
    PFNWGLCHOOSEPIXELFORMATARBPROC choosePixelFormat;
    PFNWGLSWAPINTERVALEXTPROC swapInterval;
    int chooserLooked;        // the WGL entry points were looked up with a context current
    volatile LONG closeRequested;  // Ctrl+C or Ctrl+Break in the console
} win32 = {};

// Runs on a thread of its own. Ctrl+C and Ctrl+Break close the window like its close box
// (the setup dialog takes them as "Exit"). Closing the console ends the process as soon as
// this returns: it waits most of the 5 s Windows allows, so that the show can restore the
// display mode or finish a capture and end the process itself first.
static BOOL WINAPI onConsoleControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
    InterlockedExchange(&win32.closeRequested, 1);
    if (type == CTRL_CLOSE_EVENT) Sleep(4500);
    return TRUE;
}

int win32TakeCloseRequest() { return InterlockedExchange(&win32.closeRequested, 0) != 0; }

int platformInit() {
    if (win32.initialised) return 1;
    win32.initialised = 1;
    win32.cursorShown = 1;
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
    return 1;
}

int platformIsHeadless() { return platformOffscreenRequested(); }

int platformGetDisplayMode(int index, PlatformDisplayMode* mode) {
    if (index < 0) return 0;
    if (platformOffscreenRequested()) return platformOffscreenDisplayMode(index, mode);
    DEVMODEA dm;
    memset(&dm, 0, sizeof dm);
    dm.dmSize = sizeof dm;
    if (!EnumDisplaySettingsA(nullptr, (DWORD)index, &dm)) return 0;
    memset(mode, 0, sizeof *mode);
    snprintf(mode->deviceName, sizeof mode->deviceName, "%.*s", (int)sizeof dm.dmDeviceName,
             (const char*)dm.dmDeviceName);
    mode->width = (int)dm.dmPelsWidth;
    mode->height = (int)dm.dmPelsHeight;
    mode->bitsPerPixel = (int)dm.dmBitsPerPel;
    mode->refreshRate = (int)dm.dmDisplayFrequency;
    return 1;
}

int platformChangeDisplayMode(const PlatformDisplayMode* mode) {
    if (platformOffscreenRequested()) return DISP_CHANGE_SUCCESSFUL;
    DEVMODEA dm;
    memset(&dm, 0, sizeof dm);
    dm.dmSize = sizeof dm;
    dm.dmPelsWidth = (DWORD)mode->width;
    dm.dmPelsHeight = (DWORD)mode->height;
    dm.dmBitsPerPel = (DWORD)mode->bitsPerPixel;
    dm.dmDisplayFrequency = (DWORD)mode->refreshRate;
    dm.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    return (int)ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN);
}

int platformRestoreDisplayMode() {
    if (platformOffscreenRequested()) return DISP_CHANGE_SUCCESSFUL;
    return (int)ChangeDisplaySettingsA(nullptr, 0);
}

static PlatformWindow* windowOf(HWND hwnd) { return (PlatformWindow*)GetWindowLongPtrA(hwnd, GWLP_USERDATA); }

static void releaseContext(PlatformWindow* window) {
    if (window->context) {
        if (wglGetCurrentContext() == window->context) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(window->context);
        window->context = nullptr;
    }
    if (window->dc) {
        ReleaseDC(window->hwnd, window->dc);
        window->dc = nullptr;
    }
}

static LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    PlatformWindow* window = windowOf(hwnd);
    if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result;
    if (window->proc) {
        NativeMessage outer = win32.handling;
        win32.handling = NativeMessage{hwnd, message, wParam, lParam};
        result = window->proc(window, message, (uint32_t)wParam, (uint32_t)lParam);
        win32.handling = outer;
    } else {
        result = DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (message == WM_DESTROY) {
        // The window is going: its context and device context go with it.
        releaseContext(window);
        if (win32.current == window) win32.current = nullptr;
    } else if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        delete window;
    }
    return result;
}

long platformDefWindowProc(PlatformWindow* window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    if (!window) return 0;
    const NativeMessage& h = win32.handling;
    if (h.hwnd == window->hwnd && h.message == message) return (long)DefWindowProcA(h.hwnd, h.message, h.wParam, h.lParam);
    return (long)DefWindowProcA(window->hwnd, message, wParam, (LPARAM)lParam);
}

static int registerClass(const char* className, UINT style) {
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.style = style | CS_OWNDC;
    wc.lpfnWndProc = windowProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(nullptr, (LPCSTR)IDI_WINLOGO);
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = className;
    if (RegisterClassA(&wc)) return 1;
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

static void classicDescriptor(PIXELFORMATDESCRIPTOR* pfd, int colorBits, int alphaBits, int depthBits) {
    memset(pfd, 0, sizeof *pfd);
    pfd->nSize = sizeof *pfd;
    pfd->nVersion = 1;
    pfd->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd->iPixelType = PFD_TYPE_RGBA;
    pfd->cColorBits = (BYTE)colorBits;
    pfd->cAlphaBits = (BYTE)alphaBits;
    pfd->cDepthBits = (BYTE)depthBits;
    pfd->iLayerType = PFD_MAIN_PLANE;
}

// wglGetProcAddress may answer a small integer instead of null for what it lacks.
static void* procAddress(const char* name) {
    void* p = (void*)wglGetProcAddress(name);
    intptr_t v = (intptr_t)p;
    if (v == 0 || v == 1 || v == 2 || v == 3 || v == -1) return nullptr;
    return p;
}

// The pixel-format chooser and the swap-interval control are fetched once, with the first
// (classic) context current.
static void lookUpWglEntryPoints() {
    if (win32.chooserLooked) return;
    win32.chooserLooked = 1;
    win32.choosePixelFormat = (PFNWGLCHOOSEPIXELFORMATARBPROC)procAddress("wglChoosePixelFormatARB");
    win32.swapInterval = (PFNWGLSWAPINTERVALEXTPROC)procAddress("wglSwapIntervalEXT");
}

int platformCanChoosePixelFormat() { return win32.choosePixelFormat != nullptr; }
// WGL makes desktop contexts only: the es3 profile runs on the SDL2 backend.
int platformGLProfiles() { return PLATFORM_GL_LEGACY; }

// The final pixel format: 24 colour, 8 alpha and the asked depth bits, double-buffered,
// with 4 samples when asked. 0 when none matches.
static int chooseFinalFormat(HDC dc, const PlatformWindowDesc* desc) {
    if (!win32.choosePixelFormat) {
        if (desc->samples > 0) return 0;
        PIXELFORMATDESCRIPTOR pfd;
        classicDescriptor(&pfd, 24, desc->alphaBits, desc->depthBits);
        return ChoosePixelFormat(dc, &pfd);
    }
    int attributes[32], n = 0;
    auto add = [&](int key, int value) {
        attributes[n++] = key;
        attributes[n++] = value;
    };
    add(WGL_DRAW_TO_WINDOW_ARB, 1);
    add(WGL_SUPPORT_OPENGL_ARB, 1);
    add(WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB);
    add(WGL_COLOR_BITS_ARB, 24);
    add(WGL_ALPHA_BITS_ARB, desc->alphaBits);
    add(WGL_DEPTH_BITS_ARB, desc->depthBits);
    add(WGL_STENCIL_BITS_ARB, 0);
    add(WGL_DOUBLE_BUFFER_ARB, 1);
    if (desc->samples > 0) {
        add(WGL_SAMPLE_BUFFERS_ARB, 1);
        add(WGL_SAMPLES_ARB, desc->samples);
    }
    add(0, 0);
    const float noFloats[2] = {0, 0};
    int format = 0;
    UINT count = 0;
    if (!win32.choosePixelFormat(dc, attributes, noFloats, 1, &format, &count) || count == 0) return 0;
    return format;
}

PlatformWindow* platformOpenWindow(const PlatformWindowDesc* desc, PlatformOpenResult* result) {
    PlatformOpenResult ignored;
    if (!result) result = &ignored;
    *result = PLATFORM_OPEN_FAILED;
    platformInit();
    int hidden = platformOffscreenRequested();
    UINT classStyle = desc->fullscreen ? 0 : CS_HREDRAW | CS_VREDRAW;
    DWORD style = desc->fullscreen ? WS_POPUP : WS_CAPTION | WS_SYSMENU;
    if (!hidden) style |= WS_VISIBLE;
    RECT rect = {0, 0, desc->width, desc->height};
    int x = desc->fullscreen ? 0 : desc->x, y = desc->fullscreen ? 0 : desc->y;
    if (!desc->fullscreen) AdjustWindowRectEx(&rect, style, FALSE, WS_EX_LEFT);
    HWND hwnd = nullptr;
    if (registerClass(desc->className, classStyle))
        hwnd = CreateWindowExA(WS_EX_LEFT, desc->className, desc->title, style, x, y, rect.right - rect.left,
                               rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!hwnd) {
        platformMessageBox("RegisterClass failed", "VORN", PLATFORM_ICON_WARNING);
        return nullptr;
    }
    PlatformWindow* window = new PlatformWindow{hwnd, nullptr, nullptr, desc->windowProc};
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)window);
    if (!hidden) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
    }
    window->dc = GetDC(hwnd);
    PIXELFORMATDESCRIPTOR pfd;
    classicDescriptor(&pfd, desc->colorBits, 0, desc->depthBits);
    int format = 0;
    if (window->dc) {
        if (desc->alphaBits == 0 && desc->samples == 0) {
            format = ChoosePixelFormat(window->dc, &pfd);
        } else {
            format = chooseFinalFormat(window->dc, desc);
            if (!format) *result = PLATFORM_OPEN_NO_FORMAT;
        }
    }
    if (format && SetPixelFormat(window->dc, format, &pfd)) window->context = wglCreateContext(window->dc);
    if (!window->context || !wglMakeCurrent(window->dc, window->context)) {
        PlatformOpenResult why = *result;
        window->proc = nullptr;  // a window that never opened says nothing to the show
        DestroyWindow(hwnd);
        *result = why;
        return nullptr;
    }
    lookUpWglEntryPoints();
    win32.current = window;
    *result = PLATFORM_OPEN_OK;
    return window;
}

void platformDestroyWindow(PlatformWindow* window) {
    if (!window) return;
    releaseContext(window);
    DestroyWindow(window->hwnd);  // WM_DESTROY reaches the procedure; WM_NCDESTROY frees the record
}

void platformSwapBuffers(PlatformWindow* window) {
    if (window && window->dc) SwapBuffers(window->dc);
}

void platformSetSwapInterval(int interval) {
    if (win32.swapInterval) win32.swapInterval(interval);
}

void platformShowCursor(int show) {
    show = show ? 1 : 0;
    if (show == win32.cursorShown) return;
    win32.cursorShown = show;
    ShowCursor(show ? TRUE : FALSE);
}

void* platformGetProcAddress(const char* name) { return procAddress(name); }

int platformGetDrawableSize(PlatformWindow* window, int* width, int* height) {
    RECT r;
    if (!window || !GetClientRect(window->hwnd, &r)) return 0;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return 1;
}

int platformPeekMessage(PlatformMessage* msg) {
    if (win32TakeCloseRequest()) platformPostMessage(WM_CLOSE, 0, 0);
    win32.peekedValid = 0;
    if (!PeekMessageA(&win32.peeked, nullptr, 0, 0, PM_REMOVE)) return 0;
    win32.peekedValid = 1;
    msg->message = win32.peeked.message;
    msg->wParam = (uint32_t)win32.peeked.wParam;
    msg->lParam = (uint32_t)win32.peeked.lParam;
    return 1;
}

void platformDispatchMessage(const PlatformMessage* msg) {
    const MSG& native = win32.peeked;
    if (win32.peekedValid && native.message == msg->message && (uint32_t)native.wParam == msg->wParam &&
        (uint32_t)native.lParam == msg->lParam && native.hwnd) {
        TranslateMessage(&native);
        DispatchMessageA(&native);
        return;
    }
    // Thread messages (posted before a window existed) and made-up ones go to the current window.
    if (msg->message == WM_QUIT || !win32.current || !win32.current->proc) return;
    if (msg->message == WM_CLOSE) {
        SendMessageA(win32.current->hwnd, WM_CLOSE, 0, 0);
        return;
    }
    win32.current->proc(win32.current, msg->message, msg->wParam, msg->lParam);
}

void platformPostMessage(uint32_t message, uint32_t wParam, uint32_t lParam) {
    if (win32.current) PostMessageA(win32.current->hwnd, message, wParam, (LPARAM)lParam);
    else PostThreadMessageA(GetCurrentThreadId(), message, wParam, (LPARAM)lParam);
}

void platformPostQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

void platformShowStatus(const PlatformShowStatus*) {}

void platformMessageBox(const char* text, const char* title, PlatformIcon icon) {
    if (platformMessageBoxHooked(text, title, icon)) return;
    if (platformIsHeadless() || getenv("VORN_NO_MESSAGE_BOX")) return;
    MessageBoxW(nullptr, win32Wide(text).c_str(), win32Wide(title).c_str(),
                icon == PLATFORM_ICON_ERROR ? MB_ICONERROR : MB_ICONWARNING);
}

void platformSleep(unsigned milliseconds) {
    double unused;
    if (!platformVirtualSeconds(&unused)) Sleep(milliseconds);
}

const char* platformGetEnv(const char* name) { return getenv(name); }
