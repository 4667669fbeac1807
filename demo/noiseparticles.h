// Effect 5: a million noise-sampled points deforming in front of a panorama sky.
#pragma once

void noiseParticlesInit();
void noiseParticlesRender(float pattern);
