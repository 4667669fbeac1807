#include "demo/timeline.h"

#include <cmath>

#include "base/run.h"
#include "demo/effects.h"
#include "demo/greetings.h"
#include "demo/modelparticles.h"
#include "demo/noiseparticles.h"
#include "engine/capabilities.h"
#include "engine/image.h"
#include "engine/obj.h"
#include "engine/post.h"
#include "engine/screen.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "engine/texture.h"
#include "platform/platform.h"
#include "show/grading.h"
#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"

SharedResources shared;
int timelineLoop = 0;

#ifndef GL_LUMINANCE32F_ARB
#define GL_LUMINANCE32F_ARB 0x8818
#endif

// An effect's start-up frees its working buffers (points, volumes, decoded images) at the
// end; their pages go back before the next step, so the start-up's peak is not the sum of
// every step's leftovers.
static void run(EffectStep step) {
    if (!step) return;
    step();
    platformReleaseFreedMemory();
}

void timelinePrefetch() {
    // In the order timelineLoad needs them. The model particles' points must come before the
    // noise cloud's: both draw from the shared random sequence.
    vornPrefetchTexture("data/suvilahti2k.jpg", nullptr);
    vornPrefetchTexture("data/suvilahti512.jpg", nullptr);
    modelParticlesPrefetch("data/zembolo.obj");
    vornPrefetchTexture("data/kaapeli2k.jpg", nullptr);
    noiseParticlesPrefetch();
    vornPrefetchOBJ("data/raskolo.obj", 0, 0);
    vornPrefetchOBJ("data/belmorlo.obj", 0, 0);
    vornPrefetchOBJ("data/fingerlo.obj", 0, 0);
    vornPrefetchTexture("data/vignette2.jpg", nullptr);
    greetingsPrefetch();
    vornPrefetchTexture("data/bricks_cb_COLOR.jpg", nullptr);
    vornPrefetchTexture("data/bricks_cb_NRM.jpg", nullptr);
    vornPrefetchTexture("data/bricks_cb_DISP.jpg", nullptr);
    vornPrefetchTexture("data/spherical.jpg", nullptr);
    vornPrefetchTexture("data/merihaka2k.jpg", nullptr);
    vornPrefetchTexture("data/spherical.jpg", nullptr);
    vornPrefetchTexture("data/tunneli_cyl.jpg", nullptr);
    vornPrefetchTexture("data/wormtex.jpg", nullptr);
    vornPrefetchTexture(nullptr, "data/pallo.jpg");
    vornPrefetchTexture("data/kakkonen.jpg", "data/kakkonen.jpg");
    vornPrefetchTexture("data/mf2_c.jpg", "data/mf2_a.jpg");
    vornPrefetchTexture("data/real2.jpg", nullptr);
    vornPrefetchTexture("data/tavorin.jpg", nullptr);
    vornPrefetchTexture("data/vignette.jpg", nullptr);
}

void timelineLoad() {
    vornCheckPointSprite();
    vornInitVBO();
    vornCheckFloatTextures();

    run(effects.modelParticlesInit);
    run(effects.noiseParticlesInit);

    int w = vornScreen.width, h = vornScreen.height;
    // Nothing draws into or reads the float target: it is made for its place and loading step
    // only, at the smallest size (full size it would hold 40 MB at 1920x1080).
    shared.floatTarget = vornCreateTargetFormat(1, 1, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT);
    shared.floatSceneTarget = vornCreateTargetPair(w, h, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT, GL_LUMINANCE32F_ARB,
                                                   GL_LUMINANCE, GL_FLOAT);
    shared.occlusionTarget = vornCreateTargetFormat(640, 480, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
    shared.particleTarget = vornCreateTargetPair(640, 480, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LUMINANCE32F_ARB,
                                                 GL_LUMINANCE, GL_FLOAT);
    shared.mainTarget = vornCreateTarget(w, h, 0);
    shared.halfTarget = vornCreateTarget(w / 2, h / 2, 0);
    for (int i = 0; i < GLOW_LEVELS; i++) {
        shared.glowTargets[i] = vornCreateTarget(w, h, VORN_NODEPTH);  // only 2D passes draw here
        w = w / 2 > 1 ? w / 2 : 1;
        h = h / 2 > 1 ? h / 2 : 1;
    }

    run(effects.cubeGridInit);
    run(effects.wormInit);
    run(effects.morphInit);
    run(effects.greetingsAlloc);

    shared.noiseTexture = vornNoiseTexture(256, 256, 0);
    shared.sphereMesh = vornCreateSphere(32, 32, VORN_MESH_TANGENTS);
    shared.planeMesh = vornCreatePlane(1, 1, 1.0f, 1.0f, VORN_MESH_TANGENTS);
    shared.cubeMesh = vornCreateCube(1.0f, VORN_MESH_TANGENTS);
    shared.tubeMesh = vornCreateTube(4, 32, VORN_MESH_TANGENTS);

    run(effects.fingerInit);
    loadShaders();
    run(effects.greetingsInit);
    run(effects.morphLoadTextures);
    run(effects.wormLoadTextures);

    shared.ballTexture = vornLoadTexture(nullptr, "data/pallo.jpg", 0);
    // Nothing samples this one either: the file is loaded and checked, the storage given back.
    shared.unreadTexture = vornLoadTexture("data/kakkonen.jpg", "data/kakkonen.jpg", 0);
    if (shared.unreadTexture) {
        glDeleteTextures(1, &shared.unreadTexture->id);
        shared.unreadTexture->id = 0;
    }
    shared.titleImage1 = vornLoadTexture("data/mf2_c.jpg", "data/mf2_a.jpg", 0);
    shared.titleImage2 = vornLoadTexture("data/real2.jpg", nullptr, 0);
    shared.logoImage = vornLoadTexture("data/tavorin.jpg", nullptr, 0);
    shared.vignetteTexture = vornLoadTexture("data/vignette.jpg", nullptr, 0);
}

void drawTextImage(const Texture* texture, uint32_t flags, float threshold, float brightness) {
    vornBegin2D(flags);
    if (threshold < 1.0f) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_LESS, threshold);
    }
    vornBindTexture(texture, flags);
    glScalef(1, -1, 1);
    glColor4f(brightness, brightness, brightness, 1.0f);
    vornFullscreenQuad();
    glDisable(GL_ALPHA_TEST);
}

