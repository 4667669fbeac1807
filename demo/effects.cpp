#include "demo/effects.h"

#include "demo/cubegrid.h"
#include "demo/finger.h"
#include "demo/greetings.h"
#include "demo/modelparticles.h"
#include "demo/morph.h"
#include "demo/noiseparticles.h"
#include "demo/worm.h"

EffectTable effects = {
    modelParticlesInit, noiseParticlesInit, cubeGridInit,   wormInit,        morphInit,
    greetingsAlloc,     fingerInit,         greetingsInit,  morphLoadTextures, wormLoadTextures,
    {nullptr, cubeGridRender, modelParticlesRender, morphRender, greetingsRender, noiseParticlesRender, wormRender,
     fingerRender},
};
