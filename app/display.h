// The display settings a run chooses (mode, full screen, antialiasing, the display's aspect)
// and how the engine learns them.
#pragma once

struct DisplaySettings {
    int width;
    int height;
    int fullscreen;
    int antialias;
    int modeNumber;
    float aspect;       // physical display aspect: 4/3, 16/10 or 16/9
    float aspectScale;  // aspect / (16/9): the letterbox height factor
};

// Fills the settings before the window opens (the setup dialog, or the run options); returns 1
// to run, 0 to exit.
typedef int (*VornSettingsSource)(DisplaySettings* settings);

// Aspect choices of the setup dialog: 0 = 4:3, 1 = 16:10, 2 = 16:9.
float vornAspectValue(int choice);
void vornSetAspect(DisplaySettings* settings, int choice);

// Copies what the engine needs of the run's display settings into vornScreen.
void vornPublishScreen();
