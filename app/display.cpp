/*
 * Maps aspect choices to numbers and copies the run's settings into vornScreen; a later change to
 * appState.displaySettings needs another vornPublishScreen to get there.
 */
#include "app/display.h"

#include "app/state.h"
#include "engine/screen.h"

// The choice indexes the table directly, so callers must keep it within 0 to 2.
float vornAspectValue(int choice) {
    static const float values[3] = {1.3333334f, 1.6f, 1.7777778f};
    return values[choice];
}

void vornSetAspect(DisplaySettings* settings, int choice) {
    settings->aspect = vornAspectValue(choice);
    settings->aspectScale = (float)(settings->aspect / 1.7777777777777777);
}

void vornPublishScreen() {
    vornScreen.width = appState.displaySettings.width;
    vornScreen.height = appState.displaySettings.height;
    vornScreen.aspect = appState.displaySettings.aspect;
    vornScreen.aspectScale = appState.displaySettings.aspectScale;
    vornScreen.antialias = appState.displaySettings.antialias;
}
