// Effect 2: a cloud of points scattered over a model, deforming and returning, over a panorama sky.
#pragma once

void modelParticlesInit();
void modelParticlesRender(float pattern);
