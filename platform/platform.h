// The contract between the portable code and the operating system. Every OS service the
// show uses goes through these functions; one backend implements them. Message ids and key
// codes keep the Win32 numbering so the window procedure and the main loop read the same
// everywhere.
//
// A new backend (platform/null is the smallest) provides:
//   [ ] an entry point that calls vornMain with the arguments in UTF-8
//   [ ] platformInit, platformIsHeadless
//   [ ] display modes: platformGetDisplayMode, platformChangeDisplayMode, platformRestoreDisplayMode
//   [ ] windows and GL: platformOpenWindow, platformDestroyWindow, platformSwapBuffers,
//       platformSetSwapInterval, platformShowCursor, platformGetProcAddress,
//       platformCanChoosePixelFormat, platformGetDrawableSize, platformGLProfiles
//   [ ] messages: platformPeekMessage, platformDispatchMessage, platformPostMessage,
//       platformPostQuitMessage, platformDefWindowProc; Ctrl+C or its like posts a close
//   [ ] platformRunSetupDialog, platformMessageBox, platformShowStatus, platformSleep, platformGetEnv
//   [ ] processes, files and folders: platformFindProgram ... platformChangeFolder
//       (platform/posix has them for any POSIX system)
//   [ ] sound output: platformAudioOutput (platform/audio/output.h)
// and links platform/common.cpp for the rest (time and the virtual clock, the message-box
// hook, offscreen modes, the allocator policy). Each backend opens with what it does not
// implement; the null backend's link test fails while a function is missing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// printf-style format checking where the compiler offers it.
#if defined(__GNUC__) || defined(__clang__)
#define VORN_PRINTF_FORMAT(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define VORN_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

// Message ids.
#ifndef WM_DESTROY
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_MOUSEMOVE 0x0200
#endif
// Messages of our own (Win32 leaves WM_APP, 0x8000, and above to applications), posted by a
// backend whose window can be hidden or lose its GL context (a browser's):
// WM_VORN_HIDDEN: wParam 1 nobody can see the picture now (a hidden tab), 0 they can again;
// WM_VORN_CONTEXT: wParam 0 the GL context and every object in it were lost, 1 the context is
// back, empty (what it held must be made again before a frame is drawn).
#define WM_VORN_HIDDEN 0x8001
#define WM_VORN_CONTEXT 0x8002
// Virtual-key codes.
#ifndef VK_ESCAPE
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_UP 0x26
#define VK_DOWN 0x28
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_F1 0x70
#define VK_OEM_PLUS 0xBB
#define VK_OEM_MINUS 0xBD
#endif
// Results of a display-mode change.
#ifndef DISP_CHANGE_SUCCESSFUL
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_RESTART 1
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DISP_CHANGE_NOTUPDATED (-3)
#define DISP_CHANGE_BADFLAGS (-4)
#endif

struct PlatformWindow;

// One window message: id, wParam, lParam.
struct PlatformMessage {
    uint32_t message;
    uint32_t wParam;
    uint32_t lParam;
};

typedef long (*PlatformWindowProc)(PlatformWindow* window, uint32_t message, uint32_t wParam, uint32_t lParam);

struct PlatformDisplayMode {
    char deviceName[32];
    int width;
    int height;
    int bitsPerPixel;
    int refreshRate;
};

// What a window with a GL context is asked for.
struct PlatformWindowDesc {
    const char* className;  // "VORN" for the first window, "VORN (FSAA)" for the final one
    const char* title;
    int fullscreen;         // 1: borderless over the display in its current mode
    int x, y;               // windowed position
    int width, height;      // client size in pixels
    int colorBits;          // colour bits of the pixel format
    int alphaBits;          // 0 for the classic format, 8 for the final one
    int depthBits;
    int samples;            // 0, or 4 for a multisampled format
    int glProfile;          // the kind of context: PLATFORM_GL_LEGACY or PLATFORM_GL_ES3 (platformGLProfiles)
    PlatformWindowProc windowProc;
};

