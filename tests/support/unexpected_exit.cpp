// A fatal report ends the process with status 0, which a test runner would count as a pass.
// In the test programs an uncaught fatal report (one without a ReportCapture) makes the
// process exit with status 1 instead; death tests that expect the exit are left alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "tests/support/gl_context.h"

static bool fatalSeen = false;

void testDefaultMessageBox(const char* text, const char* title, PlatformIcon icon) {
    fprintf(stderr, "%s %s: %s\n", title, icon == PLATFORM_ICON_ERROR ? "error" : "warning", text);
    if (icon == PLATFORM_ICON_ERROR) fatalSeen = true;
}

static void failOnFatalExit() {
    if (fatalSeen && !testing::internal::InDeathTestChild()) {
        fprintf(stderr, "a fatal report ended the test program\n");
        _exit(1);
    }
}

static const int installed = [] {
    platformSetMessageBoxHook(testDefaultMessageBox);
    atexit(failOnFatalExit);
    return 0;
}();
