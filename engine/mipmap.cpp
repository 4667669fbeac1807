// The gamma-correct mipmap builder: a 16-tap windowed-sinc 2:1 step, repeated down to 1x1.
// All four channels of a pixel are filtered together (one float quadruple per pixel), one
// output row at a time: the 16 input rows it needs are held in linear light in a ring, summed
// vertically into one row, which is filtered horizontally and packed to bytes at once. Large
// levels split their rows over two threads. Every output value is the same sum, in the same
// tap order, as filtering each channel on its own, so the bytes do not depend on the split.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

#include "base/memory.h"
#include "base/report.h"
#include "engine/texture.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VORN_MIPMAP_SSE2 1
#endif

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

namespace {

// Rows of 2 x 2 output pixels or more are worth a second thread.
const size_t threadedPixels = 64 * 1024;

struct HalveStep {
    const unsigned char* src;  // w x h RGBA
    unsigned char* dst;        // nw x nh RGBA
    int w, h, nw, nh;
    const float* weights;
    float toLinear[256][4];  // byte to linear light per channel: colour squared, alpha as is
};

// A thread's scratch floats: 16 linear rows, the vertical sum with 8 zero pixels each side.
uint64_t scratchFloats(int w) { return (uint64_t)w * 4 * 16 + ((uint64_t)w + 16) * 4; }

// Truncation clamped to 0..255; negative values and NaN give 0.
inline unsigned char toByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return (unsigned char)(int)v;
}

// Colour back through the square root, alpha as is, both scaled by 255.9 and truncated.
inline void packPixel(const float* v, unsigned char* out) {
#ifdef VORN_MIPMAP_SSE2
    __m128 x = _mm_loadu_ps(v);
    const __m128 alphaLane = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    __m128 y = _mm_or_ps(_mm_and_ps(alphaLane, x), _mm_andnot_ps(alphaLane, _mm_sqrt_ps(x)));
    y = _mm_mul_ps(y, _mm_set1_ps(255.9f));
    y = _mm_min_ps(_mm_max_ps(y, _mm_setzero_ps()), _mm_set1_ps(255.0f));  // max gives 0 for NaN
    __m128i i = _mm_cvttps_epi32(y);
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    int packed = _mm_cvtsi128_si32(i);
    memcpy(out, &packed, 4);
#else
    for (int c = 0; c < 3; c++) out[c] = toByte(std::sqrt(v[c]) * 255.9f);
    out[3] = toByte(v[3] * 255.9f);
#endif
}

// Where the processor offers wider vectors, a second copy of the row loop uses them (the
// sums keep their order and no multiply-add is fused, so the bytes stay the same).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define VORN_MIPMAP_WIDE [[gnu::target_clones("avx512f", "avx2", "default")]]
#else
#define VORN_MIPMAP_WIDE
#endif

// Output rows [first, last) of one step.
VORN_MIPMAP_WIDE void halveRows(const HalveStep* s, int first, int last, float* scratch) {
    const int w = s->w, h = s->h, rowFloats = w * 4;
    float* ring = scratch;                             // input row r lives in slot r & 15
    float* sum = scratch + (size_t)rowFloats * 16;     // (w + 16) x 4 floats
    float* body = sum + 32;                            // column 0 of the vertical sum
    memset(sum, 0, sizeof(float) * 32);
    memset(body + rowFloats, 0, sizeof(float) * 32);
    int held[16];
    for (int& r : held) r = -1;
    auto linearRow = [&](int r) -> const float* {
        float* row = ring + (size_t)(r & 15) * rowFloats;
        if (held[r & 15] != r) {
            const unsigned char* in = s->src + (size_t)r * rowFloats;
            for (int i = 0; i < rowFloats; i += 4)
                for (int c = 0; c < 4; c++) row[i + c] = s->toLinear[in[i + c]][c];
            held[r & 15] = r;
        }
        return row;
    };

    for (int k = first; k < last; k++) {
        // Vertical: row k = sum over taps i of weight(i) x row (2k + 8 - i). Rows outside the
        // image would add zeros, which leave every sum as it is, so they are skipped.
        if (h >= 2) {
            for (int x = 0; x < rowFloats; x++) body[x] = 0.0f;
            for (int i = 0; i < 16; i++) {
                int r = 2 * k + 8 - i;
                if (r < 0 || r >= h) continue;
                const float* in = linearRow(r);
                const float wt = s->weights[i];
                for (int x = 0; x < rowFloats; x++) body[x] += wt * in[x];
            }
        } else {
            memcpy(body, linearRow(0), sizeof(float) * rowFloats);
        }
        unsigned char* out = s->dst + (size_t)k * s->nw * 4;
        if (w < 2) {
            packPixel(body, out);
            continue;
        }
        // Horizontal: column j = sum over taps i of weight(i) x column (2j + 8 - i), reading
        // the zero pixels beside the row where the taps reach past it.
        for (int j = 0; j < s->nw; j++) {
            const float* in = body + (ptrdiff_t)(2 * j + 8) * 4;
#ifdef VORN_MIPMAP_SSE2
            __m128 acc = _mm_setzero_ps();
            for (int i = 0; i < 16; i++)
                acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(s->weights[i]), _mm_loadu_ps(in - i * 4)));
            float v[4];
            _mm_storeu_ps(v, acc);
#else
            float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int i = 0; i < 16; i++)
                for (int c = 0; c < 4; c++) v[c] += s->weights[i] * in[c - i * 4];
