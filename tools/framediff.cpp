// Compares two folders of frames written by `vorn --frames` (8-bit RGBA PNG, unfiltered rows,
// one IDAT chunk, as the show writes them) and prints the largest and the mean difference of
// a channel, in 1/255 steps, with the frame where the largest lies.
// Usage: framediff DIR_A DIR_B [--tolerance N]   exit 1 when a difference exceeds N (default 0),
// 2 when the folders cannot be compared.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static uint32_t be32(const unsigned char* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// RGBA rows of one of the show's own PNG files; false for anything else.
static bool readFrame(const fs::path& path, int* width, int* height, std::vector<unsigned char>* rgba) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 33 || memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8) != 0) return false;
    std::vector<unsigned char> packed;
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t length = be32(&file[at]);
        if (length > file.size() - at - 12) return false;
        const unsigned char* type = &file[at + 4];
        const unsigned char* data = &file[at + 8];
        if (!memcmp(type, "IHDR", 4)) {
            if (length != 13 || data[8] != 8 || data[9] != 6) return false;  // 8-bit RGBA only
            *width = (int)be32(data);
            *height = (int)be32(data + 4);
        } else if (!memcmp(type, "IDAT", 4)) {
            packed.insert(packed.end(), data, data + length);
        }
        at += 12 + length;
    }
    if (*width <= 0 || *height <= 0 || *width > 16384 || *height > 16384) return false;
    size_t stride = (size_t)*width * 4;
    std::vector<unsigned char> raw((stride + 1) * *height);
    uLongf size = (uLongf)raw.size();
    if (uncompress(raw.data(), &size, packed.data(), (uLong)packed.size()) != Z_OK || size != raw.size()) return false;
    rgba->resize(stride * *height);
    for (int y = 0; y < *height; y++) {
        if (raw[(stride + 1) * y] != 0) return false;  // filter type 0 only
        memcpy(&(*rgba)[stride * y], &raw[(stride + 1) * y + 1], stride);
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: framediff DIR_A DIR_B [--tolerance N]\n");
        return 2;
    }
    int tolerance = argc >= 5 && !strcmp(argv[3], "--tolerance") ? atoi(argv[4]) : 0;
    std::vector<fs::path> frames;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(argv[1], error))
        if (entry.path().extension() == ".png") frames.push_back(entry.path().filename());
    if (error || frames.empty()) {
        fprintf(stderr, "framediff: no frames in %s\n", argv[1]);
        return 2;
    }
    std::sort(frames.begin(), frames.end());
    int largest = 0;
    std::string worst;
    double sum = 0;
    size_t count = 0;
    for (const fs::path& name : frames) {
        int wa = 0, ha = 0, wb = 0, hb = 0;
        std::vector<unsigned char> a, b;
        if (!readFrame(fs::path(argv[1]) / name, &wa, &ha, &a) || !readFrame(fs::path(argv[2]) / name, &wb, &hb, &b) ||
            wa != wb || ha != hb) {
            fprintf(stderr, "framediff: %s cannot be compared (missing, unreadable or of another size)\n",
                    name.string().c_str());
            return 2;
        }
        for (size_t i = 0; i < a.size(); i++) {
            int d = abs((int)a[i] - (int)b[i]);
            sum += d;
            if (d > largest) {
                largest = d;
                worst = name.string();
            }
        }
        count += a.size();
    }
    printf("%zu frames: largest difference %d/255%s%s, mean %.4f/255\n", frames.size(), largest,
           worst.empty() ? "" : " in ", worst.c_str(), sum / (double)count);
    return largest > tolerance ? 1 : 0;
}
