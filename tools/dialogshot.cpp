// Renders the setup dialog headless and writes its first frame as a PNG, for the README:
// dialogshot OUT.png [--mode WxH] [other run options that preselect the dialog]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/dialog.h"
#include "app/options.h"
#include "app/png.h"
#include "app/state.h"
#include "engine/gl.h"
#include "platform/sdl2/sdl2_backend.h"

static const char* outputPath = nullptr;
static int written = 0;

static void onFrame(int frame) {
    if (frame != 1) return;  // the second frame: the toolkit has laid out its lists
    std::vector<unsigned char> rgba(SDL2_DIALOG_WIDTH * SDL2_DIALOG_HEIGHT * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, SDL2_DIALOG_WIDTH, SDL2_DIALOG_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    written = vornWritePNG(outputPath, SDL2_DIALOG_WIDTH, SDL2_DIALOG_HEIGHT, rgba.data());
    SDL_Event quit = {};
    quit.type = SDL_QUIT;  // the dialog takes it as "Exit"
    SDL_PushEvent(&quit);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: dialogshot OUT.png [run options]\n");
        return 2;
    }
    outputPath = argv[1];
    RunOptions options;
    char error[512];
    if (vornParseOptions(argc - 1, argv + 1, &options, error, sizeof error) != VORN_OPTIONS_OK) {
        fprintf(stderr, "dialogshot: %s\n", error);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!platformInit()) return 1;
    sdl2SetDialogFrameHook(onFrame);
    DisplaySettings settings = appState.displaySettings;
    int loop = 0;
    vornDialogRun(&options, &settings, &loop);
    if (!written) fprintf(stderr, "dialogshot: %s not written\n", outputPath);
    return written ? 0 : 1;
}
