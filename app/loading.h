// The loading bar: each step clears the window, draws the bar at loadingSteps of
// VORN_LOADING_STEPS of the band's width, swaps and counts; nothing once loadingDone is set
// after the start-up pause. A quit request during loading ends the run at once.
#pragma once

enum { VORN_LOADING_STEPS = 58 };  // the steps a whole start-up draws

void vornDrawLoadingStep();