#endif
            packPixel(v, out + (size_t)j * 4);
        }
    }
}

// One step from w x h into a separate nw x nh buffer, on two threads when it is large.
void halveInto(HalveStep* s, float* scratch0, float* scratch1) {
    int split = s->nh / 2;
    bool threaded = scratch1 && s->nh >= 2 && (size_t)s->nw * s->nh >= threadedPixels;
    if (!threaded) {
        halveRows(s, 0, s->nh, scratch0);
        return;
    }
    std::thread second(halveRows, s, split, s->nh, scratch1);
    halveRows(s, 0, split, scratch0);
    second.join();
}

// One step in place on pixels, with scratch from the arena (the caller releases it).
bool halveInPlace(int* width, int* height, unsigned char* pixels, HalveStep* s, unsigned char* out,
                  float* scratch0, float* scratch1) {
    int w = *width, h = *height;
    if (w <= 1 && h <= 1) return false;
    s->src = pixels;
    s->dst = out;
    s->w = w;
    s->h = h;
    s->nw = w >= 2 ? w / 2 : 1;
    s->nh = h >= 2 ? h / 2 : 1;
    halveInto(s, scratch0, scratch1);
    memcpy(pixels, out, (size_t)s->nw * s->nh * 4);
    *width = s->nw;
    *height = s->nh;
    return true;
}

struct Scratch {
    unsigned char* out;
    float* rows0;
    float* rows1;
};

// Scratch for steps from a w x h level: the output level, and rows for one thread each. The
// sizes are computed in 64 bits, so a huge image is refused instead of wrapping to a small request.
bool takeScratch(int w, int h, Scratch* sc) {
    int nw = w >= 2 ? w / 2 : 1, nh = h >= 2 ? h / 2 : 1;
    uint64_t outBytes = (uint64_t)nw * (uint64_t)nh * 4;
    uint64_t rowBytes = scratchFloats(w) * sizeof(float);
    bool threaded = (uint64_t)nw * (uint64_t)nh >= threadedPixels;
    if (outBytes + rowBytes * (threaded ? 2 : 1) > VORN_ARENA_SIZE) {
        vornFatal("out of tempmalloc");
        return false;
    }
    sc->out = (unsigned char*)tempmalloc((unsigned)outBytes);
    sc->rows0 = (float*)tempmalloc((unsigned)rowBytes);
    sc->rows1 = threaded ? (float*)tempmalloc((unsigned)rowBytes) : nullptr;
    return sc->out && sc->rows0;
}

void prepare(HalveStep* s, const float* weights) {
    s->weights = weights;
    for (int b = 0; b < 256; b++) {
        float v = b / 255.0f;
        s->toLinear[b][0] = s->toLinear[b][1] = s->toLinear[b][2] = v * v;
        s->toLinear[b][3] = v;
    }
}

}  // namespace

void vornHalveImage(int* width, int* height, unsigned char* pixels) {
    float weights[16];
    vornMipmapWeights(weights);
    HalveStep s;
    prepare(&s, weights);
    void* mark = tempmalloc(0);
    Scratch sc;
    if (takeScratch(*width, *height, &sc)) halveInPlace(width, height, pixels, &s, sc.out, sc.rows0, sc.rows1);
    tmpfree(mark);
}

void vornUploadMipmaps(int width, int height, unsigned char* pixels) {
    float weights[16];
    vornMipmapWeights(weights);
    HalveStep s;
    prepare(&s, weights);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    void* mark = tempmalloc(0);
    Scratch sc;
    if (takeScratch(width, height, &sc)) {
        int w = width, h = height;
        for (int level = 1; halveInPlace(&w, &h, pixels, &s, sc.out, sc.rows0, sc.rows1); level++)
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    tmpfree(mark);
}
