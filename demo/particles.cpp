/*
 * Start-up copies a cloud's points into static vertex buffers and square position textures, and
 * later frames move and draw them without the processor touching a point. A frame calls
 * particleBegin, draws from currentTarget, then calls particleAdvance, which writes the next
 * positions and swaps the two targets. The smoothed time in FrameStep links the calls:
 * particleBegin refreshes it, and both the push and the pull home are scaled by it.
 */
#include "demo/particles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "engine/capabilities.h"
#include "engine/state.h"
#include "platform/platform.h"

// Null data gives buffer name 0, which drawPointSprites reads as "no attribute array". The binding
// is put back to 0 so that later client-side pointers are not taken as buffer offsets.
static GLuint uploadBuffer(const float* data, size_t floats, int count) {
    if (!data) return 0;
    size_t bytes = floats * (size_t)count * sizeof(float);
    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, (GLsizeiptrARB)bytes, data, GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return buffer;
}

ParticleCloud particleCreateCloud(const float* positions, const float* texCoords, const float* attributes,
                                  int attributeSize, int count) {
    ParticleCloud cloud = {count, 0, 0, 0, attributes ? attributeSize : 0};
    cloud.positionBuffer = uploadBuffer(positions, 3, count);
    cloud.texCoordBuffer = uploadBuffer(texCoords, 2, count);
    cloud.attributeBuffer = uploadBuffer(attributes, (size_t)cloud.attributeSize, count);
    return cloud;
}

// When the texels fail, texCoords stays null too. The caller releases both with particleFreeStart.
ParticleStart particlePrepareStart(const float* points, int count) {
    ParticleStart start = {vornPointTexels(points, count), nullptr, count};
    if (start.texels.texels) start.texCoords = vornTexelCentres(count, start.texels.side, 2);
    return start;
}

// Clearing the struct leaves null pointers, so a second call frees nothing.
void particleFreeStart(ParticleStart* start) {
    free(start->texels.texels);
    free(start->texCoords);
    *start = ParticleStart{};
}

void particleCreateState(ParticleState* state, const float* points, int count, float** texCoords) {
    ParticleStart start = {vornPointTexels(points, count), nullptr, count};
    particleCreateStateFrom(state, &start);
    *texCoords = state->homeTarget ? vornTexelCentres(count, start.texels.side, 3) : nullptr;
    free(start.texels.texels);
}

void particleCreateStateFrom(ParticleState* state, const ParticleStart* start) {
    // The home and start targets hold the same texels.
    state->homeTarget = vornCreateTexelTarget(&start->texels);
    state->startTarget = vornCreateTexelTarget(&start->texels);
    // The empty target must match the home target's size, as the two swapped targets stand for the
    // same points. Without a home target it falls back to 1 x 1.
    int n = state->homeTarget ? state->homeTarget->width : 1;
    state->emptyTarget = vornCreateTargetFormat(n, n, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT);
    state->currentTarget = state->nextTarget = nullptr;
    state->begun = 0;
}

// Must run before the frame's first use of currentTarget, which is null until the first call here.
void particleBegin(ParticleState* state, FrameStep* step) {
    if (!state->begun) {
        state->currentTarget = state->startTarget;
        state->nextTarget = state->emptyTarget;
        state->begun = 1;
    }
    uint32_t now = platformMilliseconds();
    if (step->last != 0) {
        // The unsigned difference survives the millisecond counter wrapping: from 0xFFFFFFF0 to
        // 0x00000009 is 25 ms, a raw step of 1.
        step->raw = (float)((int32_t)(now - step->last) / 25.0);
    } else {
        // 0.666 x 25 ms is about a sixtieth of a second. Seeding the average as well keeps the
        // first frames from creeping up from zero.
        step->raw = 0.666f;
        step->smoothed = 0.666f;
    }
    // One slow frame moves the average by only a tenth of its excess: 100 ms (raw 4) after a
    // steady 0.666 gives about 1.0.
    step->smoothed = (float)(step->smoothed * 0.9 + step->raw * 0.1);
    step->last = now;
}

// Two targets are needed because a pass cannot reliably read the texture it is writing. The home
// positions are blended over the moved ones, so the pull acts on points already pushed, an order
// particlePushScale relies on.
void particleStep(ParticleState* state, DeformPass deform, float strength, float frequency, float time,
                  float returnRate) {
    vornPushTarget(state->nextTarget);
    deform(state->currentTarget, strength, frequency, time);
    if (returnRate > 0) vornDrawTargetAlpha(state->homeTarget, returnRate, VORN_ALPHA);
    vornPopTarget();
    RenderTarget* swap = state->currentTarget;
    state->currentTarget = state->nextTarget;
    state->nextTarget = swap;
}

