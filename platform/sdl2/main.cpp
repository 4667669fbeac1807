// Program entry on SDL2 systems.
#include "platform/platform.h"

int main(int argc, char** argv) { return vornMain(argc, argv); }
