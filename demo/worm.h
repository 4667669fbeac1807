// Effect 6: a worm of ray-cast segments moving through a square tunnel.
#pragma once

void wormInit();
void wormLoadTextures();
void wormRender(float pattern);
