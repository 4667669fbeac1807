// Reads the PNG frames the show's capture writes (8-bit RGBA, filter 0 on every row); shared
// by the tools that compare or measure folders of frames.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

inline uint32_t be32(const unsigned char* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// RGBA rows of one of the show's own PNG files; false for anything else.
inline bool readFrame(const std::filesystem::path& path, int* width, int* height, std::vector<unsigned char>* rgba) {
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
