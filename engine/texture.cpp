#include "engine/texture.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/jobs.h"
#include "base/memory.h"
#include "base/random.h"
#include "base/report.h"
#include "engine/jpeg.h"
#include "engine/screen.h"
#include "engine/state.h"

Texture* vornWhiteTexture = nullptr;

int vornNextPow2(int n) {
    if (n <= 1 || n > 65536) return 0;
    int p = 2;
    while (p < n) p *= 2;
    return p;
}

// A texture record with a fresh GL name, bound on GL_TEXTURE_2D.
static Texture* newTexture(int width, int height, float scaleX, float scaleY, uint32_t flags) {
    Texture* t = (Texture*)vornMalloc(sizeof(Texture));
    if (!t) return nullptr;
    *t = Texture{0, scaleX, scaleY, 1.0f, width, height, flags};
    glGenTextures(1, &t->id);
    glBindTexture(GL_TEXTURE_2D, t->id);
    // Naming the last level of the full chain up front lets the driver allocate the chain at
    // the first level's upload; otherwise it keeps that level twice (on its own and in the
    // chain) until the texture is first drawn with. Sampling is the same: the chain ends there.
    if (!(flags & VORN_NOMIPMAP)) {
        int last = 0;
        for (int side = width > height ? width : height; side > 1; side /= 2) last++;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, last);
    }
    return t;
}

