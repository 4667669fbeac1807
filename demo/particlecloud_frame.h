// The frame the two particle clouds share: the cloud as point sprites in front of a panorama
// sky in the particle target, ambient occlusion into the main target, then one simulation
// step driven by the "pdeform" tracks. Each cloud gives the few settings in which they differ.
#pragma once

#include "demo/particles.h"
#include "engine/state.h"

struct ParticleCloudLook {
    const Color* clear;        // clear of the particle target (vornBlack: a plain clear)
    const Texture* sky;        // panorama on the sky sphere
    GLhandleARB program;       // point-sprite program
    float alphaRef;            // sprites are kept where their alpha is above this
    const char* thirdSampler;  // sampler on unit 2, or null
    const Texture* thirdTexture;
    float psizeDivisor;        // "psize" = particle target width / this
    float ballsize;            // occlusion radius in scene units
    DeformPass deform;
    float time;                // the deform pass's "time"
};

// The cloud when it and its state's targets were all made, else null (the frames then draw
// the sky alone).
const ParticleCloud* particleCloudReady(const ParticleCloud* cloud, const ParticleState* state);
// One frame of a cloud into the current (main) target. cloud may be null: the sky alone.
void particleCloudFrame(const ParticleCloudLook* look, const ParticleCloud* cloud, ParticleState* state,
                        FrameStep* step);
// What that frame leaves for later frames, without drawing: the frame step, the occlusion
// pass's random draw and the simulation step, as the frame would make them.
void particleCloudAdvance(const ParticleCloudLook* look, const ParticleCloud* cloud, ParticleState* state,
                          FrameStep* step);
