// Effect 3: two voxelised heads morphing inside ray-cast boxes.
#pragma once

void morphInit();
void morphLoadTextures();
void morphRender(float pattern);
