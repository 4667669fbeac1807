// Test helpers for effect frames: the shared resources an effect draws with (as the show's
// loading makes them, at the test size) and one frame rendered into the main target.
#pragma once
#include <vector>

// The particle effects' share of the loading: capability checks first (call before the
// effect's own start-up), then the shared targets, noise, sphere, shaders and ball texture,
// with every sync track empty.
void testParticleChecks();
void testParticleScene(int width, int height);

// Renders one frame of an effect into the main target and returns its RGBA pixels.
std::vector<unsigned char> testRenderFrame(void (*render)(float pattern), float pattern);