int textOverlayShown(double row) { return (int)floor(syncTrackValue(trackTextBlend, row)) > 0; }

void textOverlay(double row) {
    int mode = (int)floor(syncTrackValue(trackTextBlend, row));
    float alpha = syncTrackValue(trackTextAlpha, row);
    float br = syncTrackValue(trackTextBr, row);
    if (mode <= 0) return;
    static const uint32_t modeFlags[6] = {0, 0, VORN_ADD, VORN_MUL, VORN_EXCLUDE, VORN_INVMUL};
    uint32_t flags = (mode <= 5 ? modeFlags[mode] : 0) | VORN_NOCULL | VORN_NODEPTH;
    const Texture* image = alpha < 1.0f ? shared.titleImage1 : alpha < 3.0f ? shared.titleImage2 : shared.logoImage;
    drawTextImage(image, flags, alpha, br);
}

// The effect "fxnum" selects at the row, or 0 for none.
static int selectedEffect(double row) {
    int fx = (int)floor(syncTrackValue(trackFxnum, row));
    return fx >= 1 && fx <= 7 ? fx : 0;
}

void timelineAdvance() {
    double row = musicRow(musicStream);
    float pattern = (float)(row * 0.015625);
    int fx = selectedEffect(row);
    if (fx && effects.frames[fx] && effects.advances[fx]) effects.advances[fx](pattern);
}

void timelineFrame() {
    double row = musicRow(musicStream);
    float pattern = (float)(row * 0.015625);
    int fx = selectedEffect(row);

    vornPushTarget(shared.mainTarget);
    if (fx && effects.frames[fx]) effects.frames[fx](pattern);
    else vornResetState(&vornBlack);
    vornPopTarget();

    // Grading, overlay, strobe and vignette into glow target 0. Without an overlay the three
    // others are one pass; with one, the overlay comes between grading and the rest.
    vornPushTarget(shared.glowTargets[0]);
    float s = syncTrackValue(trackStrobe, row);
    if (!textOverlayShown(row)) {
        postPassAndFinish(shared.mainTarget, s, shared.vignetteTexture);
    } else {
        postPass(shared.mainTarget);
        textOverlay(row);
        if (s > 0.0f) vornFade(s, s, s, 1.0f, VORN_NODEPTH | VORN_ADD);
        vornDrawImage(shared.vignetteTexture, 1.0f, VORN_MUL);
    }
    vornPopTarget();

    // The glow chain down to the last level the final image reads (level 7 is never shown).
    for (int i = 0; i < GLOW_LEVELS - 2; i++) {
        vornPushTarget(shared.glowTargets[i + 1]);
        downsamplePass(shared.glowTargets[i]);
        vornPopTarget();
    }

    // The letterbox bands black, then the graded frame with glow level 3 in one pass. Levels
    // 4-6 are stretched 16 to 64 times: a program filters them a little differently from the
    // fixed-function path (up to 3/255 where the glow is sharp), so they are still added as
    // textured quads.
    vornResetState(&vornBlack);
    glColor4f(1, 1, 1, 1);
    float e = syncTrackValue(trackEffectBr, row), g = syncTrackValue(trackGlowBr, row);
    composePass(shared.glowTargets[0], shared.glowTargets[3], e, g);
    const float glowColor[4] = {g, g, g, 1.0f};
    if (g > 0.0f)
        for (int i = 4; i <= 6; i++) vornDrawTarget(shared.glowTargets[i], glowColor, VORN_NODEPTH | VORN_ADD);

    // Music shorter than the show ends it (or starts it again) where the music ends.
    if (pattern >= 80.0f || musicHasEnded(musicStream)) {
        if (timelineLoop) musicSeek(musicStream, 0);
        else quitRequested++;
    }
}