enum PlatformOpenResult {
    PLATFORM_OPEN_OK = 0,
    PLATFORM_OPEN_NO_FORMAT = 1,  // no pixel format matches the request
    PLATFORM_OPEN_FAILED = 2      // any other failure (window, context)
};

enum PlatformIcon { PLATFORM_ICON_ERROR = 0, PLATFORM_ICON_WARNING = 1 };

// The portable program entry (app/main.cpp), called by the backend's own entry with the
// command line; returns the process's exit status.
int vornMain(int argc, const char* const* argv);

// Startup and shutdown of the OS layer (video subsystem, headless detection).
int platformInit();                      // 1 ok; safe to call more than once
int platformIsHeadless();                // 1 when no display is available (offscreen rendering)

// Display modes: index 0, 1, ... until 0 is returned.
int platformGetDisplayMode(int index, PlatformDisplayMode* mode);
int platformChangeDisplayMode(const PlatformDisplayMode* mode);  // DISP_CHANGE_* result
int platformRestoreDisplayMode();                                // DISP_CHANGE_* result
// Render offscreen from now on (captures, tests): no window is shown, whether or not a display
// exists, and width x height is offered as display mode 0. Call before platformInit.
void platformRenderOffscreen(int width, int height);

// Window with a current GL context. Null on failure, with the reason in *result when given.
PlatformWindow* platformOpenWindow(const PlatformWindowDesc* desc, PlatformOpenResult* result);
// Destroys the window; WM_DESTROY reaches its procedure before this returns.
void platformDestroyWindow(PlatformWindow* window);
void platformSwapBuffers(PlatformWindow* window);
void platformSetSwapInterval(int interval);  // 1 = vsync where the driver allows it
void platformShowCursor(int show);
// GL entry point by name, for the context current now; null when missing. The GL library
// stays loaded until the process ends, whatever windows come and go.
void* platformGetProcAddress(const char* name);
// 1 when the driver offers the pixel-format chooser that makes the final window (alpha,
// multisampling); asked while the first window's context is current.
int platformCanChoosePixelFormat();
// The kinds of GL context windows can have, as bits: desktop OpenGL with its fixed-function
// pipeline (the engine's legacy profile) and OpenGL ES 3.0 (its es3 profile).
enum PlatformGLProfiles { PLATFORM_GL_LEGACY = 1, PLATFORM_GL_ES3 = 2 };
int platformGLProfiles();
int platformGetDrawableSize(PlatformWindow* window, int* width, int* height);

// Messages. Peek takes one message off the queue (1) or finds it empty (0).
int platformPeekMessage(PlatformMessage* msg);
void platformDispatchMessage(const PlatformMessage* msg);  // to the window procedure
void platformPostMessage(uint32_t message, uint32_t wParam, uint32_t lParam);
void platformPostQuitMessage(int exitCode);
long platformDefWindowProc(PlatformWindow* window, uint32_t message, uint32_t wParam, uint32_t lParam);

// The setup dialog, shown modally before any window exists. app/ fills the two lists and the
// initial choices; the backend shows them, lets the viewer change the choices and, on "Run",
// writes back the item data of the selected rows and the three check boxes.
struct PlatformDialogItem {
    char text[96];
    int data;  // the display-mode index, or the aspect choice (0 = 4:3, 1 = 16:10, 2 = 16:9)
};
struct PlatformSetupDialog {
    const PlatformDialogItem* modes;
    int modeCount;
    const PlatformDialogItem* aspects;
    int aspectCount;
    int modeNumber;    // item data of the selected mode (initially the preselected one); -1: none
    int aspectChoice;  // item data of the selected aspect; -1: none
    int fullscreen;    // the check boxes: 1 ticked
    int loop;
    int antialias;
    // A failing dialog call is reported by number ("Error NNNN"); returns only under the
    // developer override, after which the backend carries on with its next step.
    void (*fail)(int errorNumber);
};
enum PlatformDialogResult { PLATFORM_DIALOG_EXIT = 0, PLATFORM_DIALOG_RUN = 1 };
// Runs the dialog until "Run" (or Enter) or "Exit" (or the window's close box).
PlatformDialogResult platformRunSetupDialog(PlatformSetupDialog* dialog);

