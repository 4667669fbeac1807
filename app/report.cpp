/*
 * Shows fatal errors and warnings in message boxes and draws the loading bar. The formatted
 * variants fill a static buffer and pass it to the plain ones, so each new report overwrites the
 * last of its kind.
 */
#include "app/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "app/lifecycle.h"
#include "app/window.h"
#include "engine/gl.h"
#include "engine/target.h"
#include "platform/platform.h"

int loadingSteps = 0;

static char fatalBuffer[VORN_REPORT_BUFFER];
static char warningBuffer[VORN_REPORT_BUFFER];

// Only the variable's presence is tested, not its value.
int vornOverrideSet() { return platformGetEnv("FUCK_VORN") != nullptr; }

// Callers must be ready for this to return: with the override set, the window stays open and the
// code after the call runs.
void vornFatal(const char* text) {
    platformMessageBox(text, "VORN", PLATFORM_ICON_ERROR);
    if (vornOverrideSet()) return;
    vornCloseWindow();
    exit(0);
}

// vsnprintf cuts an over-long message at 7999 characters and always terminates it.
void vornFatalf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(fatalBuffer, sizeof fatalBuffer, format, args);
    va_end(args);
    vornFatal(fatalBuffer);
}

void vornWarning(const char* text) { platformMessageBox(text, "VORN", PLATFORM_ICON_WARNING); }

void vornWarningf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(warningBuffer, sizeof warningBuffer, format, args);
    va_end(args);
    vornWarning(warningBuffer);
}

void vornLoadingStep() {
    if (loadingDone) return;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    vornSetViewport();
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // The bar runs from -1 to r: step 0 gives -1 (no width), step 29 gives 0 (half) and step 58
    // gives 1 (full width).
    float r = 2.0f * loadingSteps / 58.0f - 1.0f;
    glBegin(GL_QUADS);
    glVertex2f(-1, 0.05f);
    glVertex2f(r, 0.05f);
    glVertex2f(r, -0.05f);
    glVertex2f(-1, -0.05f);
    glEnd();
    vornSwapBuffers();
    loadingSteps++;
}
