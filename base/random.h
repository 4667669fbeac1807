// The engine's one random sequence: a 32-bit linear congruential state that starts at 0
// and is never seeded, so every run draws the same values in the same order.
#pragma once
#include <cstdint>

extern uint32_t vornRandState;

int vornRand();      // 0..32767
float vornRandf();   // state / 4,292,967,296: 0 .. 1.0004659
