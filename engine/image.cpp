/*
 * Draws a texture as one oversized quad between a state push and its pop.
 */
#include "engine/image.h"

#include "engine/state.h"

void vornDrawImage(const Texture* texture, float a, uint32_t flags) {
    // Here s = x / 2 + 0.5, so x from -1 to 1 spans the image.
    static const float corners[4][4] = {
        {-1.5f, -1.5f, -0.25f, 1.25f}, {1.5f, -1.5f, 1.25f, 1.25f},
        {1.5f, 1.5f, 1.25f, -0.25f},   {-1.5f, 1.5f, -0.25f, -0.25f},
    };
    vornPushAll();
    vornBegin2D(flags);
    vornBindTexture(texture, flags | VORN_CLAMP);
    glColor4f(a, a, a, a);
    glBegin(GL_POLYGON);
    for (const auto& c : corners) {
        glTexCoord2f(c[2], c[3]);
        glVertex2f(c[0], c[1]);
    }
    glEnd();
    vornPopAll();
}
