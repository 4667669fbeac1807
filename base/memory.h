// Allocation and file helpers whose failures are fatal reports, and the scratch arena:
// one static 32 MiB stack of short-lived buffers (take a mark with tempmalloc(0), release with tmpfree).
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

enum { VORN_ARENA_SIZE = 33554432 };

void* vornMalloc(size_t size);          // null only when the report returns (FUCK_VORN)
FILE* vornOpenFile(const char* path);   // "rb"; null only when the report returns
void* vornReadFile(const char* path);   // whole file in a new buffer (caller frees); null on failure
int vornFileSize(const char* path);     // bytes; -1 when the report returns
// The whole file as text, without reports (a file being saved may be away for a moment);
// 0 when it cannot be read.
int vornReadTextQuietly(const char* path, std::string* text);
// Why a file cannot serve as input: "missing", "a folder", "unreadable" or "empty"; null when it
// opens and holds at least one byte. Reports nothing.
const char* vornFileProblem(const char* path);

void* tempmalloc(unsigned size);        // 16-byte aligned; null when the arena is exhausted and the report returns
void tmpfree(void* mark);               // back to a mark; a mark above the top changes nothing
size_t vornArenaTop();                  // bytes in use (for tests and diagnostics)
