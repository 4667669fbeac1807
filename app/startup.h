// The engine's start-up: the display settings are chosen, the first window opens, the
// capability checks run and replace it with the final window, then the render targets'
// screen, the shader entry points and the white texture are made.
#pragma once

void vornInit();
