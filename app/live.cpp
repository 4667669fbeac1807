#include "app/live.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/lifecycle.h"
#include "app/state.h"
#include "app/suspend.h"
#include "app/window.h"
#include "base/constants.h"
#include "base/memory.h"
#include "base/run.h"
#include "demo/timeline.h"
#include "engine/gl.h"
#include "engine/screen.h"
#include "engine/shader.h"
#include "engine/text.h"
#include "platform/audio/bass.h"
#include "platform/platform.h"
#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"
#include "sync/tracktext.h"

namespace {

const double POLL_SECONDS = 0.25;    // the watched files are looked at no more often than this
const double MESSAGE_SECONDS = 6.0;  // how long the overlay shows the last reload or error

struct WatchedFile {
    std::string path;
    int isTracks;             // the track text; otherwise a shader file
    int exists;               // the stamp is valid
    PlatformFileStamp stamp;  // as it was when last applied (or first seen)
};

struct Live {
    std::vector<WatchedFile> files;
    double lastPoll = -1e9;
    char message[1024] = "";
    double messageTime = -1e9;
    int overlayShown = 0;
    int loopIn = -1, loopOut = -1;
    double speed = 1.0;
    double lastFrameTime = 0;  // platformSeconds of the previous frame
    double frameSeconds = 0;   // smoothed time between frames
    int framesDrawn = 0;
    std::string unprinted;  // lines to print once the frame that shows their change is drawn
} live;

int sameStamp(const PlatformFileStamp& a, const PlatformFileStamp& b) {
    return a.modified == b.modified && a.size == b.size;
}

void say(const char* format, const std::string& a, const std::string& b) {
    snprintf(live.message, sizeof live.message, format, a.c_str(), b.c_str());
    live.messageTime = platformSeconds();
    live.unprinted += live.message;
    live.unprinted += '\n';
}

// What the terminal (and a script driving the live mode) reads: a line once the first frame is
// on the screen, and each reload or error line once the first frame after it is.
void printAfterSwap() {
    if (live.framesDrawn++ == 0)
        fprintf(stderr, "ready at row %d, %s\n", (int)floor(musicRow(musicStream)),
                musicIsPlaying(musicStream) ? "playing" : "paused");
    if (live.unprinted.empty()) return;
    fputs(live.unprinted.c_str(), stderr);
    fflush(stderr);
    live.unprinted.clear();
}

void reloadTracks(const std::string& path) {
    std::string text, error;
    std::vector<TextTrack> tracks;
    if (!vornReadTextQuietly(path.c_str(), &text)) {
        say("%s: cannot be read%s", path, "");
        return;
    }
    if (!parseTrackText(text, path, syncTrackNames, SYNC_TRACK_COUNT, &tracks, &error)) {
        say("%s%s", error, "");
        return;
    }
    if (!registryReplaceKeys(tracks, &error)) {
        say("%s: %s", path, error);
        return;
    }
    say("reloaded %s (%s tracks)", path, std::to_string(tracks.size()));
}

void reloadShaders(const std::string& path) {
    std::string names, error;
    int result = vornReloadShaders(path.c_str(), &names, &error);
    if (result > 0) say("reloaded %s (program %s)", path, names);
    else if (result == 0) say("%s%s", error, "");
}

// The tracks each effect reads, by the start of their names; every effect also reads these.
const char* const everyEffect[] = {"fxnum", "strobe", "effect br", "glow br"};
const char* const effectTracks[8][3] = {
    {},
    {"cam.rot", "cam.dist", "cam.ypos"},  // the cube grid flies its own orbit
    {"cam.", "tgt.", "pdeform"},
    {"cam.", "tgt.", "omorf"},
    {"cam.", "tgt.", "grtz"},
    {"cam.", "tgt.", "pdeform"},
    {"cam.", "tgt.", "worm"},
    {"cam.", "tgt.", nullptr},
};

int effectReads(int fx, const char* name) {
    for (const char* always : everyEffect)
        if (!strcmp(name, always)) return 1;
    if (fx < 1 || fx > 7) return 0;
    for (const char* prefix : effectTracks[fx])
        if (prefix && !strncmp(name, prefix, strlen(prefix))) return 1;
    return 0;
}

// Appends to a fixed buffer; the overlay is made without allocating.
void append(char* text, size_t size, const char* format, ...) VORN_PRINTF_FORMAT(3, 4);
void append(char* text, size_t size, const char* format, ...) {
    size_t used = strlen(text);
    if (used + 1 >= size) return;
    va_list args;
    va_start(args, format);
    vsnprintf(text + used, size - used, format, args);
    va_end(args);
}

// Over the picture's band of the window, in font pixels of one or two screen pixels.
void drawText(const char* text) {
    float scale = vornScreen.height >= 900 ? 2.0f : 1.0f;
    static const float ink[4] = {1.0f, 1.0f, 0.85f, 1.0f};
    static const float panel[4] = {0.0f, 0.0f, 0.0f, 0.6f};
    vornDrawTextPanel(6 * scale, 6 * scale, text, scale, ink, panel);
}

// The overlay when F1 has shown it; otherwise the last reload or error line alone, while fresh.
void drawOverlay() {
    int fresh = live.message[0] && platformSeconds() - live.messageTime < MESSAGE_SECONDS;
    if (!live.overlayShown && !fresh) return;
    static char text[8192];
    text[0] = 0;
    if (!live.overlayShown) {
        append(text, sizeof text, "%s", live.message);
        drawText(text);
        return;
    }
    double row = musicRow(musicStream);
    int whole = (int)floor(row);
    int fx = (int)floor(syncTrackValue(trackFxnum, row));
    append(text, sizeof text, "row %d  %d:%02d  %.2f s  effect %d", whole, whole / 64, whole % 64,
           row / ROWS_PER_SECOND, fx);
    if (live.speed < 1.0) append(text, sizeof text, "  speed 1/%d", (int)lround(1.0 / live.speed));
    if (live.loopIn >= 0) append(text, sizeof text, "  loop %d-%s", live.loopIn, live.loopOut >= 0 ? "" : "?");
    if (live.loopOut >= 0) append(text, sizeof text, "%d", live.loopOut);
    double ms = live.frameSeconds * 1000.0;
    append(text, sizeof text, "\nframe %.1f ms  %.1f fps  %s\n", ms, ms > 0 ? 1000.0 / ms : 0.0,
           appState.rawClock ? "raw clock (P)" : "row when seen (P)");
    int column = 0;
    for (int i = 0; i < SYNC_TRACK_COUNT; i++) {
        if (!effectReads(fx, syncTrackNames[i])) continue;
        append(text, sizeof text, "%-15s %9.3f%s", syncTrackNames[i], syncTrackValue(*syncTrackHandle(i), row),
               column == 2 ? "\n" : "   ");
        column = (column + 1) % 3;
    }
    if (column) append(text, sizeof text, "\n");
    if (fresh) append(text, sizeof text, "%s", live.message);
    drawText(text);
}

void liveFrame() {
    double now = platformSeconds();
    if (live.lastFrameTime > 0) {
        double step = now - live.lastFrameTime;
        live.frameSeconds = live.frameSeconds > 0 ? live.frameSeconds * 0.9 + step * 0.1 : step;
    }
    live.lastFrameTime = now;
    liveApplyChanges(now);
    liveKeepLoop();
    appBeginFrame();
    timelineFrame();
    drawOverlay();
    appShowStatus();
    glFinish();
    BASS_Update(0);
    vornSwapBuffers();
    appEndFrame();
    printAfterSwap();
}

}  // namespace

