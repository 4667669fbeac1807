/*
 * Draws a worm of many box segments flying through a textured tunnel. wormRender first has
 * wormUpdate refill the shared segment arrays for time t, then draws and darkens the tunnel,
 * renders the boxes into the half-size target and lays that image over the frame. Nothing is
 * carried from one frame to the next: each segment is worked out afresh from t and the sync
 * tracks. wormInit and wormLoadTextures supply the arrays and images beforehand.
 */
#include "demo/worm.h"

#include <cmath>

#include "base/constants.h"
#include "base/memory.h"
#include "demo/halfimage.h"
#include "demo/timeline.h"
#include "engine/boxes.h"
#include "engine/camera.h"
#include "engine/gl.h"
#include "engine/mesh.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "engine/target.h"
#include "show/camera.h"
#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"

WormSegments worm;
Texture* wormTunnelTexture;
Texture* wormSkinTexture;

// Each track is read at the music position of the moment it is needed.
static float trackNow(const SyncTrack* track) { return syncTrackValue(track, musicRow(musicStream)); }

static float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The sizes here must match the strides in wormUpdate: 3 floats per segment for vectors, 4 for
// colours, 1 for the size.
void wormInit() {
    worm.positions = (float*)vornMalloc(WORM_SEGMENTS * 3 * sizeof(float));
    worm.directions = (float*)vornMalloc(WORM_SEGMENTS * 3 * sizeof(float));
    worm.sizeFactors = (float*)vornMalloc(WORM_SEGMENTS * sizeof(float));
    worm.colors = (float*)vornMalloc(WORM_SEGMENTS * 4 * sizeof(float));
    worm.attribA = (float*)vornMalloc(WORM_SEGMENTS * 3 * sizeof(float));
    worm.attribB = (float*)vornMalloc(WORM_SEGMENTS * 3 * sizeof(float));
}

void wormLoadTextures() {
    wormTunnelTexture = vornLoadTexture("data/tunneli_cyl.jpg", nullptr, 0);
    wormSkinTexture = vornLoadTexture("data/wormtex.jpg", nullptr, 0);
}

void wormUpdate(float t) {
    // Without its arrays (a failed allocation whose report returned) there is nothing to write.
    if (!worm.positions || !worm.directions || !worm.sizeFactors || !worm.colors || !worm.attribA || !worm.attribB)
        return;
    for (int i = 0; i < WORM_SEGMENTS; i++) {
        // Phase along the loop; k counts how many times the segment has wrapped round.
        int k = i;
        // Phase falls as t grows, so segments travel towards 0 and re-enter at WORM_LOOP.
        float phase = (float)((i / (double)WORM_SEGMENTS) * WORM_LOOP - t * VORN_PI * 8);
        while (phase < 0) {
            phase = (float)(phase + WORM_LOOP);
            // Each wrap adds a whole WORM_SEGMENTS to k, so k / WORM_SEGMENTS grows by 1 and the
            // segment returns at a new place on its curve instead of repeating the old one.
            k += WORM_SEGMENTS;
        }

        // Segments entering at the far end grow from nothing.
        float s = (float)((WORM_LOOP - phase) / WORM_LOOP * 24);
        float sc = clamp01(s);
        // Growth takes the first 1/24 of the loop and eases out: halfway through it s is 0.5 and
        // the factor is sin(45 degrees), about 0.71.
        worm.sizeFactors[i] = (float)std::sin(sc * VORN_PI / 2);

        float fog = trackNow(trackWormFogdist);
        float p = (float)(phase / WORM_LOOP);
        // At fog 4 alpha is 1 up to the middle of the loop (p = 0.5), then falls to 0 at p = 1.
        float alpha = clamp01((fog - 4 * p) * 0.5f);
        // At fog 4 or below beta is 1 everywhere; at fog 8 it runs only from 0 to 0.25 along the
        // loop.
        float beta = clamp01((8 - fog) * 0.25f + 0.25f * p);

        float* pos = worm.positions + 3 * i;
        pos[0] = (float)(phase - WORM_LOOP / 2);

        float radius = (float)(trackNow(trackWormRadius) * 5.25);
        // Even and odd segments follow two interleaved curves.
        float c1 = (i & 1) ? 25.34f : 14.97f;
        float c2 = (i & 1) ? 20.26f : 25.23f;
        // Stays within 0.5 to 1.5. It is added to one frequency and taken from the other, so the
        // track bends the curve's shape.
        float m = (float)(1 + 0.5 * std::sin(VORN_PI * trackNow(trackWormAddtime)));
        float kk = (float)(k / (double)WORM_SEGMENTS);
        float a2 = kk * (c1 + m);
        float a1 = kk * (float)(c2 - m);
        // These angles depend on k and the tracks but not directly on t: with steady tracks a
        // segment slides straight along x and changes its y and z only when it wraps.
        float e = (float)std::sin(a2 + 0.35 * std::sin(a1));
        float f = (float)std::cos(a1 + 0.35 * std::sin(a2));
        pos[1] = radius * e;
        pos[2] = f * radius;

        float* b = worm.attribB + 3 * i;
        // The distance travelled, the same amount that was taken from phase, so pos[0] + b[0]
        // stays constant between wraps.
        b[0] = (float)(t * VORN_PI * 8);
        b[1] = pos[1];
        b[2] = pos[2];

        float* dir = worm.directions + 3 * i;
        dir[0] = 0;
        dir[1] = 1;
        dir[2] = 0;

        float d = trackNow(trackWormDistort);
        // Swings between 0.5 and 1.5; neighbours are an eighth of a turn apart, so the pattern
        // repeats every 8 segments.
        double w = 1 + 0.5 * std::sin((0.25 * i + t) * VORN_PI);
        float* a = worm.attribA + 3 * i;
        a[0] = (float)(0.25 * std::sin(0.239 * i));
        a[1] = alpha;
        a[2] = alpha + (float)(2 * alpha + w * d);

        float* c = worm.colors + 4 * i;
        c[0] = c[1] = c[2] = c[3] = beta;
    }
}

