// JPEG decoding into packed RGB rows on libjpeg, with our own error manager: an image
// libjpeg cannot decode is a fatal report naming the file and libjpeg's reason, never an exit from inside the library.
#pragma once

enum { VORN_JPEG_MAX_SIZE = 16384 };  // larger images are refused before anything is allocated

// Decodes path into a new width x height x 3 buffer (R, G, B per pixel, the top row first),
// freed by the caller with free(). Greyscale files are expanded to RGB.
// Returns null (width and height 0) only when a fatal report returned (FUCK_VORN).
unsigned char* vornDecodeJPEG(const char* path, int* width, int* height);
