// Effect 1: a grid of ray-cast cubes with ambient occlusion.
#pragma once

void cubeGridInit();
void cubeGridRender(float pattern);
