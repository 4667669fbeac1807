// The program's entry in a web page: the page calls main with the run's options (its choices)
// once the data is in and the viewer started the show; the page learns the end from the
// runtime's exit (Module.onExit), also when a fatal report ends the show.
#include "platform/platform.h"

int main(int argc, char** argv) { return vornMain(argc, argv); }
