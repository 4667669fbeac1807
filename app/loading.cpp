/*
 * Draws a white bar on black, swaps it to the window and then handles the waiting messages, so a
 * call may end the process instead of returning.
 */
#include "app/loading.h"

#include "app/lifecycle.h"
#include "app/state.h"
#include "app/window.h"
#include "engine/gl.h"
#include "engine/target.h"

void vornDrawLoadingStep() {
    if (appState.loadingDone) return;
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
    // 0 steps put the right edge at -1, an empty bar, and 29 of 58 at 0, the middle; 2.0f keeps
    // the division in floating point.
    float r = 2.0f * appState.loadingSteps / VORN_LOADING_STEPS - 1.0f;
    glBegin(GL_QUADS);
    glVertex2f(-1, 0.05f);
    glVertex2f(r, 0.05f);
    glVertex2f(r, -0.05f);
    glVertex2f(-1, -0.05f);
    glEnd();
    vornSwapBuffers();
    appState.loadingSteps++;
    appLeaveIfQuit();
}
