// The gamma-correct mipmap builder: a 16-tap windowed-sinc 2:1 step, repeated down to 1x1.
// All four channels of a pixel are filtered together (one float quadruple per pixel), one
// output row at a time: the 16 input rows it needs are held in linear light in a ring, summed
// vertically in registers into one row split by pixel parity, which is filtered horizontally
// four output pixels at a time and packed to bytes at once. Large levels split their rows
// over two threads (unless VORN_NO_THREADS: a program without threads of its own). Every
// output value is the same sum, in the same tap order, as filtering each channel on its own,
// so the bytes do not depend on the split.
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

// A row of linear pixels is kept split by parity: even pixels in one run, odd ones in
// another, each with zero pixels before and after. Output pixel j then reads pixels at
// consecutive indices of the two runs, so neighbouring outputs are neighbouring lanes.
const int runBefore = 4, runAfter = 8;
uint64_t runPixels(int w) { return (uint64_t)(w + 1) / 2 + runBefore + runAfter; }

// A thread's scratch floats: 16 linear rows and the two parity runs of the vertical sum.
uint64_t scratchFloats(int w) { return (uint64_t)w * 4 * 16 + runPixels(w) * 4 * 2; }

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
// sums keep their order and no multiply-add is fused, so the bytes stay the same). Sanitizer
// builds keep the one default copy (VORN_NO_TARGET_CLONES).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) && \
    !defined(VORN_NO_TARGET_CLONES)
#define VORN_MIPMAP_WIDE [[gnu::target_clones("avx512f", "avx2", "default")]]
#else
#define VORN_MIPMAP_WIDE
#endif

// Sixteen lanes, lowered to whatever vector width the copy is built for.
typedef float Floats16 [[gnu::vector_size(64)]];

// Output rows [first, last) of one step. Every sum starts at zero and adds its taps in
// order; taps outside the image would add zeros, which leave a sum as it is.
VORN_MIPMAP_WIDE void halveRows(const HalveStep* s, int first, int last, float* scratch) {
    const int w = s->w, h = s->h, nw = s->nw, rowFloats = w * 4;
    float* ring = scratch;  // input row r lives in slot r & 15
    float* evenRun = scratch + (size_t)rowFloats * 16;
    float* oddRun = evenRun + runPixels(w) * 4;
    memset(evenRun, 0, sizeof(float) * 4 * 2 * runPixels(w));
    float* even = evenRun + runBefore * 4;  // even[4p + c]: pixel 2p
    float* odd = oddRun + runBefore * 4;    // odd[4p + c]: pixel 2p + 1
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

    const float* taps[16];
    float tapWeights[16];
    for (int k = first; k < last; k++) {
        // Vertical: row k = sum over taps i of weight(i) x row (2k + 8 - i), eight pixels at a
        // time in registers, stored split by parity.
        int numTaps = 0;
        if (h >= 2) {
            for (int i = 0; i < 16; i++) {
                int r = 2 * k + 8 - i;
                if (r < 0 || r >= h) continue;
                taps[numTaps] = linearRow(r);
                tapWeights[numTaps++] = s->weights[i];
            }
        }
        int x = 0;
        for (; x + 32 <= rowFloats; x += 32) {
            float acc[32];
            if (h >= 2) {
                Floats16 low = {}, high = {};
                for (int t = 0; t < numTaps; t++) {
                    Floats16 a, b;
                    memcpy(&a, taps[t] + x, sizeof a);
                    memcpy(&b, taps[t] + x + 16, sizeof b);
                    low += tapWeights[t] * a;
                    high += tapWeights[t] * b;
                }
                memcpy(acc, &low, sizeof low);
                memcpy(acc + 16, &high, sizeof high);
            } else {
                memcpy(acc, linearRow(0) + x, sizeof acc);
            }
            int p = x / 8;  // x / 4 is the pixel, always even here
            for (int q = 0; q < 4; q++) {
                memcpy(even + 4 * (p + q), acc + 8 * q, 4 * sizeof(float));
                memcpy(odd + 4 * (p + q), acc + 8 * q + 4, 4 * sizeof(float));
            }
        }
        for (; x < rowFloats; x += 4) {
            float acc[4];
            if (h >= 2) {
                for (int c = 0; c < 4; c++) acc[c] = 0.0f;
                for (int t = 0; t < numTaps; t++)
                    for (int c = 0; c < 4; c++) acc[c] += tapWeights[t] * taps[t][x + c];
            } else {
                memcpy(acc, linearRow(0) + x, sizeof acc);
            }
            int pixel = x / 4;
            memcpy((pixel & 1 ? odd : even) + 4 * (pixel / 2), acc, sizeof acc);
        }

        unsigned char* out = s->dst + (size_t)k * nw * 4;
        if (w < 2) {
            packPixel(even, out);
            continue;
        }
        // Horizontal: column j = sum over taps i of weight(i) x pixel (2j + 8 - i), which is
        // even pixel j + 4 - i/2 for even i and odd pixel j + 3 - i/2 for odd i; four output
        // pixels at a time, reading at most three pixels into the zeros after the runs.
        for (int j = 0; j < nw; j += 4) {
            Floats16 sum = {};
            for (int i = 0; i < 16; i++) {
                const float* in = i & 1 ? odd + 4 * (j + 3 - i / 2) : even + 4 * (j + 4 - i / 2);
                Floats16 v;
                memcpy(&v, in, sizeof v);
                sum += s->weights[i] * v;
            }
            float acc[16];
            memcpy(acc, &sum, sizeof acc);
            int count = nw - j < 4 ? nw - j : 4;
            for (int q = 0; q < count; q++) packPixel(acc + 4 * q, out + (size_t)(j + q) * 4);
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
#ifdef VORN_NO_THREADS
    // A program without threads of its own halves the two parts in turn: the same bytes.
    halveRows(s, 0, split, scratch0);
    halveRows(s, split, s->nh, scratch1);
#else
    std::thread second(halveRows, s, split, s->nh, scratch1);
    halveRows(s, 0, split, scratch0);
    second.join();
#endif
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
