// Linked into the second build of a test program that runs on both GL profiles: before any
// test starts, the program is on the es3 profile (testInitGL reads VORN_GL).
#include <cstdlib>

static const int selected = setenv("VORN_GL", "es3", 1);
