// The scratch arena, the shared random sequence and the file helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/memory.h"
#include "base/random.h"
#include "tests/support/gl_context.h"

TEST(Arena, AlignsEveryBlockAndReleasesToAMark) {
    void* mark = tempmalloc(0);
    size_t before = vornArenaTop();
    char* a = (char*)tempmalloc(3);
    char* b = (char*)tempmalloc(5);
    EXPECT_EQ((uintptr_t)a % 16, 0u);
    EXPECT_EQ((uintptr_t)b % 16, 0u);
    EXPECT_EQ(b - a, 16);
    EXPECT_EQ(tempmalloc(0), (void*)(b + 16));  // a mark takes no space but is aligned
    tmpfree(mark);
    EXPECT_EQ(vornArenaTop(), before);
    EXPECT_EQ(tempmalloc(0), mark);
}

TEST(Arena, ExhaustionAndBadMarksAreReportedAndHarmless) {
    ReportCapture capture;
    void* mark = tempmalloc(0);
    void* big = tempmalloc(VORN_ARENA_SIZE - 64);
    ASSERT_NE(big, nullptr);
    size_t top = vornArenaTop();
    EXPECT_EQ(tempmalloc(128), nullptr);
    EXPECT_EQ(capture.last(), "out of tempmalloc");
    EXPECT_EQ(vornArenaTop(), top);

    void* above = (char*)tempmalloc(0) + 4096;
    tmpfree(mark);
    size_t released = vornArenaTop();
    tmpfree(above);
    EXPECT_EQ(capture.last(), "tmpfree error");
    EXPECT_EQ(vornArenaTop(), released);
}

TEST(Arena, AnExactFitOfTheRemainingRoomIsAccepted) {
    ReportCapture capture;
    void* mark = tempmalloc(0);
    tempmalloc(5);  // leaves the top off the 16-byte grid
    size_t aligned = (vornArenaTop() + 15) & ~(size_t)15;
    unsigned room = (unsigned)(VORN_ARENA_SIZE - aligned);
    EXPECT_EQ(tempmalloc(room + 1), nullptr);  // one byte more is refused
    EXPECT_EQ(capture.reports.size(), 1u);
    char* last = (char*)tempmalloc(room);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(vornArenaTop(), (size_t)VORN_ARENA_SIZE);
    last[room - 1] = 1;                          // the block is all inside the arena
    EXPECT_NE(tempmalloc(0), nullptr);           // an empty block still fits at the very top
    EXPECT_EQ(tempmalloc(1), nullptr);
    tmpfree(mark);
}

TEST(Arena, FatalWithoutOverrideExitsWithStatusZero) {
    EXPECT_EXIT(tempmalloc(VORN_ARENA_SIZE + 1u), testing::ExitedWithCode(0), "out of tempmalloc");
}

TEST(Random, SequenceFromStateZero) {
    vornRandState = 0;
    // state: 1, 69070, 475628535
    EXPECT_EQ(vornRand(), 0);
    EXPECT_EQ(vornRand(), 69070 >> 17);
    EXPECT_EQ(vornRand(), (int)(475628535u >> 17));
    vornRandState = 0;
    EXPECT_FLOAT_EQ(vornRandf(), (float)(1 / 4292967296.0));
    EXPECT_FLOAT_EQ(vornRandf(), (float)(69070 / 4292967296.0));
    // The divisor is not 2^32: the largest state maps above 1.
    vornRandState = 3023745526u;  // its successor is 0xFFFFFFFF
    EXPECT_NEAR(vornRandf(), 1.0004659f, 1e-6f);
}

TEST(Files, HelpersReadWholeFilesAndReportMissingOnes) {
    const char* path = "build-test-file.bin";
    FILE* f = fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    fwrite("abc\0def", 1, 7, f);
    fclose(f);
    EXPECT_EQ(vornFileSize(path), 7);
    char* data = (char*)vornReadFile(path);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(memcmp(data, "abc\0def", 7), 0);
    free(data);
    remove(path);

    ReportCapture capture;
    EXPECT_EQ(vornOpenFile("no/such/file"), nullptr);
    EXPECT_EQ(capture.last(), "error opening file: no/such/file");
    EXPECT_EQ(vornReadFile("no/such/file"), nullptr);
    EXPECT_EQ(vornFileSize("no/such/file"), -1);
    EXPECT_EQ(capture.reports.size(), 3u);

    // A folder is not a file, even where it opens: no huge size, no read.
    EXPECT_STREQ(vornFileProblem("tests"), "a folder");
    EXPECT_EQ(vornReadFile("tests"), nullptr);
    EXPECT_EQ(capture.last(), "error opening file: tests (a folder)");
    EXPECT_EQ(vornFileSize("tests"), -1);
    EXPECT_STREQ(vornFileProblem("no/such/file"), "missing");
    EXPECT_EQ(vornFileProblem("tests/fixtures/tone.mp3"), nullptr);
}
