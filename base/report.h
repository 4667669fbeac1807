// Error reports. A fatal report shows a box titled "VORN", runs the cleanup the program
// installed (close the window, restore the display) and exits with the status it set (0 for
// the interactive show; both in vornImports, base/imports.h), unless the FUCK_VORN
// environment variable exists, in which case it returns to its caller.
#pragma once

#include "platform/platform.h"

enum { VORN_REPORT_BUFFER = 8000 };

void vornFatal(const char* text);
void vornFatalf(const char* format, ...) VORN_PRINTF_FORMAT(1, 2);
void vornWarning(const char* text);
void vornWarningf(const char* format, ...) VORN_PRINTF_FORMAT(1, 2);
int vornOverrideSet();  // 1 when FUCK_VORN exists (read afresh)

// A thread that holds reports (the start-up job runner's) neither shows a report nor acts on
// one: the report only counts, and its caller goes on as under the override. Per thread.
void vornHoldReports(int hold);
int vornHeldReports();  // reports held on this thread so far
