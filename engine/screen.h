// The window the engine draws into, as the window code opened it: its size, the physical
// display aspect with the letterbox factor, and multisampling. The window code fills
// vornScreen before the first target is made.
#pragma once

struct ScreenInfo {
    int width;          // pixels
    int height;
    float aspect;       // physical display aspect: 4/3, 16/10 or 16/9
    float aspectScale;  // aspect / (16/9): the letterbox height factor
    int antialias;      // 1: the window is multisampled
};
extern ScreenInfo vornScreen;

// Screen viewport when no render target is bound: the centred 16:9 band.
struct Viewport {
    int x, y, width, height;
};
Viewport vornLetterbox(int width, int height, float aspectScale);

// Every texture, render target and mesh made ends with one loading step, which draws the
// loading screen the program gives in vornImports (base/imports.h; nothing when null).
void vornLoadingStep();