static void uploadLevel0(int width, int height, const unsigned char* pixels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

// A power-of-two side for an image side: a 1-pixel side stays 1 (vornNextPow2 gives 0 there).
static int paddedSide(int n) { return n == 1 ? 1 : vornNextPow2(n); }

// An image decoded and padded to powers of two, RGBA; pixels is null when a report returned.
struct PaddedImage {
    unsigned char* pixels;
    int width, height;  // of the image
    int pw, ph;         // of the buffer
};

static PaddedImage decodePadded(const char* colorPath, const char* alphaPath) {
    int width = 0, height = 0;
    int alphaWidth = 0, alphaHeight = 0;
    unsigned char* alpha = nullptr;
    unsigned char* color = nullptr;
    if (alphaPath) {
        alpha = vornDecodeJPEG(alphaPath, &alphaWidth, &alphaHeight);
        if (!alpha) return {};
        width = alphaWidth;
        height = alphaHeight;
    }
    if (colorPath) {
        color = vornDecodeJPEG(colorPath, &width, &height);
        if (!color) {
            free(alpha);
            return {};
        }
        // The mask is read at the colour image's size: a different size would read past it.
        if (alpha && (alphaWidth != width || alphaHeight != height)) {
            free(color);
            free(alpha);
            vornFatalf("image sizes differ: %s is %dx%d, %s is %dx%d", colorPath, width, height, alphaPath,
                       alphaWidth, alphaHeight);
            return {};
        }
    }

    // libjpeg limits sides to 65500, so the padded sides are never 0.
    int pw = paddedSide(width);
    int ph = paddedSide(height);
    unsigned char* padded = (unsigned char*)vornMalloc((size_t)pw * ph * 4);
    if (!padded) {
        free(color);
        free(alpha);
        return {};
    }
    // Every byte is written once: the image's channels, 255 for a missing image and the padding.
    for (int y = 0; y < height; y++) {
        unsigned char* out = padded + (size_t)y * pw * 4;
        const unsigned char* c = color ? color + (size_t)y * width * 3 : nullptr;
        const unsigned char* a = alpha ? alpha + (size_t)y * width * 3 : nullptr;
        for (int x = 0; x < width; x++) {
            out[x * 4 + 0] = c ? c[x * 3 + 0] : 255;
            out[x * 4 + 1] = c ? c[x * 3 + 1] : 255;
            out[x * 4 + 2] = c ? c[x * 3 + 2] : 255;
            out[x * 4 + 3] = a ? a[x * 3] : 255;
        }
        memset(out + (size_t)width * 4, 255, (size_t)(pw - width) * 4);
    }
    memset(padded + (size_t)height * pw * 4, 255, (size_t)(ph - height) * pw * 4);
    free(color);
    free(alpha);
    return PaddedImage{padded, width, height, pw, ph};
}

// Images queued by vornPrefetchTexture, each taken once by the load of the same paths.
// The main thread alone writes the paths (before it queues the slot's job, never while the
// job is pending) and the waiting flag; the worker reads the paths and writes only the image,
// which the main thread reads once jobWait has returned.
enum { TEXTURES_AHEAD = 32 };
struct ImageAhead {
    const char* colorPath;
    const char* alphaPath;
    int waiting;  // queued and not yet taken
    Job job;
    PaddedImage image;
};
static ImageAhead imagesAhead[TEXTURES_AHEAD];

static void decodeAhead(void* arg) {
    ImageAhead* ahead = (ImageAhead*)arg;
    ahead->image = decodePadded(ahead->colorPath, ahead->alphaPath);
}

static bool samePath(const char* a, const char* b) { return a == b || (a && b && strcmp(a, b) == 0); }

void vornPrefetchTexture(const char* colorPath, const char* alphaPath) {
    for (ImageAhead& ahead : imagesAhead) {
        if (ahead.waiting) continue;
        ahead.colorPath = colorPath;
        ahead.alphaPath = alphaPath;
        ahead.image = PaddedImage{};
        ahead.waiting = 1;
        jobQueue(&ahead.job, decodeAhead, &ahead);
        return;
    }
}

int vornTexturesAhead() {
    int count = 0;
    for (const ImageAhead& ahead : imagesAhead) count += ahead.waiting;
    return count;
}

// The padded image of the paths: decoded ahead when one was queued and decoded without a
// report, otherwise decoded here (where any report shows).
static PaddedImage takePadded(const char* colorPath, const char* alphaPath) {
    for (ImageAhead& ahead : imagesAhead) {
        if (!ahead.waiting || !samePath(ahead.colorPath, colorPath) || !samePath(ahead.alphaPath, alphaPath))
            continue;
        ahead.waiting = 0;
        int decoded = jobWait(&ahead.job);
        PaddedImage image = ahead.image;
        ahead.image = PaddedImage{};
        if (decoded) return image;
        free(image.pixels);
        break;
    }
    return decodePadded(colorPath, alphaPath);
}

Texture* vornLoadTexture(const char* colorPath, const char* alphaPath, uint32_t flags) {
    if (!colorPath && !alphaPath) {
        vornFatal("stoopid");
        return nullptr;
    }
    PaddedImage image = takePadded(colorPath, alphaPath);
    if (!image.pixels) return nullptr;
    int pw = image.pw, ph = image.ph;
    Texture* t = newTexture(pw, ph, (float)image.width / (float)pw, (float)image.height / (float)ph, flags);
    if (t) {
        if (flags & VORN_NOMIPMAP)
            uploadLevel0(pw, ph, image.pixels);
        else {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
        }
    }
    free(image.pixels);
    vornLoadingStep();
    return t;
}

// Uploads a generated buffer as the texture's only level or as a full mipmap chain.
static Texture* generatedTexture(int width, int height, unsigned char* pixels, uint32_t flags) {
    Texture* t = newTexture(width, height, 1.0f, 1.0f, flags);
    if (t) {
        if (flags & VORN_NOMIPMAP)
            uploadLevel0(width, height, pixels);
        else
            vornUploadMipmaps(width, height, pixels);
    }
    vornLoadingStep();
    free(pixels);
    return t;
}

Texture* vornSolidTexture(int width, int height, int r, int g, int b, int a, uint32_t flags) {
    size_t count = (size_t)width * height;
    unsigned char* pixels = (unsigned char*)vornMalloc(count * 4);
    if (!pixels) return nullptr;
    for (size_t i = 0; i < count; i++) {
        pixels[i * 4 + 0] = (unsigned char)r;
        pixels[i * 4 + 1] = (unsigned char)g;
        pixels[i * 4 + 2] = (unsigned char)b;
        pixels[i * 4 + 3] = (unsigned char)a;
    }
    return generatedTexture(width, height, pixels, flags);
}

Texture* vornNoiseTexture(int width, int height, uint32_t flags) {
    size_t count = (size_t)width * height;
    unsigned char* pixels = (unsigned char*)vornMalloc(count * 4);
    if (!pixels) return nullptr;
    for (size_t i = 0; i < count; i++) {
        vornRand();  // drawn and discarded: the sequence other users see depends on it
        for (int c = 0; c < 4; c++) pixels[i * 4 + c] = (unsigned char)(int)(vornRandf() * 255.0f);
    }
    return generatedTexture(width, height, pixels, flags);
}
