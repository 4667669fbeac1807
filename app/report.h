// Error reports and the loading bar.
// A fatal report shows a box titled "VORN", closes the window and exits with status 0,
// unless the FUCK_VORN environment variable exists, in which case it returns to its caller.
#pragma once

enum { VORN_REPORT_BUFFER = 8000, VORN_LOADING_FULL_STEPS = 58 };

void vornFatal(const char* text);
void vornFatalf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vornWarning(const char* text);
void vornWarningf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int vornOverrideSet();  // 1 when FUCK_VORN exists (read afresh)

// One step of the loading bar: clears, draws the bar at loadingSteps/58 and swaps.
void vornLoadingStep();

extern int loadingSteps;
