#include "engine/target.h"

#include "app/report.h"
#include "app/window.h"

RenderTarget screenTarget = {0, 0, 0, 0, 0, 0};
RenderTarget* targetStack[VORN_TARGET_STACK] = {&screenTarget};
int targetDepth = 0;

void vornInitScreenTarget() {
    screenTarget = RenderTarget{0, 0, 0, 0, displaySettings.width, displaySettings.height};
    targetStack[0] = &screenTarget;
    targetDepth = 0;
}

void vornSetViewport() {
    if (targetDepth == 0) {
        Viewport v = vornLetterbox(displaySettings.width, displaySettings.height, displaySettings.aspectScale);
        glViewport(v.x, v.y, v.width, v.height);
    } else {
        glViewport(0, 0, targetStack[targetDepth]->width, targetStack[targetDepth]->height);
    }
}
