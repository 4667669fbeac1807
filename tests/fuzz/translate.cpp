// Fuzz target: the es3 profile's shader translator. The input is a vertex and a fragment text
// split at the first NUL byte (the fragment text alone when there is none), translated with the
// lookups' swizzle when its size is even and without it when odd. Any input must translate
// without reading or writing outside its text, into two ES 3.00 texts that keep every line.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/es3/translate.h"

static size_t lines(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

static void check(bool ok) {
    if (!ok) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = (const char*)data;
    const char* split = (const char*)memchr(text, 0, size);
    std::string vertex = split ? std::string(text, (size_t)(split - text)) : std::string();
    std::string fragment = split ? std::string(split + 1, (size_t)(text + size - split - 1)) : std::string(text, size);
    TranslatedShaders t = es3TranslateShaders(vertex, fragment, size % 2 == 0);
    check(t.vertex.compare(0, 16, "#version 300 es\n") == 0 && t.fragment.compare(0, 16, "#version 300 es\n") == 0);
    check(lines(t.vertex) >= lines(vertex) && lines(t.fragment) >= lines(fragment));
    return 0;
}
