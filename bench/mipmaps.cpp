// Start-up cost of textures: our gamma-correct mipmap builder against GLU's box-filter builder
// on the same 2048x1024 image (headless GL through the show's own start-up), and JPEG decoding
// of the largest image in data/ (or a generated 2048x1024 JPEG when data/ has none).
// Prints milliseconds per run and the ratios. Usage: bench_mipmaps [runs]
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "app/options.h"
#include "app/startup.h"
#include "engine/gl.h"
#include "engine/jpeg.h"
#include "engine/texture.h"

namespace {

double now() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Processor time of all threads, which the load of a shared machine does not inflate.
double cpuNow() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A smooth picture with some fine detail and noise, so neither builder sees flat data.
std::vector<unsigned char> makeImage(int w, int h) {
    std::vector<unsigned char> px((size_t)w * h * 4);
    uint32_t state = 1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            state = state * 1664525u + 1013904223u;
            unsigned char* p = &px[((size_t)y * w + x) * 4];
            p[0] = (unsigned char)((x * 255) / w);
            p[1] = (unsigned char)((y * 255) / h);
            p[2] = (unsigned char)(((x ^ y) & 16) ? 200 : 40);
            p[3] = (unsigned char)(state >> 24);
        }
    return px;
}

std::string largestJpeg(const char* dir) {
    std::string best;
    long bestSize = -1;
    DIR* d = opendir(dir);
    if (!d) return best;
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        size_t len = strlen(n);
        if (len < 4 || (strcasecmp(n + len - 4, ".jpg") != 0 && (len < 5 || strcasecmp(n + len - 5, ".jpeg") != 0)))
            continue;
        std::string path = std::string(dir) + "/" + n;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && st.st_size > bestSize) {
            bestSize = st.st_size;
            best = path;
        }
    }
    closedir(d);
    return best;
}

bool writeJpeg(const char* path, const std::vector<unsigned char>& rgba, int w, int h) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = (JDIMENSION)w;
    c.image_height = (JDIMENSION)h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row((size_t)w * 3);
    while (c.next_scanline < c.image_height) {
        const unsigned char* src = &rgba[(size_t)c.next_scanline * w * 4];
        for (int x = 0; x < w; x++) memcpy(&row[(size_t)x * 3], src + x * 4, 3);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 5;
    if (runs < 1) runs = 1;
    vornUseOffscreen(64, 36, 0);
    vornInit();

    const int w = 2048, h = 1024;
    std::vector<unsigned char> image = makeImage(w, h);
    std::vector<unsigned char> work(image.size());
    GLuint tex;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // One warm-up of each, then the timed runs; the buffer copy is outside the timing.
    double ours = 0, glu = 0, oursCpu = 0, gluCpu = 0;
    for (int r = -1; r < runs; r++) {
        memcpy(work.data(), image.data(), image.size());
        glFinish();
        double t0 = now(), c0 = cpuNow();
        vornUploadMipmaps(w, h, work.data());
        glFinish();
        double t1 = now(), c1 = cpuNow();
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        glFinish();
        double t2 = now(), c2 = cpuNow();
        if (r >= 0) {
            ours += t1 - t0;
            glu += t2 - t1;
            oursCpu += c1 - c0;
            gluCpu += c2 - c1;
        }
    }
    ours /= runs;
    glu /= runs;
    oursCpu /= runs;
    gluCpu /= runs;
    // The GL upload alone: every level of the chain handed to glTexImage2D without filtering.
    double uploadOnly = 0;
    for (int r = 0; r < runs; r++) {
        glFinish();
        double t0 = now();
        int lw = w, lh = h;
        for (int level = 0;; level++) {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
            if (lw == 1 && lh == 1) break;
            lw = lw > 1 ? lw / 2 : 1;
            lh = lh > 1 ? lh / 2 : 1;
        }
        glFinish();
        uploadOnly += now() - t0;
    }
    uploadOnly /= runs;

    // The filter alone, without GL: the first 2:1 step, which is three quarters of the work.
    double halveCpu = 0, halveWall = 0;
    for (int r = -1; r < runs; r++) {
        memcpy(work.data(), image.data(), image.size());
        int hw = w, hh = h;
        double t0 = now(), c0 = cpuNow();
        vornHalveImage(&hw, &hh, work.data());
        if (r >= 0) {
            halveWall += now() - t0;
            halveCpu += cpuNow() - c0;
        }
    }
    halveWall /= runs;
    halveCpu /= runs;

    printf("mipmap chain of a %dx%d RGBA image, mean of %d runs:\n", w, h, runs);
    printf("                      %8s %14s\n", "wall ms", "processor ms");
    printf("  vornUploadMipmaps   %8.1f %14.1f\n", ours, oursCpu);
    printf("  gluBuild2DMipmaps   %8.1f %14.1f\n", glu, gluCpu);
    printf("  ratio ours / GLU    %8.2f %14.2f\n", ours / glu, oursCpu / gluCpu);
    printf("  (glTexImage2D of all levels without filtering: %.1f ms)\n", uploadOnly);
    printf("  (the first 2:1 step alone, without GL: %.1f ms wall, %.1f ms processor)\n", halveWall, halveCpu);

    std::string jpeg = largestJpeg("data");
    const char* source = "largest JPEG of data/";
    if (jpeg.empty()) {
        jpeg = "/tmp/vorn_bench_2048x1024.jpg";
        source = "generated";
        if (!writeJpeg(jpeg.c_str(), image, w, h)) {
            printf("could not write %s\n", jpeg.c_str());
            return 1;
        }
    }
    double decode = 0;
    int jw = 0, jh = 0;
    for (int r = -1; r < runs; r++) {
        double t0 = now();
        unsigned char* rgb = vornDecodeJPEG(jpeg.c_str(), &jw, &jh);
        double t1 = now();
        free(rgb);
        if (r >= 0) decode += t1 - t0;
    }
    decode /= runs;
    printf("JPEG decode (%s) %s, %dx%d: %.1f ms (%.1f Mpixel/s)\n", source, jpeg.c_str(), jw, jh, decode,
           jw * (double)jh / (decode * 1000.0));
    return 0;
}
