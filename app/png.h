// Writing frames as PNG files (8-bit RGBA, zlib-compressed) for the --frames capture.
#pragma once

// Rows are given bottom-up, as glReadPixels returns them. Returns 1 when the whole file was
// written; otherwise 0 with the system's reason in errno, and no partial file left.
int vornWritePNG(const char* path, int width, int height, const unsigned char* rgbaBottomUp);
