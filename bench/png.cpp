// Cost of writing --frames PNG files: re-encodes frames the show wrote (a folder of
// frameNNNNNN.png) with zlib level 6, level 1 and level 1 with the RLE strategy, and prints
// processor milliseconds per frame and the total size of each.
// Usage: bench_png DIR [max frames]
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/png.h"

namespace {

// Processor time of the whole process, all threads together. Waiting on the disk does not advance
// this clock, so a slow drive hardly disturbs the comparison.
double cpuMs() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Each byte is widened to unsigned before the shift, since a first byte of 0x80 or more would
// overflow a signed int. Bytes 00 00 05 00 give 1280.
uint32_t be32(const unsigned char* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

// The show's own PNG layout: one IHDR, IDAT chunks, unfiltered RGBA rows. Rows come back
// bottom-up, as glReadPixels gives them to the writer.
bool readFrame(const std::string& path, int* w, int* h, std::vector<unsigned char>* bottomUp) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 33 bytes are the 8-byte signature plus a whole IHDR chunk (4 length, 4 type, 13 data, 4
    // CRC). A missing file reads as empty and also returns here.
    if (file.size() < 33) return false;
    std::vector<unsigned char> packed;
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t length = be32(&file[at]);
        // The loop condition guarantees at + 12 <= size, so this subtraction cannot wrap.
        if (length > file.size() - at - 12) return false;
        if (!memcmp(&file[at + 4], "IHDR", 4)) {
            *w = (int)be32(&file[at + 8]);
            *h = (int)be32(&file[at + 12]);
        } else if (!memcmp(&file[at + 4], "IDAT", 4)) {
            // The IDAT chunks are slices of a single zlib stream, so they are joined before
            // inflating.
            packed.insert(packed.end(), &file[at + 8], &file[at + 8] + length);
        }
        at += 12 + length;
    }
    size_t stride = (size_t)*w * 4;
    // One filter byte precedes each row: at 1280 x 720 that is 5121 * 720 = 3,687,120 bytes.
    std::vector<unsigned char> raw((stride + 1) * *h);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, packed.data(), packed.size()) != Z_OK) return false;
    bottomUp->resize(stride * *h);
    // File row 0 goes to the last row of the output; the + 1 skips the filter byte.
    for (int y = 0; y < *h; y++) memcpy(&(*bottomUp)[stride * (*h - 1 - y)], &raw[(stride + 1) * y + 1], stride);
    return true;
}

long fileSize(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return 0;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fclose(f);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bench_png DIR [max frames]\n");
        return 2;
    }
    int maxFrames = argc > 2 ? atoi(argv[2]) : 100;
    struct Setting {
        const char* name;
        int level, strategy;
        double ms;
        long bytes;
    } settings[] = {
        {"level 6", 6, Z_DEFAULT_STRATEGY, 0, 0},
        {"level 1", 1, Z_DEFAULT_STRATEGY, 0, 0},
        {"level 1, RLE", 1, Z_RLE, 0, 0},
    };
    const char* out = "/tmp/vorn_bench_png.png";
    int frames = 0, w = 0, h = 0;
    // Numbering starts at 0, and the first frame that cannot be read ends the run.
    for (int i = 0; frames < maxFrames; i++) {
        char path[4096];
        snprintf(path, sizeof path, "%s/frame%06d.png", argv[1], i);
        std::vector<unsigned char> rgba;
        if (!readFrame(path, &w, &h, &rgba)) break;
        for (Setting& s : settings) {
            double t0 = cpuMs();
            if (!vornWritePNGWith(out, w, h, rgba.data(), s.level, s.strategy)) {
                fprintf(stderr, "writing %s failed\n", out);
                return 1;
            }
            // The clock is read before fileSize, so only encoding and writing are charged to the
            // setting.
            s.ms += cpuMs() - t0;
            s.bytes += fileSize(out);
        }
        frames++;
    }
    remove(out);
    // Returning here also keeps the averages below from dividing by zero frames.
    if (!frames) {
        fprintf(stderr, "no frames in %s\n", argv[1]);
        return 1;
    }
    printf("%d frames of %dx%d from %s\n", frames, w, h, argv[1]);
    for (const Setting& s : settings)
        printf("  %-13s %7.2f ms per frame (processor)  %8.1f KB per frame  (%.2f x level 6's size)\n", s.name,
               s.ms / frames, s.bytes / 1024.0 / frames, (double)s.bytes / settings[0].bytes);
    return 0;
}
