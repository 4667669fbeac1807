// The first GL capability checks: each required extension is tested once at start-up, its
// entry points fetched, and unsuitable hardware refused with a specific message; then the
// first window is replaced by the final one. The later checks are the engine's own
// (engine/capabilities.h).
#pragma once

void vornInitExtensions();  // checks 1-10, ending with the final window