void liveWatch(const char* tracksPath) {
    live.files.clear();
    live.lastPoll = -1e9;
    auto watch = [](const char* path, int isTracks) {
        for (const WatchedFile& f : live.files)
            if (f.path == path) return;
        WatchedFile f;
        f.path = path;
        f.isTracks = isTracks;
        f.exists = platformFileStamp(path, &f.stamp);
        live.files.push_back(f);
    };
    if (tracksPath) watch(tracksPath, 1);
    for (const ShaderTableEntry& entry : shaderTable) {
        watch(entry.vertexPath, 0);
        watch(entry.fragmentPath, 0);
    }
}

int liveApplyChanges(double now) {
    if (now - live.lastPoll < POLL_SECONDS) return 0;
    live.lastPoll = now;
    int applied = 0;
    for (WatchedFile& f : live.files) {
        PlatformFileStamp stamp;
        int exists = platformFileStamp(f.path.c_str(), &stamp);
        // A file that is away (an editor saving it anew) is applied when it is back.
        if (!exists || (f.exists && sameStamp(stamp, f.stamp))) continue;
        f.exists = 1;
        f.stamp = stamp;
        if (f.isTracks) reloadTracks(f.path);
        else reloadShaders(f.path);
        applied++;
    }
    return applied;
}

const char* liveLastMessage() { return live.message; }

void liveSetLoopIn(int row) {
    live.loopIn = row < 0 ? 0 : row;
    if (live.loopOut >= 0 && live.loopOut <= live.loopIn) live.loopOut = -1;
}

void liveSetLoopOut(int row) {
    if (live.loopIn < 0) live.loopIn = 0;
    if (row > live.loopIn) live.loopOut = row;
}

void liveClearLoop() { live.loopIn = live.loopOut = -1; }

void liveKeepLoop() {
    if (live.loopIn < 0 || live.loopOut < 0) return;
    if (musicRow(musicStream) >= live.loopOut) musicSeek(musicStream, live.loopIn);
}

void liveSetSpeed(double speed) {
    speed = speed < 0.25 ? 0.25 : speed > 1.0 ? 1.0 : speed;
    if (speed == live.speed) return;
    live.speed = speed;
    audioSetSpeed(musicStream, speed);
    platformSetClockSpeed(speed);
}

double liveSpeed() { return live.speed; }

void liveKeys() {
    transportKeys();
    if (lastMessage.message != WM_KEYDOWN) return;
    int row = (int)floor(musicRow(musicStream));
    switch (lastMessage.wParam) {
    case VK_F1: live.overlayShown = !live.overlayShown; break;
    case 'I': liveSetLoopIn(row); break;
    case 'O': liveSetLoopOut(row); break;
    case 'L': liveClearLoop(); break;
    case 'P': appState.rawClock = !appState.rawClock; break;
    case VK_OEM_MINUS:
    case VK_SUBTRACT: liveSetSpeed(live.speed / 2); break;
    case VK_OEM_PLUS:
    case VK_ADD: liveSetSpeed(live.speed * 2); break;
    default: break;
    }
}

int liveRun(const char* tracksPath) {
    // A maker works on the show over and over: the end starts it again.
    timelineLoop = 1;
    appStart();
    liveWatch(tracksPath);
    while (!appHandleMessages(liveKeys)) appFrameOrWait(liveFrame);
    appShutdown();
    return 0;
}
