// Full-screen shader passes: colour grading, the glow chain's downsampling step, the two
// point-deformation steps of the particle simulations, and screen-space ambient occlusion
// with its combine. Each pass draws into the current target and never pushes or pops.
#pragma once

#include "engine/target.h"
#include "engine/texture.h"

// Colour grading of the source with the controls given; 0 for all five leaves the colours
// as they are (the show's grading reads them from tracks: show/grading.h).
void gradePass(const RenderTarget* source, float chroma, float hue, float saturation, float light,
                   float contrast);
// The grading followed by the frame's finishing in the same pass: strobe added to every
// channel, then the destination multiplied by the vignette image (laid over it flipped
// vertically, as vornDrawImage lays it), with the rounding and clamping an 8-bit destination
// gives between those steps. Alpha becomes 1.
void gradeAndFinishPass(const RenderTarget* source, float chroma, float hue, float saturation, float light,
                    float contrast, float strobe, const Texture* vignette);
// The program the grading passes use for these controls: where chroma or hue is 0, one built
// without that code (the same pixels, less work per pixel).
GLhandleARB postGradeProgram(float chroma, float hue);
void downsamplePass(const RenderTarget* source);
void deformPass(const RenderTarget* source, float strength, float frequency, float time);
void deform2Pass(const RenderTarget* source, float strength, float frequency, float time);
void ssaoPass(const RenderTarget* scene, const Texture* noise, float t, float ballsize, float darken);
void ssaoCombinePass(const RenderTarget* color, const RenderTarget* occlusion, float radiusFactor);
// The finished frame in one pass into the current target's viewport: image x effect plus the
// glow image (stretched with linear filtering; none when null) x glowScale, each rounded and
// the sum clamped as drawing and adding them into an 8-bit target would; alpha 1.
void composePass(const RenderTarget* image, const RenderTarget* glow, float effect, float glowScale);
