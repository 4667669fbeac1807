// The program's entry in a web page: the page calls main with the run's options (its choices)
// once the data is in and the viewer started the show. How the show ended reaches the page
// here, or through the runtime's exit (Module.onExit) when a fatal report ends it.
#include <emscripten.h>

#include "platform/platform.h"

EM_JS(void, webShowEnded, (int status), { if (Module.vornEnded) Module.vornEnded(status); });

int main(int argc, char** argv) {
    int status = vornMain(argc, argv);
    webShowEnded(status);
    return status;
}
