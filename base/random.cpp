/*
 * Advances one shared state per draw, wrapping at 32 bits, before scaling it.
 */
#include "base/random.h"

uint32_t vornRandState = 0;

int vornRand() {
    vornRandState = vornRandState * 69069u + 1u;
    return (int)(vornRandState >> 17);
}

float vornRandf() {
    vornRandState = vornRandState * 69069u + 1u;
    return (float)(vornRandState * 2.3293911438173694e-10);
}
