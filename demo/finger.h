// Effect 7: a tumbling model in a brick room is rendered at 512 x 512 with its eye
// distance, shaded with ambient occlusion and a vignette, then rebuilt as a relief of
// 512 x 512 additive point sprites lifted by that distance and seen by the sync camera.
#pragma once

#include "demo/particles.h"
#include "engine/camera.h"
#include "engine/mesh.h"
#include "engine/target.h"
#include "engine/texture.h"

enum {
    FINGER_GRID = 512,                        // points per side, one per relief texel
    FINGER_POINTS = FINGER_GRID * FINGER_GRID, // 262,144
};

struct FingerResources {
    Mesh* model;
    RenderTarget* sceneTarget;      // colour + eye distance of the model pass
    RenderTarget* occlusionTarget;  // darkening in alpha
    RenderTarget* imageTarget;      // occlusion-shaded, vignetted image
    Texture* vignette;
    ParticleCloud grid;             // static position and texel-centre buffers, no attributes
};
extern FingerResources finger;

// Grid point j * 512 + k: position (k / 256 - 1, j / 256 - 1, 0) and texel centre
// ((k + 0.5) / 512, (j + 0.5) / 512). positions holds 3 floats a point, centres 2.
void fingerGridPositions(float* positions);
void fingerGridTexelCentres(float* centres);

// The camera of the model pass at pattern position t: an orbit of radius 150 + 50 sin(2.721 t)
// at height 128 sin(1.827 t), near 0.1, far 2048.
Camera fingerCamera(float t);
// The model's rotation at t: angle in degrees and the (unnormalised) axis.
void fingerModelRotation(float t, float* degrees, float axis[3]);

// Start-up with the model read from modelPath (the show uses "data/fingerlo.obj").
void fingerInitModel(const char* modelPath);
void fingerInit();
void fingerRender(float t);
// What a frame leaves for later ones without drawing it: the occlusion pass's random draw.
void fingerAdvance(float t);
