/*
 * Keeps the boxes in two static arrays that cubeGridInit fills once and cubeGridRender hands to
 * the box renderer each frame. A frame goes through three targets: boxes into the float scene
 * target, occlusion computed from it, then both combined into the target the caller had bound.
 * cubeGridAdvance stands in for a frame that is not drawn.
 */
#include "demo/cubegrid.h"

#include "base/random.h"
#include "demo/timeline.h"
#include "engine/boxes.h"
#include "engine/gl.h"
#include "engine/post.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "engine/target.h"
#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"

float cubeGridPositions[CUBE_GRID_COUNT * 3];
float cubeGridDirections[CUBE_GRID_COUNT * 3];

void cubeGridInit() {
    for (int j = 0; j < CUBE_GRID_SIDE; j++) {
        for (int k = 0; k < CUBE_GRID_SIDE; k++) {
            int n = CUBE_GRID_SIDE * j + k;
            // Spacing is 2 and the grid is centred on the origin: k = 0..4 gives x = -4, -2, 0, 2,
            // 4.
            cubeGridPositions[3 * n + 0] = (float)(2 * k - 4);
            cubeGridPositions[3 * n + 1] = 0.0f;
            cubeGridPositions[3 * n + 2] = (float)(2 * j - 4);
            cubeGridDirections[3 * n + 0] = 0.0f;
            cubeGridDirections[3 * n + 1] = 1.0f;
            cubeGridDirections[3 * n + 2] = 0.0f;
        }
    }
}

Camera cubeGridCamera(float rot, float dist, float ypos) {
    Camera camera = vornOrbitCamera(rot, dist);
    // The track's height replaces whatever eye height the orbit produced.
    camera.eye[1] = ypos;
    return camera;
}

void cubeGridRender(float t) {
    // The scene: colour on draw buffer 0, eye distance on draw buffer 1.
    vornPushTarget(shared.floatSceneTarget);
    vornResetState(&vornBlack);

    // One row is read for all three tracks, so the camera values belong to the same moment.
    double row = musicRow(musicStream);
    float rot = syncTrackValue(trackCamRot, row);
    float dist = syncTrackValue(trackCamDist, row);
    float ypos = syncTrackValue(trackCamYpos, row);
    Camera camera = cubeGridCamera(rot, dist, ypos);
    vornApplyCamera(camera);

    vornBindTexture(shared.ballTexture, 0);
    glUseProgramObjectARB(shaderRaycube);
    vornUniform1f(shaderRaycube, "t", t);
    // Front faces culled: each box is rasterised by its far faces and the shader walks the
    // ray back towards the eye, so the camera may sit inside a box.
    vornDrawBoxes(cubeGridPositions, cubeGridDirections, nullptr, nullptr, nullptr, nullptr, CUBE_GRID_COUNT, 1.0f,
                  1.0f, 1.0f, camera, 0, 1, VORN_CULLFRONT);
    glUseProgramObjectARB(0);
    vornPopTarget();

    vornResetState(&vornBlack);

    vornPushTarget(shared.occlusionTarget);
    ssaoPass(shared.floatSceneTarget, shared.noiseTexture, vornRandf(), 0.333f, 0.666f);
    vornPopTarget();

    ssaoCombinePass(shared.floatSceneTarget, shared.occlusionTarget, 1.0f);
}

// Must draw as many random numbers as cubeGridRender, which is one.
void cubeGridAdvance(float) { vornRandf(); }
