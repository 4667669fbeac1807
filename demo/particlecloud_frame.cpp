#include "demo/particlecloud_frame.h"

#include "base/random.h"
#include "demo/timeline.h"
#include "engine/camera.h"
#include "engine/mesh.h"
#include "engine/post.h"
#include "show/camera.h"
#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"

// The sky goes to the colour attachment only: the distance attachment stays 0 there, which
// the occlusion pass reads as "nothing drawn" rather than as a surface right at the eye.
static void drawSky(const Texture* sky) {
    const GLenum colourOnly[2] = {GL_COLOR_ATTACHMENT0_EXT, GL_NONE};
    const GLenum both[2] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT};
    glDrawBuffersARB(2, colourOnly);
    glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
    glPushMatrix();
    glScalef(8000.0f, 8000.0f, 8000.0f);
    vornBindTexture(sky, 0);
    vornDrawMesh(shared.sphereMesh, VORN_NOCULL);
    glPopMatrix();
    glDrawBuffersARB(2, both);
}

const ParticleCloud* particleCloudReady(const ParticleCloud* cloud, const ParticleState* state) {
    bool ready = cloud->count > 0 && state->homeTarget && state->startTarget && state->emptyTarget;
    return ready ? cloud : nullptr;
}

// The simulation step that ends a frame of the cloud.
static void simulate(const ParticleCloudLook* look, ParticleState* state, const FrameStep* step) {
    // Each track at its own row, in this order.
    float frequency = syncTrackValue(trackPdeformFrq, musicRow(musicStream));
    float power = syncTrackValue(trackPdeformPow, musicRow(musicStream));
    float returnRate = syncTrackValue(trackPdeformRet, musicRow(musicStream));
    particleAdvance(state, step, look->deform, frequency, power, returnRate, look->time);
}

void particleCloudFrame(const ParticleCloudLook* look, const ParticleCloud* cloud, ParticleState* state,
                        FrameStep* step) {
    RenderTarget* particles = shared.particleTarget;
    if (cloud) particleBegin(state, step);

    vornPushTarget(particles);
    vornResetState(look->clear);
    Camera camera = setSyncCamera();
    camera.near = 1.0f;
    camera.far = 10000.0f;
    vornApplyCamera(camera);
    drawSky(look->sky);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    if (cloud) {
        vornBlendMode(0);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, look->alphaRef);
        // The particle image is stretched to the main target's shape: the sprites are drawn
        // narrower by that stretch so that the balls come out round.
        RenderTarget* main = shared.mainTarget;
        float stretch = main ? (float)particles->width * main->height / ((float)particles->height * main->width) : 1.0f;
        glUseProgramObjectARB(look->program);
        vornUniform1f(look->program, "spriteaspect", stretch);
        PointSprites sprites = {look->program,
                                cloud,
                                shared.ballTexture->id,
                                state->currentTarget->colorTexture,
                                look->thirdSampler,
                                look->thirdTexture ? look->thirdTexture->id : 0,
                                (float)particles->width / look->psizeDivisor};
        drawPointSprites(&sprites);
        glDisable(GL_ALPHA_TEST);
    }
    vornPopTarget();
    vornResetState(&vornBlack);

    vornPushTarget(shared.occlusionTarget);
    ssaoPass(particles, shared.noiseTexture, vornRandf(), look->ballsize, 1.0f);
    vornPopTarget();
    ssaoCombinePass(particles, shared.occlusionTarget, 1.0f);

    if (cloud) simulate(look, state, step);
}

void particleCloudAdvance(const ParticleCloudLook* look, const ParticleCloud* cloud, ParticleState* state,
                          FrameStep* step) {
    if (cloud) particleBegin(state, step);
    vornRandf();  // the occlusion pass's noise shift
    if (cloud) simulate(look, state, step);
}
