/*
 * Draws the image as one full-screen quad between a state push and pop.
 */
#include "demo/halfimage.h"

#include "engine/gl.h"
#include "engine/state.h"

void drawHalfImage(const RenderTarget* half) {
    vornPushAll();
    vornBegin2D(VORN_ALPHA);
    // Replaces the blend function set up for VORN_ALPHA, so it must follow vornBegin2D.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    vornDisableTextures();
    vornBindTargetTexture(half, GL_TEXTURE0_ARB, VORN_CLAMP | VORN_NOMIPMAP);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    vornFullscreenQuad();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    vornPopAll();
}
