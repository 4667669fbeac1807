#include "app/state.h"

AppState appState = {
    /*displaySettings*/ {1024, 768, 1, 0, 0, 4.0f / 3.0f, 0.75f},
    /*settingsSource*/ nullptr,
    /*vsync*/ 1,
    /*windowWidth, windowHeight*/ 0, 0,
    /*replacingWindow*/ 0,
    /*loadingSteps*/ 0,
    /*loadingDone*/ 0,
    /*startRow*/ 0,
    /*startPaused*/ 0,
    /*startPauseMs*/ 2000,
    /*interruptStatus*/ 0,
    /*held, resumeWhenFree, rebuildWhenLoaded*/ 0, 0, 0,
    /*startupRandom*/ 0,
    /*frameLead*/ {},
    /*rawClock*/ 0,
};
