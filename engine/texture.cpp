#include "engine/texture.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    return t;
}

static void uploadLevel0(int width, int height, const unsigned char* pixels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

// A power-of-two side for an image side: a 1-pixel side stays 1 (vornNextPow2 gives 0 there).
static int paddedSide(int n) { return n == 1 ? 1 : vornNextPow2(n); }

Texture* vornLoadTexture(const char* colorPath, const char* alphaPath, uint32_t flags) {
    if (!colorPath && !alphaPath) {
        vornFatal("stoopid");
        return nullptr;
    }
    int width = 0, height = 0;
    int alphaWidth = 0, alphaHeight = 0;
    unsigned char* alpha = nullptr;
    unsigned char* color = nullptr;
    if (alphaPath) {
        alpha = vornDecodeJPEG(alphaPath, &alphaWidth, &alphaHeight);
        if (!alpha) return nullptr;
        width = alphaWidth;
        height = alphaHeight;
    }
    if (colorPath) {
        color = vornDecodeJPEG(colorPath, &width, &height);
        if (!color) {
            free(alpha);
            return nullptr;
        }
        // The mask is read at the colour image's size: a different size would read past it.
        if (alpha && (alphaWidth != width || alphaHeight != height)) {
            free(color);
            free(alpha);
            vornFatalf("image sizes differ: %s is %dx%d, %s is %dx%d", colorPath, width, height, alphaPath,
                       alphaWidth, alphaHeight);
            return nullptr;
        }
    }

    // libjpeg limits sides to 65500, so the padded sides are never 0.
    int pw = paddedSide(width);
    int ph = paddedSide(height);
    unsigned char* padded = (unsigned char*)vornMalloc((size_t)pw * ph * 4);
    if (!padded) {
        free(color);
        free(alpha);
        return nullptr;
    }
    memset(padded, 255, (size_t)pw * ph * 4);
    for (int y = 0; y < height; y++) {
        unsigned char* out = padded + (size_t)y * pw * 4;
        const unsigned char* c = color ? color + (size_t)y * width * 3 : nullptr;
        const unsigned char* a = alpha ? alpha + (size_t)y * width * 3 : nullptr;
        for (int x = 0; x < width; x++) {
            if (c) {
                out[x * 4 + 0] = c[x * 3 + 0];
                out[x * 4 + 1] = c[x * 3 + 1];
                out[x * 4 + 2] = c[x * 3 + 2];
            }
            if (a) out[x * 4 + 3] = a[x * 3];
        }
    }

    Texture* t = newTexture(pw, ph, (float)width / (float)pw, (float)height / (float)ph, flags);
    if (t) {
        if (flags & VORN_NOMIPMAP)
            uploadLevel0(pw, ph, padded);
        else {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, padded);
        }
    }
    free(color);
    free(alpha);
    free(padded);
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

// ---- mipmap builder ----

void vornMipmapWeights(float weights[16]) {
    float sum = 0.0f;
    for (int i = 0; i < 16; i++) {
        double x = i - 7.5;
        float t = (float)(1.4279921054840088 * x);
        double at = std::fabs((double)t);
        double sinc = at < 0.0001 ? 1.0 : std::sin(at) / at;
        double window = std::cos(0.19634891584936207 * x);
        weights[i] = (float)(sinc * window * window);
        sum += weights[i];
    }
    for (int i = 0; i < 16; i++) weights[i] /= sum;
}

// Truncation clamped to 0..255; negative values and NaN give 0.
static inline unsigned char toByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return (unsigned char)(int)v;
}

