// Decodes an MP3 with the show's own decoder (encoder delay and padding removed) and writes its
// samples raw: 16-bit little-endian stereo at the file's rate. scripts/test-web compares what a
// browser decodes with it.
// Usage: mp3pcm FILE.mp3 OUT.raw [SECONDS]   (SECONDS: only the first ones; default all)
#include <cstdio>
#include <cstdlib>

#include "platform/audio/mp3_decode.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: mp3pcm FILE.mp3 OUT.raw [SECONDS]\n");
        return 2;
    }
    int16_t* samples = nullptr;
    uint64_t frames = 0;
    uint32_t rate = 0;
    if (!audioDecodeMp3(argv[1], &samples, &frames, &rate)) {
        fprintf(stderr, "mp3pcm: %s cannot be decoded\n", argv[1]);
        return 1;
    }
    if (argc > 3) {
        uint64_t wanted = (uint64_t)(atof(argv[3]) * rate);
        if (wanted < frames) frames = wanted;
    }
    FILE* out = fopen(argv[2], "wb");
    bool written = out && fwrite(samples, 4, frames, out) == frames;
    if (out && fclose(out) != 0) written = false;
    free(samples);
    if (!written) {
        fprintf(stderr, "mp3pcm: %s cannot be written\n", argv[2]);
        return 1;
    }
    printf("%llu frames at %u Hz\n", (unsigned long long)frames, rate);
    return 0;
}
