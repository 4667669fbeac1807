// What the lower layers (base and the engine) take from the program above them, in one record
// the program fills as it starts: nothing below app/ reaches up any other way.
#pragma once

struct VornImports {
    // The exit status of a fatal report: 0 for the interactive show; offline captures set 1
    // so a script sees that nothing usable was written.
    int fatalStatus;
    // Runs before a fatal report ends the process (null: nothing).
    void (*fatalCleanup)();
    // Draws the loading screen's step after each texture, render target and mesh is made
    // (null: nothing).
    void (*loadingScreen)();
};
extern VornImports vornImports;