// One 2:1 step of one channel. lin: width x height floats; pad: (width + 16) x (height + 16) floats.
// Taps outside the image read the zero padding, so they contribute nothing.
static void halveChannel(int w, int h, unsigned char* pixels, int channel, const float* weights, float* lin,
                         float* pad) {
    const bool isColor = channel < 3;
    // Into linear light, with 8 zero rows above and below for the vertical pass.
    float* rows = pad;
    memset(rows, 0, sizeof(float) * (size_t)w * 8);
    memset(rows + (size_t)w * (h + 8), 0, sizeof(float) * (size_t)w * 8);
    float* body = rows + (size_t)w * 8;
    float toLinear[256];
    for (int b = 0; b < 256; b++) {
        float v = b / 255.0f;
        toLinear[b] = isColor ? v * v : v;
    }
    for (size_t i = 0, n = (size_t)w * h; i < n; i++) body[i] = toLinear[pixels[i * 4 + channel]];
    const float* src;
    int cw = w, ch = h;
    if (h >= 2) {
        // Output row k = sum over taps i of weight(i) x input row (2k + 8 - i).
        int nh = h / 2;
        for (int k = 0; k < nh; k++) {
            float* out = lin + (size_t)k * w;
            for (int x = 0; x < w; x++) out[x] = 0.0f;
            for (int i = 0; i < 16; i++) {
                const float* in = body + (ptrdiff_t)(2 * k + 8 - i) * w;
                float wt = weights[i];
                for (int x = 0; x < w; x++) out[x] += wt * in[x];
            }
        }
        ch = nh;
    } else {
        memcpy(lin, body, sizeof(float) * (size_t)w * h);  // the horizontal pass reuses pad
    }
    src = lin;
    if (w >= 2) {
        // Rows with 8 zero columns on each side, then column k = sum of weight(i) x column (2k + 8 - i).
        int stride = w + 16;
        for (int y = 0; y < ch; y++) {
            float* prow = pad + (size_t)y * stride;
            memset(prow, 0, sizeof(float) * 8);
            memcpy(prow + 8, src + (size_t)y * w, sizeof(float) * w);
            memset(prow + 8 + w, 0, sizeof(float) * 8);
        }
        int nw = w / 2;
        for (int y = 0; y < ch; y++) {
            const float* prow = pad + (size_t)y * stride + 8;
            float* out = lin + (size_t)y * nw;
            // Tap-major, so the sums build up in the same tap order as the vertical pass.
            for (int k = 0; k < nw; k++) out[k] = 0.0f;
            for (int i = 0; i < 16; i++) {
                const float* in = prow + 8 - i;
                float wt = weights[i];
                for (int k = 0; k < nw; k++) out[k] += wt * in[2 * k];
            }
        }
        cw = nw;
    }
    // Back to bytes at the new size. Packing only overwrites this channel's bytes of
    // pixels that were already read, so the other channels are still intact.
    for (size_t i = 0, n = (size_t)cw * ch; i < n; i++)
        pixels[i * 4 + channel] = toByte(isColor ? std::sqrt(src[i]) * 255.9f : src[i] * 255.9f);
}

static void halveWith(int* width, int* height, unsigned char* pixels, const float* weights, float* lin,
                      float* pad) {
    int w = *width, h = *height;
    if (w <= 1 && h <= 1) return;
    for (int c = 0; c < 4; c++) halveChannel(w, h, pixels, c, weights, lin, pad);
    if (h >= 2) *height = h / 2;
    if (w >= 2) *width = w / 2;
}

// Scratch of `count` floats from the arena. The size is computed in 64 bits, so a large image
// is refused as too big for the arena instead of wrapping to a small request.
static float* scratchFloats(uint64_t count) {
    uint64_t bytes = count * sizeof(float);
    if (bytes > VORN_ARENA_SIZE) {
        vornFatal("out of tempmalloc");
        return nullptr;
    }
    return (float*)tempmalloc((unsigned)bytes);
}

void vornHalveImage(int* width, int* height, unsigned char* pixels) {
    float weights[16];
    vornMipmapWeights(weights);
    void* mark = tempmalloc(0);
    float* lin = scratchFloats((uint64_t)*width * (uint64_t)*height);
    float* pad = lin ? scratchFloats(((uint64_t)*width + 16) * ((uint64_t)*height + 16)) : nullptr;
    if (lin && pad) halveWith(width, height, pixels, weights, lin, pad);
    tmpfree(mark);
}

void vornUploadMipmaps(int width, int height, unsigned char* pixels) {
    float weights[16];
    vornMipmapWeights(weights);
    uploadLevel0(width, height, pixels);
    void* mark = tempmalloc(0);
    float* lin = scratchFloats((uint64_t)width * (uint64_t)height);
    float* pad = lin ? scratchFloats(((uint64_t)width + 16) * ((uint64_t)height + 16)) : nullptr;
    if (lin && pad) {
        int w = width, h = height;
        for (int level = 1; w > 1 || h > 1; level++) {
            halveWith(&w, &h, pixels, weights, lin, pad);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        }
    }
    tmpfree(mark);
}
