// Writing frames as PNG files (8-bit RGBA, zlib-compressed) for the --frames capture.
#pragma once

// Rows are given bottom-up, as glReadPixels returns them. Returns 1 when the whole file was
// written; otherwise 0 with the system's reason in errno, and no partial file left.
int vornWritePNG(const char* path, int width, int height, const unsigned char* rgbaBottomUp);

// The compression the capture uses: the fastest zlib level, which on the show's frames takes
// about 40 % of level 6's time for files some 10-15 % larger.
enum { VORN_PNG_LEVEL = 1, VORN_PNG_STRATEGY = 0 /* Z_DEFAULT_STRATEGY */ };
// The same with a chosen zlib level (0-9) and strategy (Z_DEFAULT_STRATEGY, Z_RLE, ...).
int vornWritePNGWith(const char* path, int width, int height, const unsigned char* rgbaBottomUp, int level,
                     int strategy);
