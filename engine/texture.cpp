#include "engine/texture.h"

#include "app/report.h"
#include "engine/memory.h"
#include "engine/state.h"

Texture* vornWhiteTexture = nullptr;

Texture* vornSolidTexture(int width, int height, int r, int g, int b, int a, uint32_t flags) {
    Texture* t = (Texture*)vornMalloc(sizeof(Texture));
    if (!t) return nullptr;
    *t = Texture{0, 1, 1, 1, width, height, flags};
    void* mark = tempmalloc(0);
    unsigned char* pixels = (unsigned char*)tempmalloc((unsigned)(width * height * 4));
    if (pixels) {
        for (int i = 0; i < width * height; i++) {
            pixels[i * 4 + 0] = (unsigned char)r;
            pixels[i * 4 + 1] = (unsigned char)g;
            pixels[i * 4 + 2] = (unsigned char)b;
            pixels[i * 4 + 3] = (unsigned char)a;
        }
    }
    glGenTextures(1, &t->id);
    glBindTexture(GL_TEXTURE_2D, t->id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    vornTexFlags(flags);
    tmpfree(mark);
    vornLoadingStep();
    return t;
}
