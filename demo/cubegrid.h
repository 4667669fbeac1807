// Effect 1: a flat 5 x 5 grid of boxes, each ray-cast by the "raycube" program into the
// float scene target (colour and eye distance), seen by an orbiting camera on three
// tracks, then darkened by screen-space ambient occlusion into the main target.
#pragma once

#include "engine/camera.h"

enum { CUBE_GRID_SIDE = 5, CUBE_GRID_COUNT = CUBE_GRID_SIDE * CUBE_GRID_SIDE };

// Base points and up directions of the 25 boxes, three floats per box; filled by cubeGridInit.
extern float cubeGridPositions[CUBE_GRID_COUNT * 3];
extern float cubeGridDirections[CUBE_GRID_COUNT * 3];

void cubeGridInit();
// The orbit camera of the effect: angle rot in half turns, radius dist, eye height ypos.
Camera cubeGridCamera(float rot, float dist, float ypos);
void cubeGridRender(float t);
// What a frame leaves for later ones without drawing it: the occlusion pass's random draw.
void cubeGridAdvance(float t);
