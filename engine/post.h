// Full-screen shader passes: colour grading, the glow chain's downsampling step, the two
// point-deformation steps of the particle simulations, and screen-space ambient occlusion
// with its combine. Each pass draws into the current target and never pushes or pops.
#pragma once

#include "engine/target.h"
#include "engine/texture.h"

// Colour grading of the source with the controls given; 0 for all five leaves the colours
// as they are (the show's grading reads them from tracks: show/grading.h).
void postPassGrade(const RenderTarget* source, float chroma, float hue, float saturation, float light,
                   float contrast);
void downsamplePass(const RenderTarget* source);
void deformPass(const RenderTarget* source, float strength, float frequency, float time);
void deform2Pass(const RenderTarget* source, float strength, float frequency, float time);
void ssaoPass(const RenderTarget* scene, const Texture* noise, float t, float ballsize, float darken);
void ssaoCombinePass(const RenderTarget* color, const RenderTarget* occlusion, float radiusFactor);
