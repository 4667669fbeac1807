// Particle clouds on the graphics card: positions live in float render targets, a
// full-screen deform pass moves every point at once, and point sprites fetch their
// positions in the vertex shader. Shared by the two particle effects and the relief effect.
#pragma once
#include <cstdint>

#include "engine/shader.h"
#include "engine/target.h"
#include "engine/texture.h"

// Static vertex buffers of one cloud, filled once at start-up.
struct ParticleCloud {
    int count;
    GLuint positionBuffer;  // count x 3 floats: start positions
    GLuint texCoordBuffer;  // count x 2 floats: texel centre of each point
    GLuint attributeBuffer; // count x attributeSize floats (normals 3, colours 4), 0 for none
    int attributeSize;
};

struct ParticleState {
    RenderTarget* homeTarget;     // start positions, only read
    RenderTarget* currentTarget;  // this frame's positions
    RenderTarget* nextTarget;     // written by this frame's step
    RenderTarget* startTarget;    // becomes currentTarget on the first frame
    RenderTarget* emptyTarget;    // becomes nextTarget on the first frame
    int begun;
};

// Wall-clock time between an effect's frames, in units of 25 ms.
struct FrameStep {
    uint32_t last;  // milliseconds; 0 = never measured
    float raw;
    float smoothed;
};

typedef void (*DeformPass)(const RenderTarget* source, float strength, float frequency, float time);

// The vertex buffers, straight from the caller's arrays. attributes may be null.
ParticleCloud particleCreateCloud(const float* positions, const float* texCoords, const float* attributes,
                                  int attributeSize, int count);

// The processor half of a cloud's start-up, on any thread: the start positions as texels and
// each point's texel centre as (s, t) pairs, the layout particleCreateCloud takes.
struct ParticleStart {
    PointTexels texels;
    float* texCoords;  // count pairs; null when a report returned
    int count;
};
ParticleStart particlePrepareStart(const float* points, int count);
void particleFreeStart(ParticleStart* start);
// The home, start and empty targets of a cloud from its prepared start.
void particleCreateStateFrom(ParticleState* state, const ParticleStart* start);
// Both halves at once; texCoords receives the texel centres as (s, t, 0) triples (caller frees).
void particleCreateState(ParticleState* state, const float* points, int count, float** texCoords);

void particleBegin(ParticleState* state, FrameStep* step);
void particleStep(ParticleState* state, DeformPass deform, float strength, float frequency, float time,
                  float returnRate);

// The share of the way home one step of `step` (units of 25 ms) takes, for a pull given as the
// share per 1/60 s: 1 - (1 - rate)^(60 x seconds). The push grows with the step, so the pull
// must too, or the cloud spreads further the slower the frames come. 0 and 1 keep their
// meaning (no pull; straight home) at every step.
float particleReturnRate(float rate, float step);
// The push of a long step is pulled home at once, while sixtieths of a second would each
// have pulled only their own share: this factor on the push makes one step of a steady flow
// land where that many sixtieths would (1 at a sixtieth, with no pull or a full one).
float particlePushScale(float rate, float step);
// One simulation step from the "pdeform" values: strength power x the smoothed step x the
// push scale, the pull home scaled to the same step.
void particleAdvance(ParticleState* state, const FrameStep* step, DeformPass deform, float frequency, float power,
                     float returnRate, float time);

struct PointSprites {
    GLhandleARB program;
    const ParticleCloud* cloud;
    GLuint spriteTexture;       // "spritetex": the ball
    GLuint positionTexture;     // "vertextex"
    const char* thirdSampler;   // on unit 2, or null
    GLuint thirdTexture;
    float psize;
};
enum { POINT_SPRITE_BLOCK = 65536 };  // points per draw call on a software rasteriser
// Draws the cloud as point sprites: in one call, or on a software rasteriser in blocks of
// POINT_SPRITE_BLOCK; the caller has set blending and the alpha test.
void drawPointSprites(const PointSprites* sprites);