float particleReturnRate(float rate, float step) {
    if (rate <= 0.0f) return 0.0f;
    if (rate >= 1.0f) return 1.0f;
    double seconds = (double)step * 0.025;
    if (seconds <= 0.0) return 0.0f;
    // With rate 0.1 and a step of 1.333 (two sixtieths), this gives 1 - 0.9 x 0.9 = 0.19.
    return (float)(1.0 - pow(1.0 - (double)rate, 60.0 * seconds));
}

float particlePushScale(float rate, float step) {
    double steps = 60.0 * (double)step * 0.025;  // sixtieths of a second in this step
    // These cases would otherwise divide by zero: rate and steps are divisors, and at rate 1
    // pulled is 1.
    if (rate <= 0.0f || rate >= 1.0f || steps <= 0.0) return 1.0f;
    double pulled = particleReturnRate(rate, step);
    // With rate 0.1 over two sixtieths, a push of 1 each lands at (0.9 + 1) x 0.9 = 1.71. The
    // factor is 0.9 x 0.19 / (0.1 x 0.81 x 2) = 1.056, and one push of 2 x 1.056 keeping 0.81 also
    // lands at 1.71.
    return (float)((1.0 - rate) * pulled / (rate * (1.0 - pulled) * steps));
}

void particleAdvance(ParticleState* state, const FrameStep* step, DeformPass deform, float frequency, float power,
                     float returnRate, float time) {
    float strength = power * step->smoothed * particlePushScale(returnRate, step->smoothed);
    particleStep(state, deform, strength, frequency, time, particleReturnRate(returnRate, step->smoothed));
}

void drawPointSprites(const PointSprites* s) {
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
    glEnable(GL_POINT_SPRITE_ARB);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    // Coordinate replacement belongs to the active texture unit, hence the selection of unit 0
    // first: there each sprite's own corners replace the coordinates.
    glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, 1);

    glUseProgramObjectARB(s->program);
    vornShaderTexture(s->program, "spritetex", s->spriteTexture, 0, GL_TEXTURE_2D, 0);
    // Each texel is one point's position, so filtering or mipmaps would mix the positions of
    // unrelated points.
    vornShaderTexture(s->program, "vertextex", s->positionTexture, 1,
                      GL_TEXTURE_2D, VORN_NEAREST | VORN_CLAMP | VORN_NOMIPMAP);
    if (s->thirdSampler) vornShaderTexture(s->program, s->thirdSampler, s->thirdTexture, 2, GL_TEXTURE_2D, 0);
    vornUniform1f(s->program, "psize", s->psize);

    const ParticleCloud* c = s->cloud;
    // Each gl...Pointer call records the buffer bound at that moment, so every bind must come
    // right before its pointer; null then means offset 0.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, c->positionBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    // The texel centres travel on unit 1 because unit 0's coordinates are replaced across the
    // sprite.
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, c->texCoordBuffer);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    GLenum third = 0;
    if (c->attributeBuffer) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, c->attributeBuffer);
        // glNormalPointer takes no size, as normals have three components; other sizes go through
        // the colour array.
        if (c->attributeSize == 3) {
            third = GL_NORMAL_ARRAY;
            glNormalPointer(GL_FLOAT, 0, nullptr);
        } else {
            third = GL_COLOR_ARRAY;
            glColorPointer(c->attributeSize, GL_FLOAT, 0, nullptr);
        }
        glEnableClientState(third);
    }

    // A graphics card takes the whole cloud in one call. A software rasteriser queues the binned
    // points of every draw it has not finished, which for a million sprites is ~150 MB taken
    // and given back every frame: there the cloud goes in blocks, each finished before the
    // next, which holds that to one block's worth and costs no time (the vertex stage and the
    // rasteriser share the same cores). Same points, same order: the same pixels.
    int block = vornSoftwareRenderer ? POINT_SPRITE_BLOCK : c->count;
    // A million-point cloud of 1048576 takes 16 blocks. With count 0 the block may be 0 too, but
    // the loop is then not entered.
    for (int first = 0; first < c->count; first += block) {
        int n = c->count - first < block ? c->count - first : block;
        glDrawArrays(GL_POINTS, first, n);
        if (first + n < c->count) glFinish();
    }

    glUseProgramObjectARB(0);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    // third remembers which array was enabled, and 0 means the cloud had no attributes.
    if (third) glDisableClientState(third);
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
    glDisable(GL_POINT_SPRITE_ARB);
}
