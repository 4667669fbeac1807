/*
 * Binds each effect's functions to the table the timeline calls through. Both arrays share the
 * same index, so an effect added to one needs its entry or a null in the other; effects 3, 4 and 6
 * have a null advance.
 */
#include "demo/effects.h"

#include "demo/cubegrid.h"
#include "demo/finger.h"
#include "demo/greetings.h"
#include "demo/modelparticles.h"
#include "demo/morph.h"
#include "demo/noiseparticles.h"
#include "demo/worm.h"

EffectTable effects = {
    .modelParticlesInit = modelParticlesInit,
    .noiseParticlesInit = noiseParticlesInit,
    .cubeGridInit = cubeGridInit,
    .wormInit = wormInit,
    .morphInit = morphInit,
    .greetingsAlloc = greetingsAlloc,
    .fingerInit = fingerInit,
    .greetingsInit = greetingsInit,
    .morphLoadTextures = morphLoadTextures,
    .wormLoadTextures = wormLoadTextures,
    // Indexed by "fxnum".
    .frames = {nullptr, cubeGridRender, modelParticlesRender, morphRender, greetingsRender, noiseParticlesRender,
               wormRender, fingerRender},
    .advances = {nullptr, cubeGridAdvance, modelParticlesAdvance, nullptr, nullptr, noiseParticlesAdvance, nullptr,
                 fingerAdvance},
};
