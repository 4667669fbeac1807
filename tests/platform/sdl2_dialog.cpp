// The setup dialog of the sdl2 backend, rendered headless through SDL's offscreen driver and
// driven by key events pushed from its frame hook: the choices made by keyboard reach the
// display settings and the show's window opens after the dialog's own is gone; "Exit" and the
// close box end the process with status 0 before any window of the show; the banner is drawn.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/dialog.h"
#include "app/options.h"
#include "app/startup.h"
#include "app/state.h"
#include "app/window.h"
#include "engine/gl.h"
#include "platform/sdl2/sdl2_backend.h"

namespace {

struct ScriptedKey {
    int frame;        // the dialog frame after which the key is pressed
    SDL_Keycode key;  // SDLK_UNKNOWN: the window's close box instead
    Uint16 mod;
    int clickX, clickY;  // with key 0: a left click at this point of the window
};
ScriptedKey key(int frame, SDL_Keycode sym, Uint16 mod = 0) { return ScriptedKey{frame, sym, mod, 0, 0}; }
ScriptedKey click(int frame, int x, int y) { return ScriptedKey{frame, 0, 0, x, y}; }
ScriptedKey closeBox(int frame) { return ScriptedKey{frame, SDLK_UNKNOWN, 0, 0, 0}; }

std::vector<ScriptedKey> script;
std::vector<unsigned char> bannerSeen;  // RGB rows of the banner area, bottom-up as GL reads them
Uint32 dialogWindowId = 0;
int framesDrawn = 0;

void pushClick(int x, int y) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = dialogWindowId;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = dialogWindowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void pushKey(SDL_Keycode key, Uint16 mod) {
    SDL_Event e = {};
    if (key == SDLK_UNKNOWN) {
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = dialogWindowId;
        SDL_PushEvent(&e);
        return;
    }
    e.type = SDL_KEYDOWN;
    e.key.windowID = dialogWindowId;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void onDialogFrame(int frame) {
    framesDrawn = frame + 1;
    dialogWindowId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    if (frame == 0) {
        bannerSeen.assign(320 * 100 * 3, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(SDL2_DIALOG_BANNER_X, SDL2_DIALOG_HEIGHT - SDL2_DIALOG_BANNER_Y - 100, 320, 100, GL_RGB,
                     GL_UNSIGNED_BYTE, bannerSeen.data());
    }
    for (const ScriptedKey& k : script)
        if (k.frame == frame) {
            if (k.key == 0 && k.clickX > 0)
                pushClick(k.clickX, k.clickY);
            else
                pushKey(k.key, k.mod);
        }
    if (frame > 40) pushKey(SDLK_UNKNOWN, 0);  // a script that does not end the dialog fails, not hangs
}

RunOptions dialogOptions;

int settingsFromDialog(DisplaySettings* settings) {
    int loop = 0;
    return vornDialogRun(&dialogOptions, settings, &loop);
}

// The same, but the run goes on after "Exit" too (vornInit would end this test program with
// status 0), so that the test sees what the dialog returned.
int dialogResult = -1;
int settingsFromDialogRunning(DisplaySettings* settings) {
    dialogResult = settingsFromDialog(settings);
    return 1;
}

void startHeadless() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(platformInit());
    sdl2SetDialogFrameHook(onDialogFrame);
    dialogOptions = vornDefaultOptions();
}

void reportShowWindow() { fputs(vornWindow() ? "a show window was opened\n" : "no show window\n", stderr); }

}  // namespace

TEST(Sdl2Dialog, KeyboardChoicesReachTheSettingsAndTheShowWindowOpensAfter) {
    startHeadless();
    // Third mode, 16:9, Fullscreen unticked; Escape does nothing; Enter runs.
    script = {key(0, SDLK_DOWN), key(0, SDLK_DOWN),  key(0, SDLK_TAB),    key(1, SDLK_DOWN),  key(1, SDLK_DOWN),
              key(1, SDLK_TAB),  key(2, SDLK_SPACE), key(2, SDLK_ESCAPE), key(4, SDLK_RETURN)};
    appState.settingsSource = settingsFromDialogRunning;
    vornInit();

    EXPECT_EQ(dialogResult, 1);
    EXPECT_EQ(framesDrawn, 5);  // Escape left the dialog open; Enter closed it
    PlatformDisplayMode third;
    ASSERT_TRUE(platformGetDisplayMode(2, &third));
    EXPECT_EQ(appState.displaySettings.modeNumber, 2);
    EXPECT_EQ(appState.displaySettings.fullscreen, 0);
    EXPECT_EQ(appState.displaySettings.antialias, 0);
    EXPECT_EQ(appState.displaySettings.aspect, 1.7777778f);
    EXPECT_EQ(appState.displaySettings.aspectScale, 1.0f);
    EXPECT_EQ(appState.displaySettings.width, third.width);
    EXPECT_EQ(appState.displaySettings.height, third.height);

    // The dialog's window is gone and the show's window is the one current.
    EXPECT_EQ(SDL_GetWindowFromID(dialogWindowId), nullptr);
    ASSERT_NE(vornWindow(), nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(platformGetDrawableSize(vornWindow(), &w, &h));
    EXPECT_EQ(w, third.width);
    EXPECT_EQ(h, third.height);

    // The banner as drawn matches the program's banner bitmap pixel for pixel.
    SDL_Surface* bmp = SDL_LoadBMP("resources/banner.bmp");
    ASSERT_NE(bmp, nullptr) << SDL_GetError();
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(bmp, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(bmp);
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(rgb->w, 320);
    ASSERT_EQ(rgb->h, 100);
    int differing = 0, white = 0, black = 0;
    for (int y = 0; y < 100; y++) {
        const unsigned char* want = (const unsigned char*)rgb->pixels + y * rgb->pitch;
        const unsigned char* seen = bannerSeen.data() + (99 - y) * 320 * 3;
        for (int i = 0; i < 320 * 3; i++) differing += abs(want[i] - seen[i]) > 1;
        for (int x = 0; x < 320; x++) {
            white += seen[3 * x] > 240 && seen[3 * x + 1] > 240 && seen[3 * x + 2] > 240;
            black += seen[3 * x] == 0 && seen[3 * x + 1] == 0 && seen[3 * x + 2] == 0;
        }
    }
    SDL_FreeSurface(rgb);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(white, 1000);   // white lettering
    EXPECT_GT(black, 20000);  // on black
}

TEST(Sdl2Dialog, MouseChoices) {
    startHeadless();
    // The third mode, 16:10, Loop ticked, then Run; one click every other frame.
    script = {click(0, 100, 146), click(2, 336, 129), click(4, 112, 179), click(6, 334, 179)};
    DisplaySettings settings = {1024, 768, 1, 0, 0, 4.0f / 3.0f, 0.75f};
    int loop = 0;
    ASSERT_EQ(vornDialogRun(&dialogOptions, &settings, &loop), 1);
    EXPECT_EQ(settings.modeNumber, 2);
    EXPECT_EQ(settings.aspect, 1.6f);
    EXPECT_EQ(settings.fullscreen, 1);
    EXPECT_EQ(loop, 1);
}

TEST(Sdl2Dialog, ExitEndsTheProcessWithStatusZeroBeforeAnyShowWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        std::vector<ScriptedKey> keys;
    } cases[] = {
        {"Space on Exit", {key(0, SDLK_TAB), key(0, SDLK_TAB), key(0, SDLK_TAB), key(0, SDLK_TAB), key(1, SDLK_SPACE)}},
        {"Enter on Exit", {key(0, SDLK_TAB, KMOD_LSHIFT), key(0, SDLK_TAB, KMOD_LSHIFT), key(1, SDLK_RETURN)}},
        {"close box", {closeBox(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                startHeadless();
                script = c.keys;
                appState.settingsSource = settingsFromDialog;
                atexit(reportShowWindow);
                vornInit();
                exit(3);
            },
            testing::ExitedWithCode(0), "no show window");
    }
}
