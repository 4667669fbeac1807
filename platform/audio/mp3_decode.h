// Whole-file MP3 decoding for the audio streams: 16-bit stereo at the file's own rate,
// with the encoder's delay and padding removed so the first sample is the music's first.
#pragma once
#include <cstdint>

// Decodes `path` into a new malloc'ed buffer of interleaved stereo samples. Returns 1 on
// success (at least one frame decoded), 0 when the file is missing or cannot be decoded.
int audioDecodeMp3(const char* path, int16_t** samples, uint64_t* frames, uint32_t* rate);
