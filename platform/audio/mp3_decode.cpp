// MP3 decoding with libmpg123: every output format but 16-bit stereo is refused, so mono
// files come out duplicated on both channels and the file's rate is kept as it is.
#include "platform/audio/mp3_decode.h"

#include <mpg123.h>

#include <cstdlib>
#include <cstring>

static int decoderReady() {
    static const int ready = mpg123_init() == MPG123_OK;  // once, also when threads race to it
    return ready;
}

static int decodeOpened(mpg123_handle* mh, int16_t** samples, uint64_t* frames, uint32_t* rate) {
    // The exact length comes from a full scan (or the encoder's info frame), so the buffer
    // is sized once; it grows only if the decoder delivers more than announced, and is
    // trimmed to what was decoded.
    if (mpg123_scan(mh) != MPG123_OK) return 0;
    long fileRate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &fileRate, &channels, &encoding) != MPG123_OK) return 0;
    if (channels != 2 || encoding != MPG123_ENC_SIGNED_16 || fileRate <= 0) return 0;

    off_t announced = mpg123_length(mh);
    size_t capacity = announced > 0 ? (size_t)announced * 4 : (size_t)1 << 20;
    unsigned char* buffer = (unsigned char*)malloc(capacity);
    if (!buffer) return 0;
    size_t used = 0;
    for (;;) {
        if (used == capacity) {
            size_t grown = capacity * 2;
            unsigned char* more = (unsigned char*)realloc(buffer, grown);
            if (!more) {
                free(buffer);
                return 0;
            }
            buffer = more;
            capacity = grown;
        }
        size_t done = 0;
        int err = mpg123_read(mh, buffer + used, capacity - used, &done);
        used += done;
        if (err == MPG123_DONE) break;
        if (err == MPG123_NEW_FORMAT || err == MPG123_OK) {
            if (err == MPG123_OK && done == 0) break;
            continue;
        }
        free(buffer);
        return 0;
    }
    used -= used % 4;
    if (used == 0) {
        free(buffer);
        return 0;
    }
    if (used < capacity) {  // the decoder delivered less than announced: give the rest back
        unsigned char* fitted = (unsigned char*)realloc(buffer, used);
        if (fitted) buffer = fitted;
    }
    *samples = (int16_t*)buffer;
    *frames = used / 4;
    *rate = (uint32_t)fileRate;
    return 1;
}

int audioDecodeMp3(const char* path, int16_t** samples, uint64_t* frames, uint32_t* rate) {
    if (!path || !decoderReady()) return 0;
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return 0;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; i++) mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);

    int ok = 0;
    if (mpg123_open(mh, path) == MPG123_OK) {
        ok = decodeOpened(mh, samples, frames, rate);
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return ok;
}
