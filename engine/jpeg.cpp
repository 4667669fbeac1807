#include "engine/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "base/memory.h"
#include "base/report.h"

namespace {

// libjpeg calls error_exit on any error it cannot recover from; ours jumps back into
// vornDecodeJPEG with the library's message instead of ending the process.
struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    JpegError* err = (JpegError*)cinfo->err;
    err->pub.format_message(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings (a premature end of data that libjpeg pads over) are not printed: the show keeps no log.
void jpegOutputMessage(j_common_ptr) {}

// Everything the error path must release lives here, outside the frame that setjmp saves,
// so nothing depends on the values of non-volatile locals after the jump.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    JpegError err;
    FILE* file;
    unsigned char* pixels;
    bool created;
};

// Runs the decode; returns 0 on success, 1 when libjpeg reported an error.
int decode(DecodeState* s, int* width, int* height) {
    s->cinfo.err = jpeg_std_error(&s->err.pub);
    s->err.pub.error_exit = jpegErrorExit;
    s->err.pub.output_message = jpegOutputMessage;
    if (setjmp(s->err.jump)) return 1;

    jpeg_CreateDecompress(&s->cinfo, JPEG_LIB_VERSION, sizeof(s->cinfo));
    s->created = true;
    jpeg_stdio_src(&s->cinfo, s->file);
    jpeg_read_header(&s->cinfo, TRUE);
    // A header may claim any size up to 65535 x 65535; no texture of the engine gets that big.
    if (s->cinfo.image_width > VORN_JPEG_MAX_SIZE || s->cinfo.image_height > VORN_JPEG_MAX_SIZE) {
        snprintf(s->err.message, sizeof s->err.message, "image too large (%ux%u)", s->cinfo.image_width,
                 s->cinfo.image_height);
        return 1;
    }
    // Three bytes per pixel are copied from every row: greyscale files are expanded by libjpeg.
    s->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&s->cinfo);

    int w = (int)s->cinfo.output_width;
    int h = (int)s->cinfo.output_height;
    int rowBytes = w * 3;
    JSAMPARRAY row = s->cinfo.mem->alloc_sarray((j_common_ptr)&s->cinfo, JPOOL_IMAGE,
                                                s->cinfo.output_width * s->cinfo.output_components, 1);
    s->pixels = (unsigned char*)vornMalloc((size_t)rowBytes * (size_t)h);
    if (!s->pixels) {
        strcpy(s->err.message, "malloc fail");
        return 1;
    }
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        unsigned y = s->cinfo.output_scanline;
        if (jpeg_read_scanlines(&s->cinfo, row, 1) != 1) break;  // finish_decompress then reports it
        memcpy(s->pixels + (size_t)y * rowBytes, row[0], (size_t)rowBytes);
    }
    jpeg_finish_decompress(&s->cinfo);
    *width = w;
    *height = h;
    return 0;
}

}  // namespace

unsigned char* vornDecodeJPEG(const char* path, int* width, int* height) {
    *width = 0;
    *height = 0;
    DecodeState* s = (DecodeState*)calloc(1, sizeof(DecodeState));
    if (!s) {
        vornFatal("malloc fail");
        return nullptr;
    }
    s->file = vornOpenFile(path);
    if (!s->file) {
        free(s);
        return nullptr;
    }
    int failed = decode(s, width, height);
    if (s->created) jpeg_destroy_decompress(&s->cinfo);
    fclose(s->file);
    unsigned char* pixels = s->pixels;
    if (failed) {
        free(pixels);
        pixels = nullptr;
        *width = 0;
        *height = 0;
        char message[JMSG_LENGTH_MAX];
        memcpy(message, s->err.message, sizeof message);
        free(s);
        vornFatalf("error decoding JPEG file %s: %s", path, message);
        return nullptr;
    }
    free(s);
    return pixels;
}
