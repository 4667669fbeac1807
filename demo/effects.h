// The seven effects as the timeline sees them: start-up steps in their places in the
// asset loading, and one frame operation each, selected by "fxnum". A null entry is
// skipped; a null frame operation leaves its slot black.
#pragma once

typedef void (*EffectStep)();
typedef void (*EffectFrame)(float pattern);

struct EffectTable {
    EffectStep modelParticlesInit;  // effect 2
    EffectStep noiseParticlesInit;  // effect 5
    EffectStep cubeGridInit;        // effect 1
    EffectStep wormInit;            // effect 6
    EffectStep morphInit;           // effect 3
    EffectStep greetingsAlloc;      // effect 4, early part
    EffectStep fingerInit;          // effect 7
    EffectStep greetingsInit;       // effect 4, textures
    EffectStep morphLoadTextures;   // effect 3, textures
    EffectStep wormLoadTextures;    // effect 6, textures
    EffectFrame frames[8];          // index = fxnum 1..7; slot 0 unused
    // What a frame of the effect leaves for its later frames (and for the others': the shared
    // random sequence), done without drawing; null when a frame leaves nothing. Running it
    // at every earlier moment puts the show where a run from its start would have it.
    EffectFrame advances[8];
};

extern EffectTable effects;
