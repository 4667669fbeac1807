/*
 * Builds a complete PNG in memory and writes it to disk in one go. The pixels are flipped to top
 * row first, compressed as a single zlib stream and wrapped in three chunks after the signature.
 * Failures return 0 with errno set, including those of zlib.
 */
#include "app/png.h"

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/platform.h"

// PNG stores its integers with the high byte first: 1280 becomes 00 00 05 00.
static void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((unsigned char)(v >> shift));
}

// The length counts the data alone, while the CRC covers the type and the data; hence `start` is
// taken after the length is written.
static void chunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, size_t size) {
    put32(out, (uint32_t)size);
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put32(out, (uint32_t)crc32(0, out.data() + start, (uInt)(out.size() - start)));
}

int vornWritePNG(const char* path, int width, int height, const unsigned char* rgba) {
    return vornWritePNGWith(path, width, height, rgba, VORN_PNG_LEVEL, VORN_PNG_STRATEGY);
}

int vornWritePNGWith(const char* path, int width, int height, const unsigned char* rgba, int level, int strategy) {
    // Each row: filter byte 0 then the pixels, top row first.
    size_t stride = (size_t)width * 4;
    // One extra byte per row holds the filter type: 1280x720 needs (5120 + 1) * 720 = 3687120
    // bytes.
    std::vector<unsigned char> raw((stride + 1) * height);
    for (int y = 0; y < height; y++) {
        unsigned char* row = &raw[(stride + 1) * y];
        row[0] = 0;
        // The input is bottom-up, so output row 0 comes from input row height - 1.
        const unsigned char* src = rgba + stride * (height - 1 - y);
        memcpy(row + 1, src, stride);
    }
    z_stream z;
    memset(&z, 0, sizeof z);
    // 15 window bits also select the zlib header and checksum that PNG expects around the data.
    if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy) != Z_OK) {
        errno = ENOMEM;
        return 0;
    }
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // the stream.
    std::vector<unsigned char> packed(deflateBound(&z, (uLong)raw.size()));
    z.next_in = raw.data();
    z.avail_in = (uInt)raw.size();
    z.next_out = packed.data();
    z.avail_out = (uInt)packed.size();
    int done = deflate(&z, Z_FINISH);
    size_t packedSize = z.total_out;
    deflateEnd(&z);
    if (done != Z_STREAM_END) {
        errno = ENOMEM;
        return 0;
    }

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[13];
    uint32_t dims[2] = {(uint32_t)width, (uint32_t)height};
    for (int k = 0; k < 2; k++)
        for (int b = 0; b < 4; b++) header[k * 4 + b] = (unsigned char)(dims[k] >> (24 - 8 * b));
    header[8] = 8;   // bits per channel
    header[9] = 6;   // RGBA
    header[10] = header[11] = header[12] = 0;
    chunk(png, "IHDR", header, sizeof header);
    chunk(png, "IDAT", packed.data(), packedSize);
    chunk(png, "IEND", nullptr, 0);

    FILE* f = platformOpenFile(path, "wb");
    if (!f) return 0;
    size_t written = fwrite(png.data(), 1, png.size(), f);
    int writeError = written == png.size() ? 0 : errno;
    // fclose flushes what is still buffered, so a full disk may show up only here.
    int closed = fclose(f) == 0;
    if (written == png.size() && closed) return 1;
    // No truncated file is left behind; errno keeps the first reason.
    int reason = writeError ? writeError : errno;
    remove(path);
    // remove can change errno, so the saved reason is put back; EIO stands in when none was
    // recorded.
    errno = reason ? reason : EIO;
    return 0;
}
