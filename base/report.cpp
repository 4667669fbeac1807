/*
 * Formats reports, shows them in a message box and ends the process after a fatal one. While a
 * thread holds reports they are only counted. The hold, the count and the text buffers are all per
 * thread, so the job worker and the main thread do not disturb each other.
 */
#include "base/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/imports.h"

VornImports vornImports = {0, nullptr, nullptr};

static thread_local char fatalBuffer[VORN_REPORT_BUFFER];
static thread_local char warningBuffer[VORN_REPORT_BUFFER];
static thread_local int holding;
static thread_local int held;

void vornHoldReports(int hold) { holding = hold; }
int vornHeldReports() { return held; }

int vornOverrideSet() { return platformGetEnv("FUCK_VORN") != nullptr; }

void vornFatal(const char* text) {
    // Tested before the box and the exit, so a holding thread does neither.
    if (holding) {
        held++;
        return;
    }
    platformMessageBox(text, "VORN", PLATFORM_ICON_ERROR);
    // Checked after the box, so the override still shows the report.
    if (vornOverrideSet()) return;
    if (vornImports.fatalCleanup) vornImports.fatalCleanup();
    exit(vornImports.fatalStatus);
}

// vsnprintf cuts an over-long message at 7999 characters and always terminates it.
void vornFatalf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(fatalBuffer, sizeof fatalBuffer, format, args);
    va_end(args);
    vornFatal(fatalBuffer);
}

void vornWarning(const char* text) {
    if (holding) {
        held++;
        return;
    }
    platformMessageBox(text, "VORN", PLATFORM_ICON_WARNING);
}

void vornWarningf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(warningBuffer, sizeof warningBuffer, format, args);
    va_end(args);
    vornWarning(warningBuffer);
}
