// Fatal and warning reports: texts, the override, the buffer limit and the exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/memory.h"
#include "base/report.h"
#include "tests/support/gl_context.h"

// Checks both ways a fatal report can end: with the override variable set it returns to its
// caller, and without it the process exits with status 0. ReportCapture collects the reports in
// order for the first way, and EXPECT_EXIT runs the second in a child process.
TEST(Report, OverrideLetsFatalReturnEvenWhenEmpty) {
    ReportCapture capture;  // sets FUCK_VORN to the empty string
    vornFatal("plain");
    vornFatalf("formatted %d %s", 7, "x");
    vornWarningf("warned %i", 3);
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].text, "plain");
    EXPECT_EQ(capture.reports[0].icon, PLATFORM_ICON_ERROR);
    EXPECT_EQ(capture.reports[1].text, "formatted 7 x");
    EXPECT_EQ(capture.reports[2].text, "warned 3");
    EXPECT_EQ(capture.reports[2].icon, PLATFORM_ICON_WARNING);
}

TEST(Report, LongMessagesAreCutInsideTheBuffer) {
    ReportCapture capture;
    std::string huge(20000, 'x');
    vornFatalf("%s", huge.c_str());
    // The text alone overfills the buffer, so the trailing '!' is cut off too.
    vornWarningf("%s!", huge.c_str());
    ASSERT_EQ(capture.reports.size(), 2u);
    // One byte of the buffer goes to the terminating null.
    EXPECT_EQ(capture.reports[0].text.size(), (size_t)VORN_REPORT_BUFFER - 1);
    EXPECT_EQ(capture.reports[1].text.size(), (size_t)VORN_REPORT_BUFFER - 1);
}

TEST(Report, FatalBeforeAnyWindowExitsWithStatusZero) {
    // Even an empty value counts as set, so the variable has to be removed.
    unsetenv("FUCK_VORN");
    EXPECT_EXIT(vornFatal("no window yet"), testing::ExitedWithCode(0), "no window yet");
    EXPECT_EXIT(vornMalloc((size_t)-1 / 2), testing::ExitedWithCode(0), "malloc fail");
}

TEST(Report, FailedAllocationUnderOverrideReturnsNull) {
    ReportCapture capture;
    // Half the range of size_t is more than malloc can provide, so the failure is certain without
    // using up memory.
    EXPECT_EQ(vornMalloc((size_t)-1 / 2), nullptr);
    EXPECT_EQ(capture.last(), "malloc fail");
}
