/*
 * Keeps the window's description, computes the centred band and forwards loading steps.
 */
#include "engine/screen.h"

#include "base/imports.h"

ScreenInfo vornScreen = {1024, 768, 4.0f / 3.0f, 0.75f, 0};

Viewport vornLetterbox(int width, int height, float aspectScale) {
    Viewport v;
    v.x = 0;
    v.width = width;
    // A height of 768 at 0.75 gives 576, with y 96.
    v.height = (int)(height * aspectScale);
    v.y = (int)((1.0f - aspectScale) * height * 0.5f);
    return v;
}

void vornLoadingStep() {
    if (vornImports.loadingScreen) vornImports.loadingScreen();
}
