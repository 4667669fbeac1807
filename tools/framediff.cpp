// Compares two folders of frames written by `vorn --frames` (8-bit RGBA PNG, unfiltered rows,
// one IDAT chunk, as the show writes them) and prints the largest and the mean difference of
// a channel, in 1/255 steps, with the frame where the largest lies.
// Usage: framediff DIR_A DIR_B [--tolerance N]   exit 1 when a difference exceeds N (default 0),
// 2 when the folders cannot be compared.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/framefile.h"

namespace fs = std::filesystem;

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