// Where the show stands, for what follows it beside the window (the web page's status line;
// the other backends show nothing): after each frame is drawn, before it is shown.
struct PlatformShowStatus {
    int playing;  // 0 while paused
    double row;   // the row the frame draws
    int effect;   // the effect on screen (0: none)
    int frames;   // frames drawn since the music started
    double clockRow;  // the music clock's row when the status is given (row is the row drawn)
};
void platformShowStatus(const PlatformShowStatus* status);

// Message box titled with `title`; blocks until dismissed. Headless: printed to standard error.
void platformMessageBox(const char* text, const char* title, PlatformIcon icon);
// Tests divert message boxes to a function of their own (null restores the normal boxes).
typedef void (*PlatformMessageBoxHook)(const char* text, const char* title, PlatformIcon icon);
void platformSetMessageBoxHook(PlatformMessageBoxHook hook);

// Time and environment.
void platformSleep(unsigned milliseconds);
uint32_t platformMilliseconds();  // wall-clock milliseconds (the virtual clock when one is set)
// From now on platformMilliseconds runs at this speed (1: real time), continuing from where it
// is; the virtual clock is not affected.
void platformSetClockSpeed(double speed);
// Keeps freed heap memory for reuse instead of giving it back to the system: for a software GL
// driver, which frees and refills its working memory every frame. Process-wide.
void platformKeepFreedMemory();
// Gives the pages of freed heap memory back to the system where the C library keeps them
// (start-up frees large buffers; the frame loop is left to reuse its own). A few ms.
void platformReleaseFreedMemory();
double platformSeconds();         // monotonic seconds since an arbitrary start, never virtual
// A virtual clock for offline rendering: milliseconds then read `seconds` instead of the wall.
void platformSetVirtualClock(int enabled, double seconds);
const char* platformGetEnv(const char* name);
int platformErrorIsTerminal();  // 1 when standard error is a terminal (a progress line can redraw)

// Child processes for offline capture. The program is found on PATH and gets argv as is
// (no shell), with its standard input a pipe from us. It runs in a process group of its own,
// so a Ctrl+C at the terminal reaches only us (we then close the pipe and the program ends
// its file); what it writes to standard error is kept for platformProcessClose.
struct PlatformProcess;
int platformFindProgram(const char* name);  // 1 when the program is on PATH
PlatformProcess* platformSpawnWriter(const char* const* argv);  // null when it cannot start
int platformProcessWrite(PlatformProcess* process, const void* data, size_t bytes);  // 0 when the pipe broke
// Closes the pipe and waits; returns the exit status (non-zero on failure) and puts the last
// non-empty line the program wrote to standard error into lastError (empty when none).
int platformProcessClose(PlatformProcess* process, char* lastError, size_t lastErrorSize);

// Files and folders: capture output, and finding the data folder.
enum PlatformPathKind {
    PLATFORM_PATH_NONE = 0,    // nothing there (or not reachable)
    PLATFORM_PATH_FILE = 1,    // a regular file
    PLATFORM_PATH_FOLDER = 2,  // a folder
    PLATFORM_PATH_OTHER = 3    // a device, pipe or socket
};
// Paths are UTF-8 text on every backend; each backend hands them to its system as it must.
// A file opened as fopen opens it (mode "rb", "wb", ...); null on failure, with errno set.
FILE* platformOpenFile(const char* path, const char* mode);
PlatformPathKind platformPathKind(const char* path);  // follows symbolic links
// What tells that a file changed: its modification time (in the system's own units) and size.
struct PlatformFileStamp {
    int64_t modified;
    int64_t size;
};
int platformFileStamp(const char* path, PlatformFileStamp* stamp);  // 0 when the file cannot be read
int platformMakeDirectory(const char* path);  // 1 when it exists afterwards
int platformRemoveFile(const char* path);
// The absolute form of an existing path with links resolved; 1 when it was found.
int platformAbsolutePath(const char* path, char* out, size_t outSize);
int platformExecutableFolder(char* out, size_t outSize);  // the folder of the running program; 1 ok
int platformChangeFolder(const char* path);               // the current folder; 1 ok
