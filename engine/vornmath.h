// Numeric constants shared by the engine and the effects.
#pragma once

// The engine's pi. Every angle of the meshes, the cameras and the effects is computed
// with this value, slightly below the true pi; the show's look depends on it.
constexpr double VORN_PI = 3.141582653589793;
