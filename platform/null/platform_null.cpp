// The platform contract with no window system, for proving the contract complete: portable
// code that reaches past platform.h fails to link against this backend.
// Not implemented: windows and GL contexts (platformOpenWindow always fails, so no GL entry
// point is ever found, and no OpenGL ES context is offered), display-mode changes (recorded as successful, nothing changes),
// message boxes (printed to standard error), child processes (none can start), the
// executable's folder (unknown: data/ is looked for in the current folder only) and sound
// output (the audio library falls back to its silent device). There is no display, so only
// a capture runs, and it stops at the window that cannot open.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/audio/output.h"
#include "platform/common.h"

static struct {
    std::deque<PlatformMessage> queue;
} nullState;

int platformInit() { return 1; }
int platformIsHeadless() { return 1; }

int platformGetDisplayMode(int index, PlatformDisplayMode* mode) { return platformOffscreenDisplayMode(index, mode); }
int platformChangeDisplayMode(const PlatformDisplayMode*) { return DISP_CHANGE_SUCCESSFUL; }
int platformRestoreDisplayMode() { return DISP_CHANGE_SUCCESSFUL; }

PlatformWindow* platformOpenWindow(const PlatformWindowDesc*, PlatformOpenResult* result) {
    if (result) *result = PLATFORM_OPEN_FAILED;
    return nullptr;
}
void platformDestroyWindow(PlatformWindow*) {}
void platformSwapBuffers(PlatformWindow*) {}
void platformSetSwapInterval(int) {}
void platformShowCursor(int) {}
void* platformGetProcAddress(const char*) { return nullptr; }
int platformCanChoosePixelFormat() { return 0; }
int platformGLProfiles() { return PLATFORM_GL_LEGACY; }
// No viewer to ask: the dialog runs with the choices it was given.
PlatformDialogResult platformRunSetupDialog(PlatformSetupDialog*) { return PLATFORM_DIALOG_RUN; }
int platformGetDrawableSize(PlatformWindow*, int*, int*) { return 0; }

int platformPeekMessage(PlatformMessage* msg) {
    if (nullState.queue.empty()) return 0;
    *msg = nullState.queue.front();
    nullState.queue.pop_front();
    return 1;
}
void platformDispatchMessage(const PlatformMessage*) {}
void platformPostMessage(uint32_t message, uint32_t wParam, uint32_t lParam) {
    nullState.queue.push_back({message, wParam, lParam});
}
void platformPostQuitMessage(int exitCode) { nullState.queue.push_back({WM_QUIT, (uint32_t)exitCode, 0}); }
long platformDefWindowProc(PlatformWindow*, uint32_t, uint32_t, uint32_t) { return 0; }

void platformShowStatus(const PlatformShowStatus*) {}

void platformMessageBox(const char* text, const char* title, PlatformIcon icon) {
    platformMessageBoxHooked(text, title, icon);
}

void platformSleep(unsigned milliseconds) {
    double unused;
    if (!platformVirtualSeconds(&unused)) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

const char* platformGetEnv(const char* name) { return getenv(name); }

int platformFindProgram(const char*) { return 0; }
PlatformProcess* platformSpawnWriter(const char* const*) { return nullptr; }
int platformProcessWrite(PlatformProcess*, const void*, size_t) { return 0; }
int platformProcessClose(PlatformProcess*, char* lastError, size_t lastErrorSize) {
    if (lastErrorSize) lastError[0] = 0;
    return -1;
}

// Files and folders through the standard library alone.
PlatformPathKind platformPathKind(const char* path) {
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return PLATFORM_PATH_NONE;
    if (std::filesystem::is_regular_file(status)) return PLATFORM_PATH_FILE;
    if (std::filesystem::is_directory(status)) return PLATFORM_PATH_FOLDER;
    return PLATFORM_PATH_OTHER;
}
int platformFileStamp(const char* path, PlatformFileStamp* stamp) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return 0;
    std::filesystem::file_time_type modified = std::filesystem::last_write_time(path, error);
    uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return 0;
    stamp->modified = (int64_t)modified.time_since_epoch().count();
    stamp->size = (int64_t)size;
    return 1;
}
FILE* platformOpenFile(const char* path, const char* mode) { return fopen(path, mode); }
int platformMakeDirectory(const char* path) {
    std::error_code error;
    std::filesystem::create_directory(path, error);
    return platformPathKind(path) == PLATFORM_PATH_FOLDER;
}
int platformRemoveFile(const char* path) { return remove(path) == 0; }
int platformAbsolutePath(const char* path, char* out, size_t outSize) {
    std::error_code error;
    std::string canonical = std::filesystem::canonical(path, error).string();
    if (error || canonical.size() >= outSize) return 0;
    snprintf(out, outSize, "%s", canonical.c_str());
    return 1;
}
int platformExecutableFolder(char*, size_t) { return 0; }
int platformChangeFolder(const char* path) {
    std::error_code error;
    std::filesystem::current_path(path, error);
    return !error;
}
int platformErrorIsTerminal() { return 0; }

static int openNoOutput(uint32_t, double*, char* reason, size_t reasonSize) {
    snprintf(reason, reasonSize, "this build has no sound output");
    return 0;
}
static void noAction() {}
static const AudioOutput noOutput = {openNoOutput, noAction, noAction};
const AudioOutput* platformAudioOutput() { return &noOutput; }