// The tunnel is darkened before the worm's image is laid over it, so the fade leaves the worm
// alone.
void wormRender(float t) {
    wormUpdate(t);
    vornResetState(&vornWhite);

    Camera camera = setSyncCamera();
    camera.far = 10000;
    vornApplyCamera(camera);

    // The tunnel: the unit square tube turned onto the x axis and stretched into a long diamond.
    glPushMatrix();
    // GL applies these to the mesh in reverse order: the scale works on the tube's own axes, and
    // the shift moves the finished tunnel along x.
    glTranslatef(trackNow(trackWormTunneladd), 0, 0);
    glRotatef(180, 1, 0, 0);
    glRotatef(90, 0, 0, 1);
    glScalef(60, 20, 100);
    vornBindTexture(wormTunnelTexture, 0);
    vornDrawMesh(shared.tubeMesh, VORN_NOCULL);
    glPopMatrix();
    // The lining's lamps and the far end stay below white.
    vornFade(0.6f, 0.6f, 0.64f, 1.0f, VORN_NODEPTH | VORN_MUL);

    float light[3] = {-1, -1, 0};
    // Scales the direction to unit length: (-1, -1, 0) becomes about (-0.71, -0.71, 0).
    float inv = (float)(1.0 / std::sqrt((double)(light[0] * light[0] + light[1] * light[1] + light[2] * light[2])));
    for (float& v : light) v *= inv;

    vornPushTarget(shared.halfTarget);
    vornResetState(&vornBlack);
    glUseProgramObjectARB(shaderWorm);
    vornUniform1f(shaderWorm, "t", t);
    vornUniform3f(shaderWorm, "lightDir", light[0], light[1], light[2]);
    vornShaderTexture(shaderWorm, "tunneltex", wormTunnelTexture ? wormTunnelTexture->id : 0, 0, GL_TEXTURE_2D, 0);
    vornDrawBoxes(worm.positions, worm.directions, worm.sizeFactors, worm.colors, worm.attribA, worm.attribB,
                  worm.positions ? WORM_SEGMENTS : 0, 1, 1, 1, camera, 0, 1, VORN_ALPHA | VORN_CULLFRONT);
    glUseProgramObjectARB(0);
    vornPopTarget();

    // Must follow the pop, so that the half-size image lands in the frame's target and not in
    // itself.
    drawHalfImage(shared.halfTarget);
}
